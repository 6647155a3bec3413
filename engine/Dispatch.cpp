// SPDX-License-Identifier: LGPL-2.1-or-later
// Character dispatch: direct cell entry, the "@" commands, half-width
// normalisation and the routing of every other character to its converter.
#include "engine/Engine.h"
#include "engine/Routes.h"

#include <cstdio>

namespace sorelume {

namespace {

// Full-width forms of the printable ASCII bytes 0x20..0x7E under the code
// page 932 pairing (with '"' as "”", '\'' as "’", '\\' as "￥", '~' as "￣").
constexpr std::uint16_t kFullWidthAscii[95] = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196, 0x817B,
    0x8143, 0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262,
    0x8263, 0x8264, 0x8265, 0x8266, 0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D,
    0x818F, 0x816E, 0x814F, 0x8151, 0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293,
    0x8294, 0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8150,
};

// Full-width forms of the half-width katakana and marks 0xA1..0xDF.
constexpr std::uint16_t kFullWidthKana[63] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383,
    0x8385, 0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E,
    0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360, 0x8363, 0x8365, 0x8367,
    0x8369, 0x836A, 0x836B, 0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E,
    0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389, 0x838A, 0x838B, 0x838C, 0x838D, 0x838F,
    0x8393, 0x814A, 0x814B,
};

constexpr std::uint8_t kHalfWidthVoicedMark = 0xDE;
constexpr std::uint8_t kHalfWidthSemiVoicedMark = 0xDF;
constexpr std::uint16_t kKatakanaU = 0x8345;  // ウ
constexpr std::uint16_t kKatakanaVu = 0x8394; // ヴ

bool isSingleByte(const char* s) { return s[0] != 0 && !isLeadByte(byteAt(s, 0)); }

