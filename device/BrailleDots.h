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

// What a display shows for a dot byte: its pattern in the Braille system's
// layout (Kantenji's eight dots, or 6-dot kana Braille with dot 1 on top),
// control values blank.
constexpr std::uint8_t displayPattern(std::uint8_t dots, DotLayout layout = DotLayout::Kantenji)
{
    return isControlDotByte(dots) ? 0 : unicodePattern(dots, layout);
}

} // namespace sorelume
