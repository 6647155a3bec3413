// SPDX-License-Identifier: LGPL-2.1-or-later
// Shift-JIS (code page 932) character helpers shared by the whole engine.
#pragma once

#include <cstdint>

namespace sorelume {

constexpr std::uint8_t byteAt(const char* s, int i) { return static_cast<std::uint8_t>(s[i]); }

// A character slot of the translation window: one character of one or two
// bytes, zero-terminated, in three bytes of room; empty when its first byte
// is zero. A step changes a slot only through the members below, which
// write inside those three bytes; it reads as the zero-terminated character
// it holds, so the helpers that take const char* read it as they are.
class Slot {
public:
    constexpr Slot() = default;
    constexpr Slot(char first, char second) : bytes_{first, second, 0} {}

    constexpr operator const char*() const { return bytes_; }

    // One byte (a single-byte character, a control character, or 0 for empty).
    constexpr void setByte(char b)
    {
        bytes_[0] = b;
        bytes_[1] = 0;
    }
    constexpr void setBytes(char first, char second)
    {
        bytes_[0] = first;
        bytes_[1] = second;
    }
    // The character whose code is first byte x 256 + second byte.
    constexpr void setCode(std::uint16_t code)
    {
        setBytes(static_cast<char>(code >> 8), static_cast<char>(code & 0xFF));
    }

private:
    char bytes_[3] = {0, 0, 0}; // the third stays zero
};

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
