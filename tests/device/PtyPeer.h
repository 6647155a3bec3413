// SPDX-License-Identifier: LGPL-2.1-or-later
// Test helpers for the pin display link: a pseudo-terminal standing in for
// the device, a message box that records, and a serial port wrapper that
// counts and can act between bytes.
#pragma once

#include "device/SerialPort.h"
#include "device/LinkReports.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace sorelume::testing {

using Bytes = std::vector<std::uint8_t>;

// The far end of the link. Its slave path is what the settings name; the
// test reads what the program sent from the master side.
class PtyPeer {
public:
    PtyPeer()
    {
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
            ADD_FAILURE() << "openpty failed";
        path_ = name;
    }
    ~PtyPeer()
    {
        hangUp();
        if (slave_ >= 0)
            ::close(slave_);
    }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    const std::string& path() const { return path_; }
    int slave() const { return slave_; }

    // Reads until count bytes have come or two seconds have passed.
    Bytes read(std::size_t count)
    {
        Bytes bytes;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{master_, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            std::uint8_t chunk[256];
            const std::size_t want = std::min(sizeof chunk, count - bytes.size());
            const ssize_t got = ::read(master_, chunk, want);
            if (got <= 0)
                break;
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        return bytes;
    }

    // Everything that arrives until the line has been quiet for a moment.
    Bytes readAll() { return readUntilQuiet(); }

    // True when nothing at all is waiting to be read.
    bool silent() { return readUntilQuiet().empty(); }

    // Writes bytes towards the program, as a device sending something.
    void send(const Bytes& bytes)
    {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }

    // The device goes away: the program's side is hung up.
    void hangUp()
    {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

    // The device stops reading: fills the output queue of the line from the
    // test's own slave descriptor until not one more byte fits.
    void stopReading()
    {
        const int flags = ::fcntl(slave_, F_GETFL);
        ::fcntl(slave_, F_SETFL, flags | O_NONBLOCK);
        const std::vector<char> chunk(4096, 'x');
        for (int round = 0; round < 50; ++round) {
            std::size_t written = 0;
            for (;;) {
                const ssize_t n = ::write(slave_, chunk.data(), chunk.size());
                if (n <= 0)
                    break;
                written += static_cast<std::size_t>(n);
            }
            const ssize_t one = ::write(slave_, chunk.data(), 1);
            if (written == 0 && one <= 0)
                return;
            ::usleep(20000); // let the queue move into the master's buffer
        }
        ADD_FAILURE() << "the pseudo-terminal never filled up";
    }

private:
    Bytes readUntilQuiet()
    {
        Bytes bytes;
        for (;;) {
            pollfd ready{master_, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0)
                return bytes;
            std::uint8_t chunk[256];
            const ssize_t got = ::read(master_, chunk, sizeof chunk);
            if (got <= 0)
                return bytes;
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
    }

    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

class RecordingReports final : public LinkReports {
public:
    void report(const std::string& text, const std::string& caption) override { shown.emplace_back(text, caption); }
    std::vector<std::pair<std::string, std::string>> shown;
};

// Passes everything to a real port, counting opens and byte writes; an
// optional action runs after each byte that was written.
class WatchedPort final : public SerialPort {
public:
    explicit WatchedPort(SerialPort& real) : real_(&real) {}

    SerialHandle open(const char* port, const char* speed) override
    {
        ++opens;
        return real_->open(port, speed);
    }
    int writeByte(SerialHandle handle, std::uint8_t byte) override
    {
        ++writeCalls;
        const int error = real_->writeByte(handle, byte);
        if (error == 0) {
            ++bytesWritten;
            if (afterByte)
                afterByte(bytesWritten);
        }
        return error;
    }

    int opens = 0;
    int writeCalls = 0;
    int bytesWritten = 0;
    std::function<void(int)> afterByte;

private:
    SerialPort* real_;
};

// Ends the test program if a test that must not hang is still running
// after a generous bound: a hang becomes a failure instead of a stall.
class HangGuard {
public:
    explicit HangGuard(unsigned seconds = 10) { ::alarm(seconds); }
    ~HangGuard() { ::alarm(0); }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
};

inline Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline Bytes zeros(std::size_t count) { return Bytes(count, 0x00); }

} // namespace sorelume::testing
