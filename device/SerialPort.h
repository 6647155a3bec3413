// SPDX-License-Identifier: LGPL-2.1-or-later
// The serial link to a pin display: open once, then pass bytes one write
// call at a time. What the device sends is discarded.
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
// after it are not written. Zero bytes make no call. passed, when given,
// receives how many bytes were passed.
int writeSerialBytes(SerialPort& port, SerialHandle handle, const std::uint8_t* bytes,
                     std::size_t count, std::size_t* passed = nullptr);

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
// Details that follow kPortOpenFailed on a line of their own:
// "ポート NAME " and then why the port cannot be used.
inline constexpr char kPortWord[] = "\x83\x7c\x81\x5b\x83\x67\x20"; // "ポート "
// "が見つかりません" (does not exist)
inline constexpr char kPortMissing[] =
    "\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
// "を使う権限がありません。dialout グループに入ってください"
inline constexpr char kPortNoPermission[] =
    "\x82\xf0\x8e\x67\x82\xa4\x8c\xa0\x8c\xc0\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42"
    "dialout \x83\x4f\x83\x8b\x81\x5b\x83\x76\x82\xc9\x93\xfc\x82\xc1\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2";
// "はほかのプログラムが使っています" (in use by another program)
inline constexpr char kPortBusy[] =
    "\x82\xcd\x82\xd9\x82\xa9\x82\xcc\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x82\xaa\x8e\x67\x82\xc1"
    "\x82\xc4\x82\xa2\x82\xdc\x82\xb7";
// "はシリアルポートではありません" (is not a serial port)
inline constexpr char kPortNotATerminal[] =
    "\x82\xcd\x83\x56\x83\x8a\x83\x41\x83\x8b\x83\x7c\x81\x5b\x83\x67\x82\xc5\x82\xcd\x82\xa0\x82\xe8"
    "\x82\xdc\x82\xb9\x82\xf1";
// "はこのプログラム自身の端末です" (is this program's own terminal)
inline constexpr char kPortOwnTerminal[] =
    "\x82\xcd\x82\xb1\x82\xcc\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x8e\xa9\x90\x67\x82\xcc\x92\x5b"
    "\x96\x96\x82\xc5\x82\xb7";
// "を開けません。エラー番号 " followed by the system error code
inline constexpr char kPortOtherError[] =
    "\x82\xf0\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x81\x42\x83\x47\x83\x89\x81\x5b\x94\xd4\x8d\x86\x20";
} // namespace text

} // namespace sorelume