bool isHexDigitByte(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The full-width form of a single byte, or 0 when it has none (control
// characters and DEL).
std::uint16_t fullWidthForm(std::uint8_t b)
{
    if (b >= 0x20 && b <= 0x7E)
        return kFullWidthAscii[b - 0x20];
    if (b >= 0xA1 && b <= 0xDF)
        return kFullWidthKana[b - 0xA1];
    return 0;
}

// Turns a single-byte slot into its full-width form. A byte without one
// keeps its slot as it is, so the characters after it are still read (an
// emptied slot would end the conversion there).
void widen(Slot& slot)
{
    if (std::uint16_t code = fullWidthForm(byteAt(slot, 0)))
        slot.setCode(code);
}

// The kana (and kana iteration marks) that take a voiced mark; the voiced
// form's code is one higher, and for ウ it is ヴ.
constexpr std::uint16_t kVoiceable[] = {
    0x82A9, 0x82AB, 0x82AD, 0x82AF, 0x82B1, 0x82B3, 0x82B5, 0x82B7, 0x82B9, 0x82BB, // かきくけこさしすせそ
    0x82BD, 0x82BF, 0x82C2, 0x82C4, 0x82C6, 0x82CD, 0x82D0, 0x82D3, 0x82D6, 0x82D9, // たちつてとはひふへほ
    0x834A, 0x834C, 0x834E, 0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, // カキクケコサシスセソ
    0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, // タチツテトハヒフヘホ
    kKatakanaU, 0x8152, 0x8154,                                                     // ウ ヽ ゝ
};
// The kana that take a semi-voiced mark; its code is two higher.
constexpr std::uint16_t kSemiVoiceable[] = {
    0x82CD, 0x82D0, 0x82D3, 0x82D6, 0x82D9, // はひふへほ
    0x836E, 0x8371, 0x8374, 0x8377, 0x837A, // ハヒフヘホ
};

template <std::size_t N>
bool isOneOf(const char* slot, const std::uint16_t (&codes)[N])
{
    for (std::uint16_t code : codes)
        if (isChar(slot, code))
            return true;
    return false;
}

bool isHalfWidthMark(const char* slot, std::uint8_t mark) { return byteAt(slot, 0) == mark && slot[1] == 0; }

// Joins a half-width voiced mark to the kana in slot; false (slot kept)
// when the character cannot take it, so that the mark stays a character
// of its own rather than turning, say, a form feed into a carriage return.
bool joinVoicedMark(Slot& slot)
{
    if (!isOneOf(slot, kVoiceable))
        return false;
    slot.setCode(isChar(slot, kKatakanaU) ? kKatakanaVu : static_cast<std::uint16_t>(charCode(slot) + 1));
    return true;
}

bool joinSemiVoicedMark(Slot& slot)
{
    if (!isOneOf(slot, kSemiVoiceable))
        return false;
    slot.setCode(static_cast<std::uint16_t>(charCode(slot) + 2));
    return true;
}

struct AtCommand {
    char letter;
    std::uint8_t first;
    std::uint8_t second; // 0 for a one-cell command
    char firstClass;
};

constexpr AtCommand kAtCommands[] = {
    {'#', 0x80, 0, kFree},           {'\'', 0x10, 0, kTiedNext},      {'+', 0x10, 0x21, kTiedNext},
    {'-', 0x10, 0x12, kTiedNext},    {':', 0x02, 0x20, kTiedNext},    {'@', 0x17, 0x17, kTiedNext},
    {'a', 0x17, 0x04, kTiedNext},    {'b', 0x17, 0x02, kTiedNext},    {'c', 0x17, 0x01, kTiedNext},
    {'k', 0x17, 0x06, kTiedNext},    {'l', 0x17, 0x05, kTiedNext},    {'m', 0x17, 0x03, kTiedNext},
    {'n', 0x17, 0x07, kTiedNext},    {'r', 0x17, 0x10, kTiedNext},    {'w', 0x17, 0x16, kTiedNext},
    {'x', 0x17, 0x14, kTiedNext},    {'y', 0x17, 0x11, kTiedNext},    {'z', 0x17, 0x15, kTiedNext},
    {'~', 0x04, 0x44, kTiedNext},
};

struct SmallKanaAfterV {
    std::uint16_t kana;
    std::uint8_t first;
    std::uint8_t second;
};

constexpr SmallKanaAfterV kSmallKanaAfterV[] = {
    {0x829F, 0x23, 0x51}, // ぁ
    {0x82A1, 0x23, 0x71}, // ぃ
    {0x82A5, 0x23, 0x75}, // ぇ
    {0x82A7, 0x23, 0x35}, // ぉ
    {0x82E1, 0x07, 0x14}, // ゃ
    {0x82E3, 0x07, 0x15}, // ゅ
    {0x82E5, 0x07, 0x16}, // ょ
};


} // namespace

void Engine::dispatch(Slot& current, Slot& next, const Slot& nextButOne)
{
    if (isHexDigitByte(current[0]) && current[1] == 0)
        directCellEntry(current, next, nextButOne);
    else if (current[0] == '@' && current[1] == 0 && !isEmpty(next))
        atCommand(current, next, nextButOne);
    else
        classify(current, next, nextButOne);
}

void Engine::directCellEntry(const Slot& current, Slot& next, const Slot& nextButOne)
{
    if (state_.mode == Mode::Katakana) {
        appendKatakanaClose();
        state_.mode = Mode::Kana;
    }
    if (!isHexDigitByte(next[0]))
        return; // a lone hex digit makes no cell
    const int value = 16 * hexDigitValue(current[0]) + hexDigitValue(next[0]);
    const char code[2] = {current[0], next[0]};
    char cls = kFree;
    std::uint8_t dot = 0;
    classifyTypedCell(value, cls, dot);
    cells_.append(code, cls, dot);
    state_.lookahead = 1;
    next = nextButOne;
}

void Engine::classifyTypedCell(int value, char& cls, std::uint8_t& dot)
{
    if (isControlDotByte(value)) {
        // Never written as such: the line and page controls are the engine's.
        state_.typedPairOpen = false;
        cls = kFree;
        dot = 0;
        return;
    }
    dot = static_cast<std::uint8_t>(value);
    const bool groupStart = (value & 0x80) != 0; // upper left: a group begins
    const bool groupEnd = (value & 0x08) != 0;   // upper right: a group ends
    if (groupStart && !groupEnd) {
        cls = kTiedNext;
        state_.typedPairOpen = true;
    } else if (groupStart) {
        cls = kFree;
        state_.typedPairOpen = false;
    } else if (groupEnd) {
        cls = kTiedPrevious;
        state_.typedPairOpen = false;
    } else if (state_.typedPairOpen) {
        cls = kTiedPrevious; // the plain cell that closes a pair
        state_.typedPairOpen = false;
    } else {
        cls = kFree;
        state_.typedPairOpen = false;
    }
}

void Engine::atCommand(Slot& current, Slot& next, const Slot& nextButOne)
{
    const char command = next[1] == 0 ? next[0] : 0;
    if (command == '/') {
        state_.katakanaHeld = true;
        cells_.append("@/", kFree, 0);
        state_.lookahead = 1;
        next = nextButOne;
        return;
    }
    if (state_.mode == Mode::Katakana) {
        appendKatakanaClose();
        state_.mode = Mode::None;
    }
    if (command >= '0' && command <= '9') {
        // A lowered digit: the digit's cell moved one row down.
        if (state_.mode != Mode::Numeric) {
            appendNumericIndicator();
            state_.mode = Mode::Numeric;
        }
        Slot digit;
        digit.setCode(static_cast<std::uint16_t>(0x824F + (command - '0')));
        const auto dot = static_cast<std::uint8_t>((dotLookup(digit) & 0xFF) >> 1);
        const char code[2] = {'@', command};
        cells_.append(code, nextButOne[0] == '@' ? kTiedNext : kTiedPrevious, dot);
        state_.lookahead = 1;
        next = nextButOne;
        return;
    }
    for (const AtCommand& c : kAtCommands) {
        if (c.letter != command)
            continue;
        const char code[2] = {'@', command};
        if (c.second == 0) {
            cells_.append(code, c.firstClass, c.first);
        } else {
            cells_.append(code, kTiedNext, c.first);
            cells_.append("*t", kTiedPrevious, c.second);
        }
        if (command == ':')
            state_.mode = Mode::None;
        state_.lookahead = 1;
        next = nextButOne;
        return;
    }
    // No command: the "@" is an ordinary character.
    classify(current, next, nextButOne);
}

void Engine::normaliseHalfWidth(Slot& current, Slot& next, const Slot& nextButOne)
{
    if (next[0] == '*' || next[0] == '\\')
        return;
    if (current[0] == '@' || next[0] == '@' || nextButOne[0] == '@')
        return;
    if (isSingleByte(current) && current[0] != ' ')
        widen(current); // "`" becomes "｀" through the table
    if (isHalfWidthMark(next, kHalfWidthVoicedMark) && joinVoicedMark(current)) {
        ++state_.lookahead;
        next = nextButOne;
    }
    if (isHalfWidthMark(next, kHalfWidthSemiVoicedMark) && joinSemiVoicedMark(current)) {
        ++state_.lookahead;
        next = nextButOne;
    }
    if (isSingleByte(next) && next[0] != ' ' && next[0] != '\r' && next[0] != '\f') {
        if (isHexDigitByte(next[0]))
            return; // left half-width for direct cell entry
        widen(next);
    }
    if (isHalfWidthMark(nextButOne, kHalfWidthVoicedMark) && joinVoicedMark(next))
        ++state_.lookahead;
    else if (isHalfWidthMark(nextButOne, kHalfWidthSemiVoicedMark) && joinSemiVoicedMark(next))
        ++state_.lookahead;
}

void Engine::convertUnconvertible(const Slot& current)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", charCode(current));
    reportConversionError(current, hex);
    cells_.append(current, kFree, 0);
}

