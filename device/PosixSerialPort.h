// The serial link on a POSIX terminal device.
#pragma once

#include "device/SerialPort.h"

#include <optional>
#include <string>
#include <vector>

#include <termios.h>

namespace sorelume {

class MessageBox;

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

    explicit PosixSerialPort(MessageBox& messages) : messages_(&messages) {}
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    // Opens the device exclusively and without becoming its controlling
    // terminal, then sets a raw 8N1 line without flow control, with DTR and
    // RTS off, and discards anything queued. A name that is no terminal is
    // not opened at all.
    SerialHandle open(const char* port, const char* speed) override;
    int writeByte(SerialHandle handle, std::uint8_t byte) override;

private:
    void report(const char* text);
    void reportWithCode(const char* text, int code);

    MessageBox* messages_;
    std::vector<int> opened_; // closed with this object, i.e. at the end of the run
};

} // namespace sorelume
