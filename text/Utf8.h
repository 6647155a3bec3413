// SPDX-License-Identifier: LGPL-2.1-or-later
// UTF-8, strictly: the one decoder every part of the program reads text
// with. No overlong forms, no surrogates, nothing past U+10FFFF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sorelume {

// Decodes the character at `at` (at < s.size()). Returns its length (1 to
// 4) and sets codePoint; or, for bytes that are not UTF-8 (an overlong
// form, a surrogate, a value past U+10FFFF, a stray or missing
// continuation byte), returns minus the length of the maximal invalid
// sequence there (1 to 3 bytes), which is reported and replaced as one
// unit.
inline int decodeUtf8(std::string_view s, std::size_t at, char32_t& codePoint)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[at + k]); };
    const unsigned char b0 = byte(0);
    if (b0 < 0x80) {
        codePoint = b0;
        return 1;
    }
    int length = 0;
    unsigned char low = 0x80; // range of the second byte
    unsigned char high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        low = b0 == 0xE0 ? 0xA0 : 0x80;  // below: overlong
        high = b0 == 0xED ? 0x9F : 0xBF; // above: surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        low = b0 == 0xF0 ? 0x90 : 0x80;  // below: overlong
        high = b0 == 0xF4 ? 0x8F : 0xBF; // above: past U+10FFFF
    } else {
        return -1;
    }
    char32_t value = b0 & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        if (at + k >= s.size())
            return -i;
        const unsigned char c = byte(k);
        if (i == 1 ? (c < low || c > high) : (c & 0xC0) != 0x80)
            return -i;
        value = (value << 6) | (c & 0x3F);
    }
    codePoint = value;
    return length;
}

// Whether the whole text is UTF-8.
inline bool isValidUtf8(std::string_view s)
{
    char32_t ignored = 0;
    for (std::size_t at = 0; at < s.size();) {
        const int length = decodeUtf8(s, at, ignored);
        if (length < 0)
            return false;
        at += static_cast<std::size_t>(length);
    }
    return true;
}

// Appends the UTF-8 form of a code point.
void appendUtf8(char32_t codePoint, std::string& out);

} // namespace sorelume
