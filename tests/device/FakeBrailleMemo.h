// SPDX-License-Identifier: LGPL-2.1-or-later
// Test helpers for BRLTTY: a small 16-cell Braille Memo behind a
// pseudo-terminal, answering BRLTTY's "mm" driver as the device does, and a
// real brltty process started for one test, with BrlAPI on a loopback TCP
// port of its own and nothing else (no screen, no speech, no config file).
#pragma once

#include "device/BrailleDots.h"
#include "device/BrlapiDisplay.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sorelume::testing {

using Frame = std::vector<std::uint8_t>;

class FakeBrailleMemo {
public:
    static constexpr int kCells = 16;

    // Key groups and keys of the device's key packets.
    enum Group : std::uint8_t { Shift = 0, Arrow = 3 };
    static constexpr std::uint8_t kArrowUp = 1 << 0, kArrowDown = 1 << 1;
    static constexpr std::uint8_t kShiftF1 = 1 << 0, kShiftF4 = 1 << 1; // pan left, pan right

    FakeBrailleMemo()
    {
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "openpty failed";
            return;
        }
        termios raw{};
        ::tcgetattr(slave_, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave_, TCSANOW, &raw);
        path_ = name;
        reader_ = std::thread([this] { serve(); });
    }
    ~FakeBrailleMemo()
    {
        stop_ = true;
        if (reader_.joinable())
            reader_.join();
        ::close(master_);
        ::close(slave_);
    }
    FakeBrailleMemo(const FakeBrailleMemo&) = delete;
    FakeBrailleMemo& operator=(const FakeBrailleMemo&) = delete;

    const std::string& path() const { return path_; }

    // The byte the device's cell takes for an 8-dot pattern (bit 0 dot 1 ...
    // bit 7 dot 8): the driver's own order, dot 1 in the high bit. Written
    // out here on its own, so that the tests do not take the program's
    // mapping for granted.
    static std::uint8_t deviceByte(std::uint8_t pattern)
    {
        constexpr std::uint8_t kDeviceBit[8] = {0x80, 0x40, 0x20, 0x08, 0x04, 0x02, 0x10, 0x01};
        std::uint8_t byte = 0;
        for (int dot = 0; dot < 8; ++dot)
            if (pattern & (1u << dot))
                byte = static_cast<std::uint8_t>(byte | kDeviceBit[dot]);
        return byte;
    }

    // Waits until a line frame equal to want has come (since the last
    // clear()); true when it did.
    bool awaitFrame(const Frame& want, std::chrono::milliseconds limit = std::chrono::seconds(8))
    {
        return awaitFrameWhere([&](const Frame& frame) { return frame == want; }, limit);
    }
    bool awaitFrameWhere(const std::function<bool(const Frame&)>& wanted,
                         std::chrono::milliseconds limit = std::chrono::seconds(8))
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] {
            for (const Frame& frame : frames_)
                if (wanted(frame))
                    return true;
            return false;
        });
    }
    // Waits until BRLTTY has started display mode (count times in all).
    bool awaitStarts(int count, std::chrono::milliseconds limit = std::chrono::seconds(15))
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return starts_ >= count; });
    }
    bool awaitEnd(std::chrono::milliseconds limit = std::chrono::seconds(8))
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return ends_ > 0; });
    }
    // Forgets the frames received so far.
    void clear()
    {
        std::lock_guard lock(mutex_);
        frames_.clear();
    }
    Frame lastFrame()
    {
        std::lock_guard lock(mutex_);
        return frames_.empty() ? Frame{} : frames_.back();
    }

    // One key combination, as the device reports it.
    void press(Group group, std::uint8_t value, std::uint8_t shift = 0)
    {
        const std::uint8_t packet[] = {0xFF, 0xFF, 0xF0, 0x00, 0x03, 0x00, group, value, shift};
        ASSERT_EQ(::write(master_, packet, sizeof packet), static_cast<ssize_t>(sizeof packet));
    }

