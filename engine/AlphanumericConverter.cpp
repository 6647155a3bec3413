// SPDX-License-Identifier: LGPL-2.1-or-later
// Full-width digits, Latin and Greek letters, and the dot lookup that gives
// the cell of a digit, letter or kana from KIGOU1 sections 1 and 2.
#include "engine/Engine.h"

#include <cstdint>

namespace sorelume {

namespace {

constexpr std::uint16_t kFullWidthComma = 0x8143; // ，
constexpr std::uint16_t kFullWidthPeriod = 0x8144; // ．

// Code ranges as the converter tests them (bounds exclusive where written
// with "<" and ">").
bool isDigitCode(std::uint16_t c) { return c > 0x824E && c < 0x825F; }
bool isCapitalCode(std::uint16_t c) { return c > 0x825F && c < 0x8280; }
bool isLatinCode(std::uint16_t c) { return c > 0x825F && c < 0x829E; }
bool isGreekCapitalCode(std::uint16_t c) { return c > 0x839E && c < 0x83BE; }
bool isGreekSmallCode(std::uint16_t c) { return c >= 0x83BE && c < 0x83D7; }

} // namespace

int Engine::greekDotLookup(std::uint16_t k) const
{
    if (k <= 0x83DD) {
        // Greek: a capital and its small letter share one record.
        const int record = k <= 0x83BD ? k - 0x839E : k - 0x83BE;
        if (record < 1 || record > Dictionary::kSection2Entries)
            return kNoDotEntry; // 0x839E and 0x83BE are no characters
        return hexTextValue(dictionary_.section2[record], 2);
    }
    return kNoDotEntry;
}

void Engine::convertAlphanumeric(const Slot& current, const Slot& next)
{
    const std::uint16_t c = charCode(current);
    const std::uint16_t e = charCode(next);

    if (state_.mode == Mode::Katakana) {
        appendKatakanaClose();
        state_.mode = Mode::Kana;
    }

    if (c < 0x825F) {
        if (state_.mode != Mode::Numeric) {
            appendNumericIndicator();
            state_.mode = Mode::Numeric;
        }
    } else {
        // Inside a quotation or a passage the foreign-letter indicator is
        // not repeated.
        if (state_.mode != Mode::Foreign && !state_.quotation && !state_.passage) {
            cells_.append("*g", kTiedNext, 0x03);
            state_.mode = Mode::Foreign;
            state_.capitals = false;
        }
        if (c < 0x8280 && !state_.capitals) {
            state_.capitals = true;
            if (isEmpty(next)) {
                cells_.append("*l", kTiedNext, 0x01);
            } else if (e > 0x825F && e < 0x8280) {
                cells_.append("*l", kTiedNext, 0x01);
                cells_.append("*l", kTiedNext, 0x01);
            } else {
                cells_.append("*l", kTiedNext, 0x01);
                state_.capitals = false;
            }
        }
        if (isGreekCapitalCode(c))
            cells_.append("*l", kTiedNext, 0x05);
        else if (isGreekSmallCode(c))
            cells_.append("*s", kTiedNext, 0x04);
    }

    // Capitals are looked up as their small letters.
    Slot key = current;
    if (isCapitalCode(c))
        key.setBytes(key[0], static_cast<char>(byteAt(key, 1) + 0x21));
    const auto dot = static_cast<std::uint8_t>(dotLookup(key) & 0xFF);

    char cls = kTiedPrevious;
    if (isDigitCode(c)) {
        if (isDigitCode(e) || isChar(next, kFullWidthComma) || isChar(next, kFullWidthPeriod))
            cls = kTiedNext;
        state_.mode = Mode::Numeric;
    } else if (isLatinCode(c)) {
        if (isLatinCode(e) || next[0] == '@')
            cls = kTiedNext;
    }
    cells_.append(current, cls, dot);
}

} // namespace sorelume
