// SPDX-License-Identifier: LGPL-2.1-or-later
// Dot bytes as 8-dot cells the way Kantenji readers know them: the upper
// row of the cell on top (dots 1 and 4 of an 8-dot display) and the six
// Braille dots below it (2, 3, 7 on the left; 5, 6, 8 on the right). This is
// the layout of Unicode Braille patterns, of liblouis' Kantenji tables and of
// BrlAPI's dot masks, which share one bit order (bit 0 dot 1 ... bit 7 dot 8).
#pragma once

#include <array>
#include <cstdint>

namespace sorelume {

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

// The 8-dot pattern (bit 0 dot 1 ... bit 7 dot 8) of a dot byte, whose
// bits are: 6 dot 1, 5 dot 2, 4 dot 3, 2 dot 4, 1 dot 5, 0 dot 6, 7 and 3
// the upper row (left and right).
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

// What a display shows for a dot byte: its pattern, control values blank.
constexpr std::uint8_t displayPattern(std::uint8_t dots)
{
    return isControlDotByte(dots) ? 0 : eightDotPattern(dots);
}

} // namespace sorelume