private:
    void serve()
    {
        std::vector<std::uint8_t> pending;
        while (!stop_) {
            pollfd ready{master_, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0)
                continue;
            std::uint8_t chunk[512];
            const ssize_t got = ::read(master_, chunk, sizeof chunk);
            if (got <= 0) {
                // BRLTTY closed the line (it stopped): wait for the next one.
                ::usleep(50000);
                continue;
            }
            pending.insert(pending.end(), chunk, chunk + got);
            takePackets(pending);
        }
    }

    // Packets: FF FF, code, subcode, length (two bytes, low first), data.
    void takePackets(std::vector<std::uint8_t>& bytes)
    {
        for (;;) {
            while (!bytes.empty() && bytes[0] != 0xFF)
                bytes.erase(bytes.begin());
            if (bytes.size() < 6)
                return;
            const std::size_t length = bytes[4] | (bytes[5] << 8);
            if (bytes.size() < 6 + length)
                return;
            const std::uint8_t code = bytes[2];
            const Frame data(bytes.begin() + 6, bytes.begin() + 6 + static_cast<long>(length));
            bytes.erase(bytes.begin(), bytes.begin() + 6 + static_cast<long>(length));
            answer(code, data);
        }
    }

    void answer(std::uint8_t code, const Frame& data)
    {
        if (code == 0x10) { // identity query
            std::uint8_t identity[32] = {0x01, 0x02, 1, 0, 1, kCells, 0, 0};
            const char name[] = "BMpk fake";
            std::copy(name, name + sizeof name - 1, identity + 8);
            (void)!::write(master_, identity, sizeof identity);
            return;
        }
        std::lock_guard lock(mutex_);
        if (code == 0x20) { // start display mode
            (void)!::write(master_, "\x01", 1);
            ++starts_;
        } else if (code == 0x28) { // end display mode
            ++ends_;
        } else if (code == 0x31) { // cells
            frames_.push_back(data);
        }
        changed_.notify_all();
    }

    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::atomic<bool> stop_{false};
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Frame> frames_;
    int starts_ = 0;
    int ends_ = 0;
};

// What the fake device must receive for a line shown from cell first on:
// its patterns in the device's bit order, blanks past the end of the line.
inline Frame frameOf(const BrlapiDisplay::Line& line, std::size_t first = 0)
{
    Frame frame(FakeBrailleMemo::kCells, 0);
    for (std::size_t k = 0; k < frame.size() && first + k < line.size(); ++k)
        frame[k] = FakeBrailleMemo::deviceByte(displayPattern(line[first + k]));
    return frame;
}

// A real brltty for one test: the "mm" driver on the fake device, BrlAPI on
// 127.0.0.1 at a free port without authorisation, its files in a folder of
// its own. The client finds it through BRLAPI_HOST and BRLAPI_AUTH.
class BrlttyProcess {
public:
    explicit BrlttyProcess(const std::string& device) : device_(device)
    {
        char folder[] = "/tmp/sorelume-brltty-XXXXXX";
        if (!::mkdtemp(folder))
            ADD_FAILURE() << "mkdtemp failed";
        folder_ = folder;
        port_ = freePort();
        // BrlAPI names TCP ports by their distance from 4101.
        host_ = "127.0.0.1:" + std::to_string(port_ - 4101);
        ::setenv("BRLAPI_HOST", host_.c_str(), 1);
        ::setenv("BRLAPI_AUTH", "none", 1);
    }
    ~BrlttyProcess()
    {
        stop();
        std::system(("rm -rf " + folder_).c_str());
    }
    BrlttyProcess(const BrlttyProcess&) = delete;
    BrlttyProcess& operator=(const BrlttyProcess&) = delete;

    const std::string& host() const { return host_; }
    const std::string& folder() const { return folder_; }

    // Starts brltty and waits until BrlAPI answers on its port with the
    // display's size (its driver has started), or only until it answers.
    bool start(bool withDisplay = true)
    {
        const std::string log = folder_ + "/brltty.log";
        const std::vector<std::string> args = {
            "brltty", "-n", "-e", "-q", "-l", "info,server",
            "-b", "mm", "-d", "serial:" + device_,
            "-x", "no", "-s", "no",
            "-f", "/dev/null", "-F", folder_ + "/prefs",
            "-U", folder_, "-W", folder_, "-P", folder_ + "/pid",
            "-A", "host=" + host_ + ",auth=none",
            "--start-message=", "--stop-message="};
        pid_ = ::fork();
        if (pid_ == 0) {
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            ::dup2(out, 1);
            ::dup2(out, 2);
            std::vector<char*> argv;
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execvp("brltty", argv.data());
            ::_exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (accepts() && (!withDisplay || hasDisplay()))
                return true;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            ::usleep(50000);
        }
        ADD_FAILURE() << "brltty did not start; its log:\n" << readLog();
        return false;
    }

    // Freezes brltty (SIGSTOP) and lets it go on (SIGCONT): a BRLTTY that
    // stops answering without closing anything.
    void pause() { ::kill(pid_, SIGSTOP); }
    void resume() { ::kill(pid_, SIGCONT); }

