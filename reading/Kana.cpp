// SPDX-License-Identifier: LGPL-2.1-or-later
#include "reading/Kana.h"

namespace sorelume::reading {

namespace {

// The katakana block in rows of kana sharing a vowel.
struct VowelRow {
    char32_t from, to;
    char vowel;
};
constexpr VowelRow kVowelRows[] = {
    {0x30A1, 0x30A2, 'a'}, {0x30A3, 0x30A4, 'i'}, {0x30A5, 0x30A6, 'u'}, {0x30A7, 0x30A8, 'e'}, {0x30A9, 0x30AA, 'o'},
    {0x30AB, 0x30AC, 'a'}, {0x30AD, 0x30AE, 'i'}, {0x30AF, 0x30B0, 'u'}, {0x30B1, 0x30B2, 'e'}, {0x30B3, 0x30B4, 'o'},
    {0x30B5, 0x30B6, 'a'}, {0x30B7, 0x30B8, 'i'}, {0x30B9, 0x30BA, 'u'}, {0x30BB, 0x30BC, 'e'}, {0x30BD, 0x30BE, 'o'},
    {0x30BF, 0x30C0, 'a'}, {0x30C1, 0x30C2, 'i'}, {0x30C3, 0x30C3, 0},   {0x30C4, 0x30C5, 'u'}, {0x30C6, 0x30C7, 'e'},
    {0x30C8, 0x30C9, 'o'}, {0x30CA, 0x30CA, 'a'}, {0x30CB, 0x30CB, 'i'}, {0x30CC, 0x30CC, 'u'}, {0x30CD, 0x30CD, 'e'},
    {0x30CE, 0x30CE, 'o'}, {0x30CF, 0x30D1, 'a'}, {0x30D2, 0x30D4, 'i'}, {0x30D5, 0x30D7, 'u'}, {0x30D8, 0x30DA, 'e'},
    {0x30DB, 0x30DD, 'o'}, {0x30DE, 0x30DE, 'a'}, {0x30DF, 0x30DF, 'i'}, {0x30E0, 0x30E0, 'u'}, {0x30E1, 0x30E1, 'e'},
    {0x30E2, 0x30E2, 'o'}, {0x30E3, 0x30E4, 'a'}, {0x30E5, 0x30E6, 'u'}, {0x30E7, 0x30E8, 'o'}, {0x30E9, 0x30E9, 'a'},
    {0x30EA, 0x30EA, 'i'}, {0x30EB, 0x30EB, 'u'}, {0x30EC, 0x30EC, 'e'}, {0x30ED, 0x30ED, 'o'}, {0x30EE, 0x30EF, 'a'},
    {0x30F0, 0x30F0, 'i'}, {0x30F1, 0x30F1, 'e'}, {0x30F2, 0x30F2, 'o'}, {0x30F4, 0x30F4, 'u'}, {0x30F5, 0x30F5, 'a'},
    {0x30F6, 0x30F6, 'e'}, {0x30F7, 0x30F7, 'a'}, {0x30F8, 0x30F8, 'i'}, {0x30F9, 0x30F9, 'e'}, {0x30FA, 0x30FA, 'o'},
};

constexpr char32_t kFirstVowelKana = 0x30A1, kLastVowelKana = 0x30FA;

// The vowel of every kana of the block, looked up: the spelling asks for
// it of every kana it writes.
struct Vowels {
    char of[kLastVowelKana - kFirstVowelKana + 1];
    constexpr Vowels() : of() {
        for (const VowelRow& row : kVowelRows)
            for (char32_t c = row.from; c <= row.to; ++c) of[c - kFirstVowelKana] = row.vowel;
    }
};
constexpr Vowels kVowels;

} // namespace

char vowelOf(char32_t c) {
    if (c == 0x30F3) return 'n';
    if (c < kFirstVowelKana || c > kLastVowelKana) return 0;
    return kVowels.of[c - kFirstVowelKana];
}

bool isSmallJoining(char32_t c) {
    switch (c) {
    case 0x30E3: case 0x30E5: case 0x30E7: // ャ ュ ョ
    case 0x30A1: case 0x30A3: case 0x30A5: case 0x30A7: case 0x30A9: // ァ ィ ゥ ェ ォ
    case 0x30EE: // ヮ
        return true;
    default:
        return false;
    }
}

int moraeOf(std::string_view s) {
    int morae = 0;
    for (std::size_t i = 0, n = 0; i < s.size(); i += n) {
        char32_t c = decodeUtf8(s, i, n);
        if (!isSmallJoining(c)) ++morae;
    }
    return morae;
}

bool isAllKanji(std::string_view s) {
    if (s.empty()) return false;
    for (std::size_t i = 0, n = 0; i < s.size(); i += n)
        if (!isKanji(decodeUtf8(s, i, n))) return false;
    return true;
}

std::size_t characterCount(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t i = 0, n = 0; i < s.size(); i += n) {
        decodeUtf8(s, i, n);
        ++count;
    }
    return count;
}

} // namespace sorelume::reading
