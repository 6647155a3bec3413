// SPDX-License-Identifier: LGPL-2.1-or-later
// Dot bytes as 8-dot cells the way Kantenji readers know them: the upper
// row of the cell on top (dots 1 and 4 of an 8-dot display) and the six
// Braille dots below it (2, 3, 7 on the left; 5, 6, 8 on the right). This is
// the layout of Unicode Braille patterns, of liblouis' Kantenji tables and of
// BrlAPI's dot masks, which share one bit order (bit 0 dot 1 ... bit 7 dot 8).
#pragma once

#include "engine/Cell.h"

#include <cstdint>

namespace sorelume {

// What a display shows for a dot byte: its pattern, control values blank.
constexpr std::uint8_t displayPattern(std::uint8_t dots)
{
    return isControlDotByte(dots) ? 0 : eightDotPattern(dots);
}

} // namespace sorelume