void Engine::appendWithoutDots(const Slot& current) { cells_.append(current, kFree, 0); }

void Engine::convertFullWidthV(const Slot& current, Slot& next, const Slot& nextButOne)
{
    for (const SmallKanaAfterV& v : kSmallKanaAfterV) {
        if (!isChar(next, v.kana))
            continue;
        cells_.append(current, kTiedNext, v.first);
        cells_.append(next, kTiedPrevious, v.second);
        state_.lookahead = 1;
        next = nextButOne;
        return;
    }
    convertAlphanumeric(current, next);
}

void Engine::classify(Slot& current, Slot& next, const Slot& nextButOne)
{
    if (isSingleByte(current) || isSingleByte(next))
        normaliseHalfWidth(current, next, nextButOne);

    // Extended codes are moved onto the table positions that follow the
    // second kanji level. Four of them (F05F, F15F, F25F, F35F) land on a
    // second byte of zero, which no table position has: they are the
    // user-defined characters 0, 64, 128 and 192.
    const std::uint8_t first = byteAt(current, 0);
    bool userDefined = false;
    if (first >= 0xEB && first <= 0xF3 && current[1] != 0) {
        const unsigned shift = first < 0xEF ? 0x8E2 : 0x4A1;
        const auto moved = static_cast<std::uint16_t>(charCode(current) + shift);
        current.setCode(moved);
        userDefined = (moved & 0xFF) == 0;
    }

    if (userDefined)
        convertUserDefined(current);
    else if (!route(current, next, nextButOne))
        return;

    if (isEmpty(next))
        next.setByte('\n');
}

} // namespace sorelume
