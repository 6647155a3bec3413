// The serial link to a pin display: open once, then pass bytes one write
// call at a time. Nothing is ever read back from the device.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sorelume {

// What opening a port gave: a descriptor, or kNoSerialHandle when the port
// could not be opened. Either way the caller keeps it as its link.
using SerialHandle = int;
inline constexpr SerialHandle kNoSerialHandle = -1;

class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Opens port (a settings port name) at speed (decimal text) and sets the
    // line up. Reports each failing step itself and always returns the
    // handle it got, usable or not.
    virtual SerialHandle open(const char* port, const char* speed) = 0;

    // Passes one byte to the system, waiting at most the write time-out.
    // Returns 0, or the system error code of the failed write.
    virtual int writeByte(SerialHandle handle, std::uint8_t byte) = 0;
};

// Writes count bytes, one write call each, in order. Returns 0 when every
// byte was passed, else the error code of the first failed write; the bytes
// after it are not written. Zero bytes make no call.
int writeSerialBytes(SerialPort& port, SerialHandle handle, const std::uint8_t* bytes,
                     std::size_t count);

// Texts of the link's set-up messages, Shift-JIS. The two that end in ": "
// are followed by the system error code in decimal.
namespace text {
// "RSポートが開けません"
inline constexpr char kPortOpenFailed[] =
    "\x52\x53\x83\x7c\x81\x5b\x83\x67\x82\xaa\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1";
// "RSポート設定エラー: "
inline constexpr char kPortSettingFailed[] =
    "\x52\x53\x83\x7c\x81\x5b\x83\x67\x90\xdd\x92\xe8\x83\x47\x83\x89\x81\x5b\x3a\x20";
// "RSポート読取エラー: "
inline constexpr char kPortReadBackFailed[] =
    "\x52\x53\x83\x7c\x81\x5b\x83\x67\x93\xc7\x8e\xe6\x83\x47\x83\x89\x81\x5b\x3a\x20";
// "タイムアウト設定エラー"
inline constexpr char kTimeoutSettingFailed[] =
    "\x83\x5e\x83\x43\x83\x80\x83\x41\x83\x45\x83\x67\x90\xdd\x92\xe8\x83\x47\x83\x89\x81\x5b";
// "RSポート初期化エラー"
inline constexpr char kPortPurgeFailed[] =
    "\x52\x53\x83\x7c\x81\x5b\x83\x67\x8f\x89\x8a\xfa\x89\xbb\x83\x47\x83\x89\x81\x5b";
} // namespace text

} // namespace sorelume
