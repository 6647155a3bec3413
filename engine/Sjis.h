// SPDX-License-Identifier: LGPL-2.1-or-later
// Shift-JIS (code page 932) character helpers shared by the whole engine.
#pragma once

#include <cstdint>

namespace sorelume {

// A character slot of the translation window: one character of one or two
// bytes, zero-terminated, in three bytes of room.
using Slot = char[3];

constexpr std::uint8_t byteAt(const char* s, int i) { return static_cast<std::uint8_t>(s[i]); }

// True for the first byte of a two-byte character.
constexpr bool isLeadByte(std::uint8_t b) { return (b >= 0x80 && b <= 0x9F) || b >= 0xE0; }

// The 16-bit code of a character: first byte x 256 + second byte; a
// single-byte character gives first byte x 256.
constexpr std::uint16_t charCode(const char* s)
{
    return static_cast<std::uint16_t>((byteAt(s, 0) << 8) | (byteAt(s, 0) ? byteAt(s, 1) : 0));
}

// Compares a slot with a two-byte character given by its code.
constexpr bool isChar(const char* s, std::uint16_t code)
{
    return byteAt(s, 0) == (code >> 8) && byteAt(s, 1) == (code & 0xFF) && (code & 0xFF) != 0;
}

constexpr bool isEmpty(const char* s) { return s[0] == 0; }

// Copies one slot into another (three bytes, always zero-terminated). An
// empty slot always has a zero second byte, so both bytes copy as they are.
inline void copySlot(char* to, const char* from)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = 0;
}

// The JIS X 0208 code (row + 0x20, column + 0x20) of a two-byte Shift-JIS
// character, or 0 when the bytes are no valid pair or the lead byte is 0xF0
// or above. Inline: every character of a text is classified by it.
constexpr std::uint16_t jisCode(const char* s)
{
    const unsigned b0 = byteAt(s, 0);
    const unsigned b1 = b0 ? byteAt(s, 1) : 0;
    if (!isLeadByte(static_cast<std::uint8_t>(b0)) || b0 >= 0xF0)
        return 0;
    if (b1 < 0x40 || b1 == 0x7F || b1 > 0xFC)
        return 0;
    const unsigned rowPair = (b0 <= 0x9F ? b0 - 0x81 : b0 - 0xC1) * 2; // rows before the pair
    unsigned row;
    unsigned column;
    if (b1 >= 0x9F) {
        row = rowPair + 2;
        column = b1 - 0x9F + 1;
    } else {
        row = rowPair + 1;
        column = (b1 >= 0x80 ? b1 - 1 : b1) - 0x40 + 1;
    }
    return static_cast<std::uint16_t>(((row + 0x20) << 8) | (column + 0x20));
}

// The linear JIS index: single bytes keep their value, two-byte characters
// number (row - 1) x 94 + (column - 1) + 256; invalid ones give 0.
constexpr unsigned jisIndex(const char* s)
{
    const unsigned b0 = byteAt(s, 0);
    if (b0 < 0x80 || (b0 >= 0xA1 && b0 <= 0xDF))
        return b0;
    const std::uint16_t jis = jisCode(s);
    if (jis < 0x2121)
        return 0;
    const unsigned row = (jis >> 8) - 0x20;
    const unsigned column = (jis & 0xFF) - 0x20;
    return (row - 1) * 94 + (column - 1) + 256;
}

// Hexadecimal helpers for the dictionary entries and direct cell entry: a
// character that is no hex digit counts 0. Inline: every cell of a symbol
// word is read through them.
constexpr int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

constexpr int hexTextValue(const char* s, int maxChars)
{
    int value = 0;
    for (int i = 0; i < maxChars && s[i] != 0; ++i)
        value = value * 16 + hexDigitValue(s[i]);
    return value;
}

// The six dot bytes that steer lines and pages rather than show dots.
inline bool isControlDotByte(int v)
{
    return v == 0x88 || v == 0x89 || v == 0x8A || v == 0x8C || v == 0x98 || v == 0xC8;
}

} // namespace sorelume
