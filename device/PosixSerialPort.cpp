#include "device/PosixSerialPort.h"

#include "engine/Messages.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace sorelume {

namespace {

struct Rate {
    unsigned long bitsPerSecond;
    speed_t code;
};

constexpr Rate kRates[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},
    {150, B150},       {200, B200},       {300, B300},       {600, B600},
    {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400},
#ifdef B460800
    {460800, B460800},
#endif
#ifdef B921600
    {921600, B921600},
#endif
};

bool startsWithCom(const char* port)
{
    return (port[0] == 'C' || port[0] == 'c') && (port[1] == 'O' || port[1] == 'o') &&
           (port[2] == 'M' || port[2] == 'm');
}

// Bits of the control flags that make up the character frame.
constexpr tcflag_t kFrameFlags = CSIZE | PARENB | CSTOPB | CRTSCTS;

} // namespace

std::optional<std::string> serialDevicePath(const char* port)
{
    if (port == nullptr)
        return std::nullopt;
    if (port[0] == '/')
        return std::string(port);
    if (!startsWithCom(port))
        return std::nullopt;
    const char* digits = port + 3;
    const char* end = digits + std::strlen(digits);
    unsigned number = 0;
    const auto [stop, error] = std::from_chars(digits, end, number);
    if (error != std::errc() || stop != end || digits[0] == '0' || number == 0 || number > 256)
        return std::nullopt;
    return "/dev/ttyS" + std::to_string(number - 1);
}

std::optional<speed_t> serialLineSpeed(const char* speed)
{
    if (speed == nullptr || speed[0] == 0)
        return std::nullopt;
    const char* end = speed + std::strlen(speed);
    unsigned long value = 0;
    const auto [stop, error] = std::from_chars(speed, end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    for (const Rate& rate : kRates)
        if (rate.bitsPerSecond == value)
            return rate.code;
    return std::nullopt;
}

PosixSerialPort::~PosixSerialPort()
{
    for (int fd : opened_)
        ::close(fd);
}

void PosixSerialPort::report(const char* text)
{
    messages_->show(text, text::kErrorCaption);
}

void PosixSerialPort::reportWithCode(const char* text, int code)
{
    char message[96];
    std::snprintf(message, sizeof message, "%s%d", text, code);
    messages_->show(message, text::kErrorCaption);
}

SerialHandle PosixSerialPort::open(const char* port, const char* speed)
{
    // Opening: exclusive, never our controlling terminal, and non-blocking so
    // that a missing carrier cannot hold the open (the descriptor stays
    // non-blocking; writes wait with their own time-out). The name comes
    // from a hand-editable file, so anything that is not a terminal is
    // closed again unused.
    const std::optional<std::string> path = serialDevicePath(port);
    if (!path) {
        report(text::kPortOpenFailed);
        return kNoSerialHandle;
    }
    const int fd = ::open(path->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        report(text::kPortOpenFailed);
        return kNoSerialHandle;
    }
    termios line{};
    if (::tcgetattr(fd, &line) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        report(text::kPortOpenFailed);
        return kNoSerialHandle;
    }
    opened_.push_back(fd);

    // Line settings: raw bytes both ways, 8 data bits, no parity, one stop
    // bit, no flow control of either kind, modem status lines ignored. The
    // line is made raw even when the speed is unusable: the port stays in
    // use, and a cooked line would rewrite bytes of every frame.
    const std::optional<speed_t> rate = serialLineSpeed(speed);
    ::cfmakeraw(&line);
    line.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    line.c_cflag &= ~static_cast<tcflag_t>(kFrameFlags | HUPCL);
    line.c_cflag |= CS8 | CLOCAL | CREAD;
    if (rate && (::cfsetispeed(&line, *rate) != 0 || ::cfsetospeed(&line, *rate) != 0)) {
        reportWithCode(text::kPortSettingFailed, errno);
        return fd;
    }
    if (::tcsetattr(fd, TCSANOW, &line) != 0) {
        reportWithCode(text::kPortSettingFailed, errno);
        return fd;
    }
    // Opening a serial device raises DTR and RTS; the display wants both off.
    // A device without modem lines (a pseudo-terminal) has nothing to lower.
    const int modemLines = TIOCM_DTR | TIOCM_RTS;
    if (::ioctl(fd, TIOCMBIC, &modemLines) != 0 && errno != ENOTTY && errno != EINVAL) {
        reportWithCode(text::kPortSettingFailed, errno);
        return fd;
    }
    if (!rate) {
        reportWithCode(text::kPortSettingFailed, EINVAL);
        return fd;
    }

    // Reading back: tcsetattr succeeds when any part of the request took, so
    // the frame and the rate are checked here.
    termios applied{};
    if (::tcgetattr(fd, &applied) != 0) {
        reportWithCode(text::kPortReadBackFailed, errno);
        return fd;
    }
    if ((applied.c_cflag & kFrameFlags) != CS8 || ::cfgetospeed(&applied) != *rate) {
        reportWithCode(text::kPortSettingFailed, EINVAL);
        return fd;
    }

    // Time-outs: a read returns after at most one second. Writes are timed
    // by writeByte.
    applied.c_cc[VMIN] = 0;
    applied.c_cc[VTIME] = 10;
    if (::tcsetattr(fd, TCSANOW, &applied) != 0) {
        report(text::kTimeoutSettingFailed);
        return fd;
    }

    if (::tcflush(fd, TCIOFLUSH) != 0)
        report(text::kPortPurgeFailed);
    return fd;
}

int PosixSerialPort::writeByte(SerialHandle handle, std::uint8_t byte)
{
    if (handle < 0)
        return EBADF;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
    for (;;) {
        const ssize_t written = ::write(handle, &byte, 1);
        if (written == 1)
            return 0;
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return errno;
        // The output queue is full: wait for room until the deadline.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return ETIMEDOUT;
        pollfd room{handle, POLLOUT, 0};
        if (::poll(&room, 1, static_cast<int>(left)) < 0 && errno != EINTR)
            return errno;
    }
}

} // namespace sorelume
