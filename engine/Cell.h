// SPDX-License-Identifier: LGPL-2.1-or-later
// A Braille cell and the cell stream a translation builds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sorelume {

// Cell class letters, read only by the line breaker.
inline constexpr char kTiedNext = 'T';
inline constexpr char kTiedPrevious = 'H';
inline constexpr char kFree = 'N';
inline constexpr char kLeadingBlank = 'B';
inline constexpr char kForcedEnd = 'R';
inline constexpr char kRestart = 'X';

// The dots of a cell: bit 6 dot 1, bit 5 dot 2, bit 4 dot 3, bit 2 dot 4,
// bit 1 dot 5, bit 0 dot 6; bits 7 and 3 are the upper row, used as group
// marks and by the control cells (0x98 line end, 0x8C page end).
inline constexpr std::uint8_t kLineEndDots = 0x98;
inline constexpr std::uint8_t kPageEndDots = 0x8C;

// Line end, page end and the other upper-row marks that stand for no dots:
// every display shows them as blank cells.
inline constexpr std::uint8_t kControlDotBytes[] = {0x88, 0x89, 0x8A, 0x8C, 0x98, 0xC8};

constexpr bool isControlDotByte(std::uint8_t dots)
{
    for (std::uint8_t control : kControlDotBytes)
        if (dots == control)
            return true;
    return false;
}

// The 8-dot pattern of a dot byte in the bit order of Unicode Braille,
// liblouis and BrlAPI (bit 0 dot 1 ... bit 7 dot 8), the way Kantenji
// readers know the cell: the upper row on top (dots 1 and 4), the six
// Braille dots below it (2, 3, 7 on the left; 5, 6, 8 on the right).
constexpr std::uint8_t eightDotPattern(std::uint8_t dots)
{
    // Dot byte bit -> pattern bit, from bit 0 up.
    constexpr std::uint8_t kPatternBit[8] = {0x80, 0x20, 0x10, 0x08, 0x40, 0x04, 0x02, 0x01};
    std::uint8_t pattern = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (dots & (1u << bit))
            pattern = static_cast<std::uint8_t>(pattern | kPatternBit[bit]);
    return pattern;
}

// The 6-dot pattern of a dot byte in the bit order of Unicode Braille, the
// way kana Braille readers know the cell: dot 1 top left (U+2801). The rare
// eight-dot cell of the kana system keeps dot 7 in bit 3 and dot 8 in bit 7.
constexpr std::uint8_t sixDotPattern(std::uint8_t dots)
{
    // Dot byte bit -> pattern bit, from bit 0 up.
    constexpr std::uint8_t kPatternBit[8] = {0x20, 0x10, 0x08, 0x40, 0x04, 0x02, 0x01, 0x80};
    std::uint8_t pattern = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (dots & (1u << bit))
            pattern = static_cast<std::uint8_t>(pattern | kPatternBit[bit]);
    return pattern;
}

// How the dots of a cell are drawn: Kantenji's eight dots, or standard
// 6-dot Braille.
enum class DotLayout { Kantenji, SixDot };

constexpr std::uint8_t unicodePattern(std::uint8_t dots, DotLayout layout)
{
    return layout == DotLayout::SixDot ? sixDotPattern(dots) : eightDotPattern(dots);
}

struct Cell {
    std::uint8_t dots;
    char kind;    // class letter: how the cell ties to its neighbours
    char code[2]; // the character it renders (Shift-JIS) or a mnemonic
    bool operator==(const Cell&) const = default;

    bool codeIs(char a, char b) const { return code[0] == a && code[1] == b; }
    // The line end of a text that was translated to its end.
    bool isLineEnd() const { return codeIs('\x98', '\x9E'); }
    bool isPageEnd() const { return codeIs('\x87', '\x6E'); } // "㌻"
};

// The cells of one translation, in order. Counted in std::size_t: a long
// text makes more cells than an int holds.
class CellStream {
public:
    void reset() { cells_.clear(); }
    void reserve(std::size_t n) { cells_.reserve(n); }
    bool empty() const { return cells_.empty(); }
    std::size_t size() const { return cells_.size(); }

    void append(const char* code, char kind, std::uint8_t dots) { cells_.push_back({dots, kind, {code[0], code[1]}}); }
    // Appends one cell whose code is the two-byte value code.
    void appendCode(std::uint16_t code, char kind, std::uint8_t dots)
    {
        cells_.push_back({dots, kind, {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}});
    }
    void removeLast()
    {
        if (!cells_.empty())
            cells_.pop_back();
    }

    const Cell& operator[](std::size_t i) const { return cells_[i]; }
    const char* codeAt(std::size_t i) const { return (*this)[i].code; }
    std::uint8_t code0(std::size_t i) const { return static_cast<std::uint8_t>((*this)[i].code[0]); }
    std::uint8_t code1(std::size_t i) const { return static_cast<std::uint8_t>((*this)[i].code[1]); }
    bool codeIs(std::size_t i, char a, char b) const { return (*this)[i].codeIs(a, b); }
    char lastClass() const { return cells_.empty() ? 0 : cells_.back().kind; }
    std::uint8_t lastDot() const { return cells_.empty() ? 0 : cells_.back().dots; }
    const Cell* data() const { return cells_.data(); }
    const std::vector<Cell>& cells() const { return cells_; }

private:
    std::vector<Cell> cells_;
};

} // namespace sorelume
