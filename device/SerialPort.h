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

// Texts of the link's set-up messages. The two that end in ": " are
// followed by the system error code in decimal.
namespace text {
inline constexpr char kPortOpenFailed[] = "RSポートが開けません";
inline constexpr char kPortSettingFailed[] = "RSポート設定エラー: ";
inline constexpr char kPortReadBackFailed[] = "RSポート読取エラー: ";
inline constexpr char kTimeoutSettingFailed[] = "タイムアウト設定エラー";
inline constexpr char kPortPurgeFailed[] = "RSポート初期化エラー";
// Details that follow kPortOpenFailed on a line of their own: "ポート NAME "
// and then why the port cannot be used.
inline constexpr char kPortWord[] = "ポート ";
inline constexpr char kPortMissing[] = "が見つかりません";
inline constexpr char kPortNoPermission[] = "を使う権限がありません。dialout グループに入ってください";
inline constexpr char kPortBusy[] = "はほかのプログラムが使っています";
inline constexpr char kPortNotATerminal[] = "はシリアルポートではありません";
inline constexpr char kPortOwnTerminal[] = "はこのプログラム自身の端末です";
// Followed by the system error code.
inline constexpr char kPortOtherError[] = "を開けません。エラー番号 ";
} // namespace text

} // namespace sorelume
