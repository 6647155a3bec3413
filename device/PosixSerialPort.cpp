// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/PosixSerialPort.h"

#include "device/LinkReports.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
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

namespace {

// The terminals this program must never take as its port: the one /dev/tty
// stands for, the controlling terminal of its session, and whatever its
// standard input, output and error are (a user's terminal, even when the
// program was started without one of its own).
bool isOwnTerminal(int fd, const struct stat& device)
{
    struct stat tty {};
    if (::stat("/dev/tty", &tty) == 0 && S_ISCHR(tty.st_mode) && device.st_rdev == tty.st_rdev)
        return true;
    pid_t session = 0;
    if (::ioctl(fd, TIOCGSID, &session) == 0 && session == ::getsid(0))
        return true;
    for (int standard = 0; standard <= 2; ++standard) {
        struct stat used {};
        if (::isatty(standard) && ::fstat(standard, &used) == 0 && S_ISCHR(used.st_mode) &&
            used.st_rdev == device.st_rdev)
            return true;
    }
    return false;
}

// Waits a moment for queued output to leave, then discards the rest, so
// that closing a port whose device stopped reading cannot hang.
void letOutputDrain(int fd)
{
    for (int round = 0; round < 20; ++round) {
        int queued = 0;
        if (::ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0)
            break;
        ::usleep(10000);
    }
    ::tcflush(fd, TCIOFLUSH);
}

// Errors after which the device is gone until it is opened again.
bool isLostDevice(int error) { return error == EIO || error == ENXIO || error == ENODEV; }

} // namespace

PosixSerialPort::~PosixSerialPort()
{
    for (const OpenPort& port : opened_)
        release(port);
}

void PosixSerialPort::release(const OpenPort& port)
{
    if (port.released) {
        ::close(port.fd);
        return;
    }
    // Back to how the line was found: its settings, shared access.
    letOutputDrain(port.fd);
    ::tcsetattr(port.fd, TCSANOW, &port.saved);
    ::ioctl(port.fd, TIOCNXCL);
    ::close(port.fd);
}

void PosixSerialPort::report(const char* text)
{
    reports_->report(text, kLinkProblemCaption);
}

void PosixSerialPort::reportWithCode(const char* text, int code)
{
    char message[96];
    std::snprintf(message, sizeof message, "%s%d", text, code);
    reports_->report(message, kLinkProblemCaption);
}

void PosixSerialPort::reportOpenFailed(const char* port, const std::string& path, OpenFailure failure, int error)
{
    std::string name = port;
    if (!path.empty() && path != name)
        name += " (" + path + ")";
    std::string message = std::string(text::kPortOpenFailed) + "\n" + text::kPortWord + name + " ";
    const char* reason = "";
    switch (failure) {
    case OpenFailure::Missing: message += text::kPortMissing; reason = "no such device"; break;
    case OpenFailure::NoPermission: message += text::kPortNoPermission; reason = "permission denied"; break;
    case OpenFailure::Busy: message += text::kPortBusy; reason = "in use by another program"; break;
    case OpenFailure::NotATerminal: message += text::kPortNotATerminal; reason = "not a serial port"; break;
    case OpenFailure::OwnTerminal: message += text::kPortOwnTerminal; reason = "this program's own terminal"; break;
    case OpenFailure::Other:
        message += text::kPortOtherError + std::to_string(error);
        reason = std::strerror(error);
        break;
    }
    std::fprintf(stderr, "sorelume: cannot open the serial port %s: %s\n", name.c_str(), reason);
    reports_->report(message, kLinkProblemCaption);
}

