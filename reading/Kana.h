// SPDX-License-Identifier: LGPL-2.1-or-later
// Small facts about characters that the spelling rules need: UTF-8
// stepping, kana rows and vowels, morae, character classes.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace sorelume::reading {

inline constexpr char32_t kInvalid = 0xFFFFFFFF;

// A text compared with a string literal, the commonest test of the
// spelling rules (a part of speech, a particle): the literal's length is
// known here, so the compiler compares its few bytes in place of a call.
// For literals only: the array's last character is taken for its NUL.
template <std::size_t N>
[[gnu::always_inline]] inline bool operator==(std::string_view text, const char (&literal)[N]) {
    return text.size() == N - 1 && std::memcmp(text.data(), literal, N - 1) == 0;
}

// Decodes the character at s[i]; sets length to its bytes (1 for a byte
// that starts no valid UTF-8 sequence, which gives kInvalid).
[[gnu::always_inline]] inline char32_t decodeUtf8(std::string_view s, std::size_t i, std::size_t& length) {
    auto b0 = static_cast<unsigned char>(s[i]);
    length = 1;
    if (b0 < 0x80) return b0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        // Three bytes, as kana and kanji are: the commonest case, worked
        // out without a loop.
        if (s.size() - i < 3) return kInvalid;
        auto b1 = static_cast<unsigned char>(s[i + 1]), b2 = static_cast<unsigned char>(s[i + 2]);
        if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return kInvalid;
        char32_t c = (static_cast<char32_t>(b0 & 0x0F) << 12) | (static_cast<char32_t>(b1 & 0x3F) << 6) | (b2 & 0x3F);
        if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return kInvalid;
        length = 3;
        return c;
    }
    std::size_t n;
    char32_t c;
    char32_t minimum;
    if (b0 >= 0xC2 && b0 <= 0xDF) { n = 2; c = b0 & 0x1F; minimum = 0x80; }
    else if (b0 >= 0xF0 && b0 <= 0xF4) { n = 4; c = b0 & 0x07; minimum = 0x10000; }
    else return kInvalid;
    if (i + n > s.size()) return kInvalid;
    for (std::size_t k = 1; k < n; ++k) {
        auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return kInvalid;
        c = (c << 6) | (b & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kInvalid;
    length = n;
    return c;
}

// Where the character that ends at byte `end` of s starts, not before
// `floor` (end > floor).
inline std::size_t characterStartBefore(std::string_view s, std::size_t end, std::size_t floor = 0) {
    std::size_t at = end;
    do --at;
    while (at > floor && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80);
    return at;
}

// Inline: the spelling appends every character it writes through here.
// Each length is appended as a constant, so the copy needs no call.
inline void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        const char bytes[2] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        out.append(bytes, 2);
    } else if (c < 0x10000) {
        const char bytes[3] = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                               static_cast<char>(0x80 | (c & 0x3F))};
        out.append(bytes, 3);
    } else {
        const char bytes[4] = {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                               static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        out.append(bytes, 4);
    }
}

inline bool isHiragana(char32_t c) { return c >= 0x3041 && c <= 0x3096; }
inline bool isKatakana(char32_t c) { return (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC; }
inline bool isKanji(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x3FFFF) || c == 0x3005 /* 々 */ || c == 0x3006 /* 〆 */;
}
inline bool isAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }
inline bool isAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isBraillePattern(char32_t c) { return c >= 0x2800 && c <= 0x28FF; }

// Hiragana to katakana; other characters unchanged.
inline char32_t toKatakana(char32_t c) { return isHiragana(c) || c == 0x309D || c == 0x309E ? c + 0x60 : c; }

// The vowel a katakana syllable ends in: 'a' 'i' 'u' 'e' 'o', 'n' for ン,
// 0 for anything else (ッ, ー, not kana).
char vowelOf(char32_t katakana);

// True for the small kana that join the syllable before (ャ ュ ョ ァ ィ ゥ ェ ォ ヮ).
bool isSmallJoining(char32_t katakana);

// Morae of a katakana text (small joining kana count with the one before).
int moraeOf(std::string_view katakana);

// True when every character of s is kanji.
bool isAllKanji(std::string_view s);
// Characters of s.
std::size_t characterCount(std::string_view s);

} // namespace sorelume::reading
