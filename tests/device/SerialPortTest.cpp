// The serial link on a real pseudo-terminal: naming, line set-up, exclusive
// access, failures and the per-byte write time-out.
#include "device/PosixSerialPort.h"
#include "tests/device/PtyPeer.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <sys/wait.h>

namespace sorelume {
namespace {

using testing::Bytes;
using testing::HangGuard;
using testing::PtyPeer;
using testing::RecordingMessageBox;
using testing::WatchedPort;

std::string withCode(const char* text, int code) { return text + std::to_string(code); }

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
        RecordingMessageBox messages;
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
    RecordingMessageBox messages;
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
    RecordingMessageBox messages;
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
    auto otherProgramOpenError = [&]() -> int {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(100);
            const int fd = ::open(peer.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            ::_exit(fd >= 0 ? 0 : errno);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(otherProgramOpenError(), 0) << "the probe itself cannot open the port";

    RecordingMessageBox messages;
    PosixSerialPort port(messages);
    ASSERT_GE(port.open(peer.path().c_str(), "9600"), 0);
    EXPECT_EQ(otherProgramOpenError(), EBUSY);
}

// Names that give no terminal are reported once as unopenable, and nothing
// is written to whatever they name.
TEST(PosixSerialPort, RefusesWhatIsNoTerminal)
{
    char fileName[] = "/tmp/sorelume-not-a-port-XXXXXX";
    const int file = ::mkstemp(fileName);
    ASSERT_GE(file, 0);
    ::close(file);
    const char* names[] = {fileName, "/dev/null", "/tmp", "/nonexistent/ttyS0", "COM1\r", "", "ttyS0"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        RecordingMessageBox messages;
        PosixSerialPort port(messages);
        const SerialHandle handle = port.open(name, "9600");
        EXPECT_EQ(handle, kNoSerialHandle);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].first, text::kPortOpenFailed);
        EXPECT_EQ(messages.shown[0].second, text::kErrorCaption);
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
        RecordingMessageBox messages;
        PosixSerialPort port(messages);
        const SerialHandle handle = port.open(peer.path().c_str(), speed);
        ASSERT_GE(handle, 0);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].first, withCode(text::kPortSettingFailed, EINVAL));
        EXPECT_EQ(messages.shown[0].second, text::kErrorCaption);
        const Bytes bytes = {0x41, 0x0A, 0x0D, 0x13};
        EXPECT_EQ(writeSerialBytes(port, handle, bytes.data(), bytes.size()), 0);
        EXPECT_EQ(peer.readAll(), bytes);
    }
}

TEST(WriteSerialBytes, ZeroBytesMakeNoCall)
{
    PtyPeer peer;
    RecordingMessageBox messages;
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
    RecordingMessageBox messages;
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
    RecordingMessageBox messages;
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

} // namespace
} // namespace sorelume
