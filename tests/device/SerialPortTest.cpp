// SPDX-License-Identifier: LGPL-2.1-or-later
// The serial link on a real pseudo-terminal: naming, line set-up, exclusive
// access, failures and the per-byte write time-out.
#include "device/PosixSerialPort.h"
#include "tests/device/PtyPeer.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace sorelume {
namespace {

using testing::Bytes;
using testing::HangGuard;
using testing::PtyPeer;
using testing::RecordingReports;
using testing::WatchedPort;

std::string withCode(const char* text, int code) { return text + std::to_string(code); }

// Runs check in a child process, as an ordinary user when asUser, and
// returns its exit status.
int inChild(const std::function<int()>& check, bool asUser)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (asUser && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(100);
        ::_exit(check());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Another program, as an ordinary user, opens the port: 0 or its errno.
int otherProgramOpenError(const std::string& path)
{
    return inChild(
        [&] {
            const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            return fd >= 0 ? 0 : errno;
        },
        true);
}

bool hasDetail(const RecordingReports& messages, const char* detail)
{
    return messages.shown.size() == 1 &&
           messages.shown[0].first.rfind(std::string(text::kPortOpenFailed) + "\n" + text::kPortWord, 0) == 0 &&
           messages.shown[0].first.find(detail) != std::string::npos;
}

TEST(SerialDevicePath, MapsComNamesAndTakesPathsAsTheyAre)
{
    const struct {
        const char* port;
        const char* path; // nullptr: names no device
    } cases[] = {
        {"COM1", "/dev/ttyS0"},   {"COM6", "/dev/ttyS5"},     {"COM12", "/dev/ttyS11"},
        {"com2", "/dev/ttyS1"},   {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/pts/7", "/dev/pts/7"},
        {"COM0", nullptr},        {"COM", nullptr},           {"COM01", nullptr},
        {"COM1\r", nullptr},      {"COM1 ", nullptr},         {"COM-1", nullptr},
        {"", nullptr},            {"ttyUSB0", nullptr},       {"../dev/ttyS0", nullptr},
    };
    for (const auto& c : cases) {
        const auto path = serialDevicePath(c.port);
        if (c.path == nullptr)
            EXPECT_FALSE(path.has_value()) << '"' << c.port << '"';
        else
            EXPECT_EQ(path.value_or("(none)"), c.path) << '"' << c.port << '"';
    }
}

// The line is raw 8N1 without flow control at the chosen speed, and the
// bytes that a cooked line would rewrite or swallow pass unchanged.
TEST(PosixSerialPort, SetsUpARawLineAtTheChosenSpeed)
{
    const struct {
        const char* speed;
        speed_t rate;
    } cases[] = {{"4800", B4800}, {"9600", B9600}, {"19200", B19200}, {"38400", B38400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        PtyPeer peer;
        RecordingReports messages;
        PosixSerialPort port(messages);
        const SerialHandle handle = port.open(peer.path().c_str(), c.speed);
        ASSERT_GE(handle, 0);
        EXPECT_TRUE(messages.shown.empty());

        termios line{};
        ASSERT_EQ(::tcgetattr(peer.slave(), &line), 0);
        EXPECT_EQ(::cfgetospeed(&line), c.rate);
        EXPECT_EQ(line.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), static_cast<tcflag_t>(CS8));
        EXPECT_EQ(line.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
        EXPECT_EQ(line.c_oflag & OPOST, 0u);
        EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u);

        const Bytes bytes = {0x0A, 0x0D, 0x00, 0x11, 0x13, 0x7F, 0x80, 0xFF, 0x04, 0x1B};
        EXPECT_EQ(writeSerialBytes(port, handle, bytes.data(), bytes.size()), 0);
        EXPECT_EQ(peer.readAll(), bytes);
    }
}

// A device that sends XOFF does not stop the output.
TEST(PosixSerialPort, IgnoresXoffFromTheDevice)
{
    PtyPeer peer;
    RecordingReports messages;
    PosixSerialPort port(messages);
    const SerialHandle handle = port.open(peer.path().c_str(), "9600");
    peer.send({0x13});
    ::usleep(20000);
    const Bytes bytes = {0x01, 0x02, 0x03};
    EXPECT_EQ(writeSerialBytes(port, handle, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(peer.read(bytes.size()), bytes);
}

// Whatever the device sent before the port was opened is discarded.
TEST(PosixSerialPort, DiscardsInputQueuedBeforeOpening)
{
    PtyPeer peer;
    peer.send({'s', 't', 'a', 'l', 'e', '\n'});
    ::usleep(20000);
    RecordingReports messages;
    PosixSerialPort port(messages);
    ASSERT_GE(port.open(peer.path().c_str(), "9600"), 0);
    pollfd input{peer.slave(), POLLIN, 0};
    EXPECT_EQ(::poll(&input, 1, 50), 0);
}

// While the program holds the port, no other program can open it.
TEST(PosixSerialPort, HoldsThePortExclusively)
{
    PtyPeer peer;
    // Root may open an exclusive terminal anyway; probe as an ordinary user.
    ASSERT_EQ(::chmod(peer.path().c_str(), 0666), 0);
    ASSERT_EQ(otherProgramOpenError(peer.path()), 0) << "the probe itself cannot open the port";

    RecordingReports messages;
    PosixSerialPort port(messages);
    ASSERT_GE(port.open(peer.path().c_str(), "9600"), 0);
    EXPECT_EQ(otherProgramOpenError(peer.path()), EBUSY);
}

// Names that give no terminal are reported once as unopenable, and nothing
// is written to whatever they name.
TEST(PosixSerialPort, RefusesWhatIsNoTerminal)
{
    char fileName[] = "/tmp/sorelume-not-a-port-XXXXXX";
    const int file = ::mkstemp(fileName);
    ASSERT_GE(file, 0);
    ::close(file);
    const struct {
        const char* name;
        const char* detail;
    } names[] = {
        {fileName, text::kPortNotATerminal},   {"/dev/null", text::kPortNotATerminal},
        {"/tmp", text::kPortNotATerminal},     {"/nonexistent/ttyS0", text::kPortMissing},
        {"COM1\r", text::kPortMissing},        {"", text::kPortMissing},
        {"ttyS0", text::kPortMissing},
    };
    for (const auto& [name, detail] : names) {
        SCOPED_TRACE(name);
        RecordingReports messages;
        PosixSerialPort port(messages);
        const SerialHandle handle = port.open(name, "9600");
        EXPECT_EQ(handle, kNoSerialHandle);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(hasDetail(messages, detail)) << messages.shown[0].first;
        EXPECT_EQ(messages.shown[0].second, kLinkProblemCaption);
        const std::uint8_t byte = 0x41;
        EXPECT_EQ(writeSerialBytes(port, handle, &byte, 1), EBADF);
    }
    std::ifstream written(fileName, std::ios::binary);
    EXPECT_EQ(std::distance(std::istreambuf_iterator<char>(written), {}), 0);
    std::remove(fileName);
}

// A speed the line cannot take is reported with the line-settings message
// and the system's code for an invalid argument; the port stays open and
// bytes still go out unchanged.
TEST(PosixSerialPort, ReportsAnUnusableSpeedAndKeepsThePort)
{
    const char* speeds[] = {"", "abc", "96OO", "9600\r", " 9600", "-9600", "12345", "0",
                            "99999999999999999999"};
    for (const char* speed : speeds) {
        SCOPED_TRACE(speed);
        PtyPeer peer;
        RecordingReports messages;
        PosixSerialPort port(messages);
        const SerialHandle handle = port.open(peer.path().c_str(), speed);
        ASSERT_GE(handle, 0);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].first, withCode(text::kPortSettingFailed, EINVAL));
        EXPECT_EQ(messages.shown[0].second, kLinkProblemCaption);
        const Bytes bytes = {0x41, 0x0A, 0x0D, 0x13};
        EXPECT_EQ(writeSerialBytes(port, handle, bytes.data(), bytes.size()), 0);
        EXPECT_EQ(peer.readAll(), bytes);
    }
}

TEST(WriteSerialBytes, ZeroBytesMakeNoCall)
{
    PtyPeer peer;
    RecordingReports messages;
    PosixSerialPort real(messages);
    WatchedPort port(real);
    const SerialHandle handle = port.open(peer.path().c_str(), "9600");
    const std::uint8_t byte = 0;
    EXPECT_EQ(writeSerialBytes(port, handle, &byte, 0), 0);
    EXPECT_EQ(port.writeCalls, 0);
}

// The device goes away after the second byte: the third write returns the
// system's code, the bytes after it are not tried, and nothing hangs.
TEST(WriteSerialBytes, StopsAtTheFirstFailedByte)
{
    PtyPeer peer;
    RecordingReports messages;
    PosixSerialPort real(messages);
    WatchedPort port(real);
    const SerialHandle handle = port.open(peer.path().c_str(), "9600");
    port.afterByte = [&](int written) {
        if (written == 2)
            peer.hangUp();
    };
    const Bytes bytes(10, 0x41);
    const HangGuard guard;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(writeSerialBytes(port, handle, bytes.data(), bytes.size()), EIO);
    EXPECT_EQ(port.writeCalls, 3);
    EXPECT_EQ(writeSerialBytes(port, handle, bytes.data(), bytes.size()), EIO);
    EXPECT_EQ(port.writeCalls, 4);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// A device that stops reading: each write gives up after its time-out with
// a failure, and the rest of the sequence is not tried.
TEST(WriteSerialBytes, GivesUpOnAStuckLineAfterTheTimeout)
{
    PtyPeer peer;
    RecordingReports messages;
    PosixSerialPort real(messages);
    WatchedPort port(real);
    const SerialHandle handle = port.open(peer.path().c_str(), "9600");
    peer.stopReading();

    const Bytes bytes(30, 0x41);
    const HangGuard guard;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(writeSerialBytes(port, handle, bytes.data(), bytes.size()), ETIMEDOUT);
    EXPECT_EQ(port.writeCalls, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// Closing gives the line back as it was found: its settings (echo, line
// editing, output processing, speed) and shared access.
TEST(PosixSerialPortClose, RestoresTheLineAndReleasesIt)
{
    PtyPeer peer;
    ASSERT_EQ(::chmod(peer.path().c_str(), 0666), 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(peer.slave(), &before), 0);
    {
        RecordingReports messages;
        PosixSerialPort port(messages);
        ASSERT_GE(port.open(peer.path().c_str(), "19200"), 0);
        termios during{};
        ASSERT_EQ(::tcgetattr(peer.slave(), &during), 0);
        ASSERT_EQ(during.c_lflag & ECHO, 0u);
        ASSERT_EQ(otherProgramOpenError(peer.path()), EBUSY);
    }
    termios after{};
    ASSERT_EQ(::tcgetattr(peer.slave(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(::cfgetospeed(&after), ::cfgetospeed(&before));
    EXPECT_EQ(otherProgramOpenError(peer.path()), 0);
}

// A second Sorelume cannot share the port, even run by root (which the
// terminal's exclusive mode lets through); it is told the port is in use.
TEST(PosixSerialPortOpen, ASecondProgramIsToldThePortIsInUse)
{
    PtyPeer peer;
    RecordingReports firstMessages;
    auto first = std::make_unique<PosixSerialPort>(firstMessages);
    const SerialHandle handle = first->open(peer.path().c_str(), "9600");
    ASSERT_GE(handle, 0);

    RecordingReports secondMessages;
    PosixSerialPort second(secondMessages);
    EXPECT_EQ(second.open(peer.path().c_str(), "9600"), kNoSerialHandle);
    EXPECT_TRUE(hasDetail(secondMessages, text::kPortBusy));

    const Bytes bytes = {0x41, 0x42};
    EXPECT_EQ(writeSerialBytes(*first, handle, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(peer.read(2), bytes);
    first.reset();
    RecordingReports thirdMessages;
    PosixSerialPort third(thirdMessages);
    EXPECT_GE(third.open(peer.path().c_str(), "9600"), 0);
    EXPECT_TRUE(thirdMessages.shown.empty());
}

// Without the right to use the device the message says so, and how to get
// it; a missing device is told apart.
TEST(PosixSerialPortOpen, TellsNoPermissionFromMissing)
{
    PtyPeer peer;
    ASSERT_EQ(::chmod(peer.path().c_str(), 0600), 0);
    const std::string path = peer.path();
    EXPECT_EQ(inChild(
                  [&] {
                      RecordingReports messages;
                      PosixSerialPort port(messages);
                      return port.open(path.c_str(), "9600") == kNoSerialHandle &&
                                     hasDetail(messages, text::kPortNoPermission) &&
                                     messages.shown[0].first.find("dialout") != std::string::npos
                                 ? 0
                                 : 1;
                  },
                  true),
              0);
    RecordingReports messages;
    PosixSerialPort port(messages);
    EXPECT_EQ(port.open("/dev/ttyUSB-sorelume-missing", "9600"), kNoSerialHandle);
    EXPECT_TRUE(hasDetail(messages, text::kPortMissing));
}

// The program's own terminal is never taken as the port: not as its
// controlling terminal, not as /dev/tty, not as the terminal of its standard
// descriptors. Nothing is written to it and its settings stay as they were.
TEST(PosixSerialPortOpen, NeverTakesTheProgramsOwnTerminal)
{
    for (const char* how : {"controlling terminal", "/dev/tty", "standard input"}) {
        SCOPED_TRACE(how);
        PtyPeer peer;
        const std::string path = peer.path();
        const std::string way = how;
        const int status = inChild(
            [&] {
                ::setsid();
                const int fd = ::open(path.c_str(), O_RDWR | (way == "standard input" ? O_NOCTTY : 0));
                if (fd < 0)
                    return 2;
                if (way == "standard input")
                    ::dup2(fd, 0);
                RecordingReports messages;
                PosixSerialPort port(messages);
                const char* name = way == "/dev/tty" ? "/dev/tty" : path.c_str();
                return port.open(name, "9600") == kNoSerialHandle && hasDetail(messages, text::kPortOwnTerminal)
                           ? 0
                           : 1;
            },
            false);
        EXPECT_EQ(status, 0);
        termios line{};
        ASSERT_EQ(::tcgetattr(peer.slave(), &line), 0);
        EXPECT_NE(line.c_lflag & ECHO, 0u);
        EXPECT_TRUE(peer.silent());
    }
}

// An adapter unplugged and plugged back (its name now leads to a new
// device): the next write opens the port again, and the line works.
TEST(PosixSerialPortWrite, OpensAReplugedDeviceAgain)
{
    const std::string link = (std::filesystem::temp_directory_path() /
                              ("sorelume-replug-" + std::to_string(::getpid())))
                                 .string();
    auto first = std::make_unique<PtyPeer>();
    std::filesystem::remove(link);
    std::filesystem::create_symlink(first->path(), link);
    RecordingReports messages;
    PosixSerialPort port(messages);
    const SerialHandle handle = port.open(link.c_str(), "9600");
    ASSERT_GE(handle, 0);
    const Bytes bytes = {0x41, 0x42, 0x43};
    EXPECT_EQ(writeSerialBytes(port, handle, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(first->read(3), bytes);

    const HangGuard guard;
    first->hangUp();
    EXPECT_EQ(writeSerialBytes(port, handle, bytes.data(), bytes.size()), EIO);
    EXPECT_EQ(writeSerialBytes(port, handle, bytes.data(), bytes.size()), EIO) << "still unplugged";

    PtyPeer second;
    std::filesystem::remove(link);
    std::filesystem::create_symlink(second.path(), link);
    EXPECT_EQ(writeSerialBytes(port, handle, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(second.read(3), bytes);
    termios line{};
    ASSERT_EQ(::tcgetattr(second.slave(), &line), 0);
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_TRUE(messages.shown.empty());
    std::filesystem::remove(link);
}

// The device node stays while its line is hung up (a Bluetooth link that
// dropped, a pseudo-terminal hung up): the lost descriptor gives up its lock
// and the next write opens the same node again.
TEST(PosixSerialPortWrite, OpensTheSameNodeAgainAfterAHangUp)
{
    PtyPeer peer;
    RecordingReports messages;
    PosixSerialPort port(messages);
    const SerialHandle handle = port.open(peer.path().c_str(), "9600");
    ASSERT_GE(handle, 0);
    const Bytes bytes = {0x41, 0x42, 0x43};
    ASSERT_EQ(writeSerialBytes(port, handle, bytes.data(), bytes.size()), 0);
    ASSERT_EQ(peer.read(3), bytes);

    const HangGuard guard;
    const int other = ::open(peer.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    if (::ioctl(other, TIOCVHANGUP) != 0) {
        ::close(other);
        GTEST_SKIP() << "hanging up a terminal needs CAP_SYS_ADMIN";
    }
    ::close(other);
    // The first write after the hang-up finds the line lost; every later one
    // opens the node again, as often as it takes.
    for (int round = 0; round < 3; ++round) {
        const int error = writeSerialBytes(port, handle, bytes.data(), bytes.size());
        if (round == 0)
            EXPECT_EQ(error, EIO);
        else
            EXPECT_EQ(error, 0) << "round " << round;
    }
    EXPECT_EQ(peer.read(6), testing::concat({bytes, bytes}));
    // The reopened port is still held against other programs.
    const int second = ::open(peer.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(second, 0);
    EXPECT_NE(::flock(second, LOCK_EX | LOCK_NB), 0);
    ::close(second);
    EXPECT_TRUE(messages.shown.empty());
}

// What the display sends back is discarded as the program writes, so its
// input queue never fills (a full queue would block the display's writes).
TEST(PosixSerialPortWrite, DiscardsWhatTheDeviceSends)
{
    PtyPeer peer;
    RecordingReports messages;
    PosixSerialPort port(messages);
    const SerialHandle handle = port.open(peer.path().c_str(), "9600");
    ASSERT_GE(handle, 0);
    const HangGuard guard;
    for (int round = 0; round < 64; ++round) {
        peer.send(Bytes(1024, 0x01)); // acknowledgements: 64 KB in all
        ::usleep(2000);
        const std::uint8_t byte = 0x41;
        ASSERT_EQ(writeSerialBytes(port, handle, &byte, 1), 0);
        int waiting = -1;
        ASSERT_EQ(::ioctl(handle, FIONREAD, &waiting), 0);
        EXPECT_EQ(waiting, 0);
    }
    EXPECT_EQ(peer.read(64), Bytes(64, 0x41));
}

} // namespace
} // namespace sorelume