int PosixSerialPort::openDevice(const std::string& path, termios& saved, OpenFailure& failure, int& error)
{
    // Non-blocking, so that a missing carrier cannot hold the open (the
    // descriptor stays non-blocking; writes wait with their own time-out),
    // and never as the controlling terminal. The name comes from a
    // hand-editable file, so anything that is not a terminal is closed
    // again unused, and so is the user's own terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        failure = error == ENOENT || error == ENODEV || error == ENXIO || error == ENOTDIR ? OpenFailure::Missing
                  : error == EACCES || error == EPERM || error == EROFS                  ? OpenFailure::NoPermission
                  : error == EBUSY                                                       ? OpenFailure::Busy
                  : error == EISDIR                                                      ? OpenFailure::NotATerminal
                                                                                         : OpenFailure::Other;
        return -1;
    }
    struct stat device {};
    if (::fstat(fd, &device) != 0 || !S_ISCHR(device.st_mode) || ::tcgetattr(fd, &saved) != 0) {
        failure = OpenFailure::NotATerminal;
    } else if (isOwnTerminal(fd, device)) {
        failure = OpenFailure::OwnTerminal;
    } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Another Sorelume holds it; the lock binds root as well, which the
        // terminal's exclusive mode does not.
        failure = errno == EWOULDBLOCK ? OpenFailure::Busy : OpenFailure::Other;
        error = errno;
    } else if (::ioctl(fd, TIOCEXCL) != 0) {
        failure = OpenFailure::Other;
        error = errno;
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

PosixSerialPort::SetupFailure PosixSerialPort::setUpLine(int fd, const char* speed)
{
    // Line settings: raw bytes both ways, 8 data bits, no parity, one stop
    // bit, no flow control of either kind, modem status lines ignored. The
    // line is made raw even when the speed is unusable: the port stays in
    // use, and a cooked line would rewrite bytes of every frame.
    termios line{};
    if (::tcgetattr(fd, &line) != 0)
        return {text::kPortSettingFailed, errno};
    const std::optional<speed_t> rate = serialLineSpeed(speed);
    ::cfmakeraw(&line);
    line.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    line.c_cflag &= ~static_cast<tcflag_t>(kFrameFlags | HUPCL);
    line.c_cflag |= CS8 | CLOCAL | CREAD;
    if (rate && (::cfsetispeed(&line, *rate) != 0 || ::cfsetospeed(&line, *rate) != 0))
        return {text::kPortSettingFailed, errno};
    if (::tcsetattr(fd, TCSANOW, &line) != 0)
        return {text::kPortSettingFailed, errno};
    // Opening a serial device raises DTR and RTS; the display wants both off.
    // A device without modem lines (a pseudo-terminal) has nothing to lower.
    const int modemLines = TIOCM_DTR | TIOCM_RTS;
    if (::ioctl(fd, TIOCMBIC, &modemLines) != 0 && errno != ENOTTY && errno != EINVAL)
        return {text::kPortSettingFailed, errno};
    if (!rate)
        return {text::kPortSettingFailed, EINVAL};

    // Reading back: tcsetattr succeeds when any part of the request took, so
    // the frame and the rate are checked here.
    termios applied{};
    if (::tcgetattr(fd, &applied) != 0)
        return {text::kPortReadBackFailed, errno};
    if ((applied.c_cflag & kFrameFlags) != CS8 || ::cfgetospeed(&applied) != *rate)
        return {text::kPortSettingFailed, EINVAL};

    // Time-outs: a read returns after at most one second. Writes are timed
    // by writeByte.
    applied.c_cc[VMIN] = 0;
    applied.c_cc[VTIME] = 10;
    if (::tcsetattr(fd, TCSANOW, &applied) != 0)
        return {text::kTimeoutSettingFailed, -1};

    if (::tcflush(fd, TCIOFLUSH) != 0)
        return {text::kPortPurgeFailed, -1};
    return {};
}

SerialHandle PosixSerialPort::open(const char* port, const char* speed)
{
    const std::optional<std::string> path = serialDevicePath(port);
    if (!path) {
        reportOpenFailed(port ? port : "", "", OpenFailure::Missing, ENOENT);
        return kNoSerialHandle;
    }
    OpenPort opened{-1, *path, speed ? speed : "", {}, 0, false};
    OpenFailure failure = OpenFailure::Other;
    int error = 0;
    opened.fd = openDevice(*path, opened.saved, failure, error);
    if (opened.fd < 0) {
        reportOpenFailed(port, *path, failure, error);
        return kNoSerialHandle;
    }
    opened_.push_back(opened);
    const SetupFailure setup = setUpLine(opened.fd, speed);
    if (setup.text != nullptr) {
        if (setup.code >= 0)
            reportWithCode(setup.text, setup.code);
        else
            report(setup.text);
    }
    return opened.fd;
}

PosixSerialPort::OpenPort* PosixSerialPort::find(SerialHandle handle)
{
    for (OpenPort& port : opened_)
        if (port.fd == handle)
            return &port;
    return nullptr;
}

bool PosixSerialPort::reopen(OpenPort& port)
{
    // Silently: the user heard about the port when it was first opened. The
    // new descriptor takes the old one's number, so the handle stays valid.
    // When the device node stayed (a hung-up terminal, a Bluetooth link that
    // dropped), the lost descriptor still holds the advisory lock and keeps
    // the old terminal open: it is closed first, its number kept by a
    // descriptor that can be neither written nor locked against.
    if (!port.released) {
        const int placeholder = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (placeholder < 0 || ::dup2(placeholder, port.fd) < 0) {
            if (placeholder >= 0)
                ::close(placeholder);
            ::flock(port.fd, LOCK_UN);
        } else {
            ::close(placeholder);
            port.released = true;
        }
    }
    termios saved{};
    OpenFailure failure = OpenFailure::Other;
    int error = 0;
    const int fd = openDevice(port.path, saved, failure, error);
    if (fd < 0)
        return false;
    setUpLine(fd, port.speed.c_str());
    if (::dup2(fd, port.fd) < 0) {
        ::close(fd);
        return false;
    }
    ::close(fd);
    port.saved = saved;
    port.lostError = 0;
    port.released = false;
    return true;
}

int PosixSerialPort::writeByte(SerialHandle handle, std::uint8_t byte)
{
    if (handle < 0)
        return EBADF;
    OpenPort* port = find(handle);
    // A device that was unplugged may be back: one new attempt per write
    // after the loss, so that a replugged adapter works again.
    if (port && port->lostError != 0 && !reopen(*port))
        return port->lostError;
    // What the display sent (acknowledgements, key presses) is not used;
    // discarding it keeps the input queue from filling up.
    ::tcflush(handle, TCIFLUSH);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
    for (;;) {
        const ssize_t written = ::write(handle, &byte, 1);
        if (written == 1)
            return 0;
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            const int error = errno;
            if (port && isLostDevice(error))
                port->lostError = error;
            return error;
        }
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
