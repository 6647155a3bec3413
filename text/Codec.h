// SPDX-License-Identifier: LGPL-2.1-or-later
// UTF-8 <-> code page 932 (Shift-JIS) at the edges of the program. The
// engine itself only ever sees Shift-JIS bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sorelume {

// Stands in for a character that code page 932 cannot hold: "〓", the
// printer's mark for a missing glyph.
inline constexpr char kSubstituteSjis[] = "\x81\xac";

class Codec {
public:
    // When the converters are opened: at once (a missing CP932 converter is
    // then an error right away), or at the first conversion, for a codec
    // that is seldom used (each converter takes some 32 KB).
    enum class Open { Now, OnFirstUse };

    explicit Codec(Open open = Open::Now);
    ~Codec();
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;

    // Converts UTF-8 to Shift-JIS. Each character that code page 932 cannot
    // hold becomes "〓" and its code point is added to unconvertible when
    // given; so does each maximal sequence of bytes that is not UTF-8 (a
    // stray byte, an overlong form, a surrogate, a value past U+10FFFF, a
    // cut character), added as an entry that isInvalidUtf8 tells apart.
    // The rest of the text converts.
    void toSjis(std::string_view utf8, std::string& out, std::vector<char32_t>* unconvertible = nullptr);
    std::string toSjis(std::string_view utf8, std::vector<char32_t>* unconvertible = nullptr);

    // Converts Shift-JIS to UTF-8; a byte sequence without a Unicode form
    // becomes U+FFFD.
    void toUtf8(std::string_view sjis, std::string& out);
    std::string toUtf8(std::string_view sjis);

private:
    void open();

    void* toSjis_ = nullptr;
    void* toUtf8_ = nullptr;
};

// The first n characters of a UTF-8 text (the input box holds 120).
std::string_view firstCharacters(std::string_view utf8, int n);

// "U+30FB" style name of a code point, for messages.
std::string codePointName(char32_t codePoint);

// Entries of unconvertible that stand for bytes which are not UTF-8 carry
// this bit, which no code point has, with the count of bytes (1 to 3) and
// the bytes themselves below it.
inline constexpr char32_t kInvalidUtf8Flag = 0x80000000;
bool isInvalidUtf8(char32_t entry);

// What is wrong with an entry of unconvertible, for messages:
// "U+1F600 has no code page 932 form", "the bytes ED A0 are not valid UTF-8".
std::string describeUnconvertible(char32_t entry);

// The text without a UTF-8 byte order mark at its start.
std::string_view withoutByteOrderMark(std::string_view utf8);

} // namespace sorelume