    // Stops brltty as the system does (SIGTERM) and waits for it.
    void stop()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        ::kill(pid_, SIGCONT);
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            ::usleep(50000);
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    std::string readLog() const
    {
        std::string text;
        if (FILE* file = std::fopen((folder_ + "/brltty.log").c_str(), "r")) {
            char chunk[4096];
            std::size_t got;
            while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
                text.append(chunk, got);
            std::fclose(file);
        }
        return text;
    }

private:
    static int freePort()
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
        ::close(s);
        return ntohs(address.sin_port);
    }

    bool accepts() const
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(s);
        return ok;
    }

    static bool hasDisplay()
    {
        std::unique_ptr<BrlapiClient> client = makeBrlapiClient();
        unsigned columns = 0;
        unsigned rows = 0;
        return client->open() >= 0 && client->displaySize(columns, rows) && columns > 0;
    }

    std::string device_;
    std::string folder_;
    std::string host_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// Something on a loopback port where BrlAPI looks for BRLTTY that is not
// BRLTTY: it accepts every connection and then never answers, answers
// garbage, or announces a packet far longer than it ever sends.
class FakeBrlapiHost {
public:
    enum class Manner { Silent, Garbage, LongPacket };

    explicit FakeBrlapiHost(Manner manner) : manner_(manner)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0)
            ADD_FAILURE() << "no loopback port";
        socklen_t size = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        const std::string host = "127.0.0.1:" + std::to_string(ntohs(address.sin_port) - 4101);
        ::setenv("BRLAPI_HOST", host.c_str(), 1);
        ::setenv("BRLAPI_AUTH", "none", 1);
        server_ = std::thread([this] { serve(); });
    }
    ~FakeBrlapiHost()
    {
        stop_ = true;
        server_.join();
        for (int fd : accepted_)
            ::close(fd);
        ::close(listener_);
    }
    FakeBrlapiHost(const FakeBrlapiHost&) = delete;
    FakeBrlapiHost& operator=(const FakeBrlapiHost&) = delete;

    int connections() const { return connections_; }

private:
    void serve()
    {
        while (!stop_) {
            pollfd ready{listener_, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0)
                continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            accepted_.push_back(fd);
            ++connections_;
            if (manner_ == Manner::Garbage) {
                const std::string garbage(64, 'Z');
                (void)!::send(fd, garbage.data(), garbage.size(), MSG_NOSIGNAL);
            } else if (manner_ == Manner::LongPacket) {
                // Size, then type (the server's version packet), network
                // order; then four bytes of the million announced.
                const std::uint8_t header[] = {0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 'v', 0, 0, 0, 8};
                (void)!::send(fd, header, sizeof header, MSG_NOSIGNAL);
            }
        }
    }

    Manner manner_;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::vector<int> accepted_;
    std::thread server_;
};

// A brltty on a fake device for one test. Without a screen driver brltty
// has virtual terminal 0 in front: the session's tty path is that.
struct BrlttyOnFakeDevice {
    ::testing::AssertionResult startBrltty()
    {
        ::setenv("WINDOWPATH", "0", 1);
        if (!brltty.start() || !device.awaitStarts(1))
            return ::testing::AssertionFailure() << brltty.readLog();
        return ::testing::AssertionSuccess();
    }

    FakeBrailleMemo device;
    BrlttyProcess brltty{device.path()};
};

// Counts the client's calls on the way to the real library.
class WatchedClient final : public BrlapiClient {
public:
    WatchedClient() : real_(makeBrlapiClient()) {}
    int open(std::chrono::milliseconds wait) override { ++opens; return real_->open(wait); }
    void close() override { real_->close(); }
    void setSettledHandler(std::function<void()> handler) override { real_->setSettledHandler(std::move(handler)); }
    bool displaySize(unsigned& c, unsigned& r) override { return real_->displaySize(c, r); }
    bool enterTtyMode(const std::vector<int>& path) override
    {
        paths.push_back(path);
        return real_->enterTtyMode(path);
    }
    bool leaveTtyMode() override { ++leaves; return real_->leaveTtyMode(); }
    bool writeDots(const std::vector<std::uint8_t>& p) override { ++writes; return real_->writeDots(p); }
    int readKey(std::uint64_t& code) override { return real_->readKey(code); }
    Error error() const override { return real_->error(); }
    std::string errorText() const override { return real_->errorText(); }

    int opens = 0;
    int leaves = 0;
    int writes = 0;
    std::vector<std::vector<int>> paths;

private:
    std::unique_ptr<BrlapiClient> real_;
};

} // namespace sorelume::testing
