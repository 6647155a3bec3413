// SPDX-License-Identifier: LGPL-2.1-or-later
// Kanji as the one to three cells of their kanji code record, kanji numerals
// as Braille digits, and user-defined characters from KIGOU1 section 4.
#include "engine/Engine.h"

#include <cstdint>
#include <cstdio>

namespace sorelume {

namespace {

constexpr std::uint16_t kComma = 0x8143;  // ，
constexpr std::uint16_t kPeriod = 0x8144; // ．

constexpr int kFirstLevelSlots = 2965;
constexpr int kFirstExtendedSlot = 6356;
constexpr std::uint16_t kFirstExtendedCode = 0xF481;

// The record number of a kanji, 0 when it has none.
int kanjiSlot(const char* character)
{
    const std::uint8_t b0 = byteAt(character, 0);
    const std::uint8_t b1 = byteAt(character, 1);
    if (b0 < 0xEB) {
        const std::uint16_t jis = jisCode(character);
        const int row = (jis >> 8) - 0x20;
        const int column = (jis & 0xFF) - 0x20;
        if (jis >= 0x3021 && jis <= 0x4F53)
            return (row - 16) * 94 + column;
        if (jis >= 0x5021 && jis <= 0x7426)
            return (row - 48) * 94 + column + kFirstLevelSlots;
        return 0;
    }
    int code = b0 * 256 + b1;
    if (b1 > 0xDD)
        --code;
    const int slot = code - kFirstExtendedCode + kFirstExtendedSlot;
    return slot >= 1 && slot <= Dictionary::kKanjiRecords ? slot : 0;
}

} // namespace

const std::uint8_t* Engine::kanjiRecord(const char* character) const
{
    const int slot = kanjiSlot(character);
    return slot ? dictionary_.kanji[slot] : nullptr;
}

void Engine::convertKanji(const Slot& current, const Slot& next, const Slot& nextButOne)
{
    switch (state_.mode) {
    case Mode::Katakana:
        appendKatakanaClose();
        state_.mode = Mode::Kana;
        break;
    case Mode::Foreign:
        appendBlankCell();
        state_.mode = Mode::Kana;
        break;
    case Mode::None:
    case Mode::Numeric:
    case Mode::Symbol:
        state_.mode = Mode::Kana;
        break;
    default:
        break;
    }

    int numeral = kanjiNumeralTest(current);
    if (numeral >= 0) {
        // A "．" or "，" inside a run of numerals does not end it.
        const char* following = (isChar(next, kPeriod) || isChar(next, kComma)) ? nextButOne : next;
        const bool runGoesOn = kanjiNumeralTest(following) >= 0;
        const char cls = runGoesOn ? kTiedNext : kTiedPrevious;
        if (!runGoesOn)
            numeral += 8; // bit 3 marks the end of the run
        if (state_.mode != Mode::KanjiNumeral) {
            cells_.append("*d", kTiedNext, 0x83); // bit 7 opens the run
            state_.mode = Mode::KanjiNumeral;
        }
        cells_.append(current, cls, static_cast<std::uint8_t>(numeral));
        if (!runGoesOn)
            state_.mode = Mode::Kana;
        return;
    }

    const std::uint8_t* record = kanjiRecord(current);
    int length = 0;
    while (record && length < 3 && record[length] != 0)
        ++length;
    switch (length) {
    case 1:
        cells_.append(current, kFree, record[0]);
        break;
    case 2:
        cells_.append(current, kTiedNext, record[0]);
        cells_.append("*t", kTiedPrevious, record[1]);
        break;
    case 3:
        cells_.append(current, kTiedNext, record[0]);
        cells_.append("*m", kTiedPrevious, record[1]);
        cells_.append("*t", kTiedPrevious, record[2]);
        break;
    default:
        // No cells in the table: one blank cell that still carries the
        // character, so the reader sees a gap where it stood.
        cells_.append(current, kFree, 0x00);
        break;
    }
}

void Engine::convertUserDefined(const Slot& current)
{
    if (state_.mode == Mode::Katakana) {
        appendKatakanaClose();
        state_.mode = Mode::Kana;
    }

    const int b0 = byteAt(current, 0);
    int b1 = byteAt(current, 1);
    if (b1 == 0x80)
        b1 = 0x7F;
    int number = (b0 - 0xF4) * 64 + (b1 - 0x40);
    if (number < 0 || number >= Dictionary::kUserDefinedEntries) {
        char text[12];
        std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(number));
        reportConversionError(current, text);
        number = 0;
    }

    const char* entry = dictionary_.section4[number];
    const int value = hexTextValue(entry, 2);
    char cls = kFree;
    std::uint8_t dot = 0;
    classifyTypedCell(value, cls, dot);

    // The code is the entry as the file spells it; a short entry is padded
    // with leading zeros so that the code keeps its two bytes.
    char code[3] = {'0', '0', 0};
    if (entry[0] != 0 && entry[1] != 0) {
        code[0] = entry[0];
        code[1] = entry[1];
    } else if (entry[0] != 0) {
        code[1] = entry[0];
    }
    cells_.append(code, cls, dot);

    if (state_.mode == Mode::None)
        state_.mode = Mode::Kana;
}

} // namespace sorelume
