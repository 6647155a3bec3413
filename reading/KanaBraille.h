// SPDX-License-Identifier: LGPL-2.1-or-later
// Braille kana spelling -> standard 6-dot Japanese Braille cells.
//
// The spelling is what a transcriber writes before brailling: katakana (or
// hiragana), a space between words, digits and Latin letters as written,
// punctuation and symbols, and Braille characters (U+2800..U+28FF) taken
// as they are. The writer adds what the Braille needs and the spelling does
// not show: the voiced, semi-voiced and contracted-sound prefix cells, the
// numeric indicator and the connector before a kana that would read as a
// digit, the foreign-letter and capital indicators, the Braille forms of
// punctuation and the blanks that follow them, English and computer
// Braille inside the foreign quotation marks (⠦ .. ⠴ and ⠠⠦ .. ⠠⠴).
//
// Cells use the engine's dot byte (engine/Cell.h). Six-dot cells never set
// bits 7 and 3; the rare eight-dot cell (a Braille character given in the
// spelling, a Cyrillic capital) keeps dot 7 in bit 3 and dot 8 in bit 7.
#pragma once

#include "engine/Cell.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace sorelume::reading {

// The Unicode Braille pattern (bit 0 dot 1 .. bit 7 dot 8) of a kana-system
// dot byte, and back.
constexpr std::uint8_t kanaBraillePattern(std::uint8_t dots) { return sixDotPattern(dots); }

constexpr std::uint8_t kanaDotsOfPattern(std::uint8_t pattern)
{
    std::uint8_t dots = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (kanaBraillePattern(static_cast<std::uint8_t>(1u << bit)) & pattern)
            dots = static_cast<std::uint8_t>(dots | (1u << bit));
    return dots;
}

// A character of the spelling that has no Braille form here: it is written
// as the full cell (dots 1-2-3-4-5-6) and reported.
struct UnwrittenCharacter {
    int source;          // index of the character in the spelling
    char32_t character;
};

struct KanaBraille {
    std::vector<Cell> cells;
    // For each cell, the index (in code points) of the spelling character
    // it comes from.
    std::vector<int> sources;
    std::vector<UnwrittenCharacter> unwritten;

    void clear()
    {
        cells.clear();
        sources.clear();
        unwritten.clear();
    }
};

class KanaBrailleWriter {
public:
    // Appends the cells of spelling (UTF-8; a byte that is no UTF-8 counts
    // as one character and is written as unknown) to out. The cells of a word are tied
    // together (class letters 'T' .. 'H') so that lines break between words;
    // no line end is added. Digits carry the code of the full-width digit,
    // so that a line break inside a number repeats the numeric indicator.
    void write(std::string_view spelling, KanaBraille& out) const;
};

} // namespace sorelume::reading
