// SPDX-License-Identifier: LGPL-2.1-or-later
// Reading the SKK dictionaries the generators of the reading tables are
// made from.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sorelume::datagen {

// The iteration mark, which SKK candidates write after a kanji (人々).
inline constexpr long kIterationMark = 0x3005; // 々

// Whether a code point is a kanji: the unified ideographs and their
// extensions and compatibility forms, not the iteration mark.
inline bool isKanji(long c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

// Reads the SKK dictionary at path: EUC-JIS-2004 text, each entry a line
// "よみ /候補/候補;注釈/", lines starting with ';' comments. onEntry gets
// every entry whose reading is hiragana (and ー) only, in katakana, with
// its candidates in the dictionary's order, annotations cut off; entries
// with okurigana (the reading ends in a letter), prefixes and suffixes (>)
// and lines that do not convert are left out. Returns the number of lines
// read. A file that cannot be read stops the build, naming package, the
// Debian package that brings it.
std::size_t readSkkDictionary(
    const std::string& path, std::string_view package,
    const std::function<void(std::string_view reading, const std::vector<std::string_view>& candidates)>& onEntry);

} // namespace sorelume::datagen
