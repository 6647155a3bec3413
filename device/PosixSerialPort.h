// SPDX-License-Identifier: LGPL-2.1-or-later
// The serial link on a POSIX terminal device.
#pragma once

#include "device/SerialPort.h"

#include <optional>
#include <string>
#include <vector>

#include <termios.h>

namespace sorelume {

class LinkReports;

// Device path of a settings port name: "COMn" (n from 1) is /dev/ttyS(n-1);
// a name beginning with "/" is a device path taken as it is. Anything else
// names no device.
std::optional<std::string> serialDevicePath(const char* port);

// The termios rate of a speed text: a whole decimal number that is one of
// the system's standard rates. Anything else has none.
std::optional<speed_t> serialLineSpeed(const char* speed);

class PosixSerialPort final : public SerialPort {
public:
    // Each write call waits at most this long for room in the output queue.
    static constexpr int kWriteTimeoutMs = 100;

    explicit PosixSerialPort(LinkReports& reports) : reports_(&reports) {}
    // Gives every port back as it was found: line settings restored,
    // exclusive mode and lock released.
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    // Opens the device exclusively (the terminal's exclusive mode and an
    // advisory lock, which also keeps out a second Sorelume run by root) and
    // without becoming its controlling terminal, then sets a raw 8N1 line
    // without flow control, with DTR and RTS off, and discards anything
    // queued. A name that is no terminal, or that is this program's own
    // terminal, is not used at all. When it cannot be opened the message
    // says why: missing, no permission, or in use.
    SerialHandle open(const char* port, const char* speed) override;
    // After the device was lost (unplugged, hung up), first opens it again
    // under its name, once per call. Discards what the device sent.
    int writeByte(SerialHandle handle, std::uint8_t byte) override;

private:
    enum class OpenFailure { Missing, NoPermission, Busy, NotATerminal, OwnTerminal, Other };
    struct OpenPort {
        int fd;
        std::string path;
        std::string speed;
        termios saved;  // the line settings found on opening
        int lostError;  // the error that lost the device, 0 while it works
        bool released;  // the lost device's descriptor is closed, its number kept
    };
    struct SetupFailure {
        const char* text = nullptr; // the message, or none
        int code = -1;              // appended when not negative
    };

    static int openDevice(const std::string& path, termios& saved, OpenFailure& failure, int& error);
    static SetupFailure setUpLine(int fd, const char* speed);
    static void release(const OpenPort& port);
    OpenPort* find(SerialHandle handle);
    bool reopen(OpenPort& port);
    void report(const char* text);
    void reportWithCode(const char* text, int code);
    void reportOpenFailed(const char* port, const std::string& path, OpenFailure failure, int error);

    LinkReports* reports_;
    std::vector<OpenPort> opened_; // released with this object, i.e. at the end of the run
};

} // namespace sorelume
