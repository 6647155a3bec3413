// SPDX-License-Identifier: LGPL-2.1-or-later
// Unicode Braille (U+2800..U+28FF): the one place that writes it, for the
// Braille views, documents, the C interface and the text sent to BrlAPI.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sorelume {

// The three UTF-8 bytes of the Unicode Braille character of an 8-dot
// pattern in Unicode's bit order (bit 0 dot 1 ... bit 7 dot 8; see
// eightDotPattern in engine/Cell.h for a cell's dot byte).
constexpr std::array<char, 3> unicodeBrailleBytes(std::uint8_t pattern)
{
    return {'\xE2', static_cast<char>(0xA0 | (pattern >> 6)), static_cast<char>(0x80 | (pattern & 0x3F))};
}

inline void appendUnicodeBraille(std::uint8_t pattern, std::string& out)
{
    const std::array<char, 3> bytes = unicodeBrailleBytes(pattern);
    out.append(bytes.data(), bytes.size());
}

} // namespace sorelume
