// SPDX-License-Identifier: LGPL-2.1-or-later
// Symbols and punctuation: a few built-in cells, every other symbol from its
// symbol word in KIGOU2.DIC, with the blanks, katakana closing and modes
// around them. Also the kanji numeral test and the trailing blank removal.
#include "engine/Engine.h"

#include <cstdint>
#include <cstring>

namespace sorelume {

namespace {

// Characters, Shift-JIS.
constexpr std::uint16_t kIdeographicSpace = 0x8140; // 　
constexpr std::uint16_t kIdeographicComma = 0x8141; // 、
constexpr std::uint16_t kIdeographicStop = 0x8142; // 。
constexpr std::uint16_t kComma = 0x8143;           // ，
constexpr std::uint16_t kPeriod = 0x8144;          // ．
constexpr std::uint16_t kMiddleDot = 0x8145;       // ・
constexpr std::uint16_t kColon = 0x8146;           // ：
constexpr std::uint16_t kSemicolon = 0x8147;       // ；
constexpr std::uint16_t kQuestion = 0x8148;        // ？
constexpr std::uint16_t kAcute = 0x814C;           // ´
constexpr std::uint16_t kGrave = 0x814D;           // ｀
constexpr std::uint16_t kLongVowel = 0x815B;       // ー
constexpr std::uint16_t kEllipsis = 0x8163;        // …
constexpr std::uint16_t kTwoDots = 0x8164;         // ‥
constexpr std::uint16_t kRightSingleQuote = 0x8166; // ’
constexpr std::uint16_t kLeftDoubleQuote = 0x8167; // “
constexpr std::uint16_t kRightDoubleQuote = 0x8168; // ”
constexpr std::uint16_t kOpenParen = 0x8169;       // （
constexpr std::uint16_t kCloseParen = 0x816A;      // ）
constexpr std::uint16_t kOpenCorner = 0x8175;      // 「
constexpr std::uint16_t kCloseCorner = 0x8176;     // 」
constexpr std::uint16_t kPlus = 0x817B;            // ＋
constexpr std::uint16_t kMinus = 0x817C;           // －
constexpr std::uint16_t kPlusMinus = 0x817D;       // ±
constexpr std::uint16_t kPercent = 0x8193;         // ％
constexpr std::uint16_t kAmpersand = 0x8195;       // ＆
constexpr std::uint16_t kRightArrow = 0x81A8;      // →
constexpr std::uint16_t kLeftArrow = 0x81A9;       // ←
constexpr std::uint16_t kPerMille = 0x81F1;        // ‰
constexpr std::uint16_t kClosingDoublePrime = 0x8781; // 〟

// A kanji numeral's Shift-JIS code with the dot byte of its digit cell; the dots are the ones
// BrailleFile.cpp uses for the digits 0 to 9 (0x26 for 0, 0x40 for 1, and so on).
struct KanjiNumeral {
    std::uint16_t code;
    std::uint8_t dot;
};
constexpr KanjiNumeral kKanjiNumerals[] = {
    {0x815A, 0x26}, // 〇
    {0x88EA, 0x40}, // 一
    {0x93F1, 0x60}, // 二
    {0x8E4F, 0x44}, // 三
    {0x8E6C, 0x46}, // 四
    {0x8CDC, 0x42}, // 五
    {0x985A, 0x64}, // 六
    {0x8EB5, 0x66}, // 七
    {0x94AA, 0x62}, // 八
    {0x8BE3, 0x24}, // 九
};

// Both ends are inclusive: inRange(468, 459, 468) is true.
bool inRange(unsigned v, unsigned low, unsigned high) { return v >= low && v <= high; }

// The opening marks ‘ “ （ 〔 ［ ｛ 〈 《 「 『 【 have odd JIS indices in
// this range, the closing marks that follow them even ones.
bool isOpeningMark(unsigned index) { return index % 2 == 1 && inRange(index, 293, 313); }
// Example: index 301 opens and 302 closes; an index outside the range is neither, whatever its
// parity.
bool isClosingMark(unsigned index) { return index % 2 == 0 && inRange(index, 296, 314); }

// Only the first byte is tested, since a half-width digit is a single byte.
bool isHalfWidthDigit(const char* s) { return s[0] >= '0' && s[0] <= '9'; }

// The symbol word of a character, from its JIS index: row 13 (and the
// characters that share its lines) in list 2, rows 1 and 2 in list 1.
const char* symbolWord(const Dictionary& dictionary, unsigned index)
{
    if (index == 431)
        index = 1438; // Å
    else if (index == 432)
        index = 1439; // ‰
    if (index > 1380) {
        const int line = static_cast<int>(index) - 1383;
        return line >= 1 && line <= Dictionary::kList2Words ? dictionary.list2[line] : "";
    }
    int line = static_cast<int>(index) - 255;
    if (line == 0)
        line = 1;
    return line >= 1 && line <= Dictionary::kList1Words ? dictionary.list1[line] : "";
}

// A two-character unit of a symbol word; a word of odd length ends with a
// unit of one character.
struct Unit {
    // Zero-terminated, so hexTextValue can read the unit as text.
    char text[3];
    // A one-character unit has '\0' as its second byte, so it never equals a two-letter code.
    bool is(const char* two) const { return text[0] == two[0] && text[1] == two[1]; }
};

Unit unitAt(const char* word, std::size_t i)
{
    // The second byte is read only when the first is not the terminator, so a unit at the end
    // never reads past the word.
    Unit unit{{word[i], word[i] ? word[i + 1] : '\0', '\0'}};
    return unit;
}

} // namespace

// Returns the dot byte of 〇 to 九, or −1. Every call rewrites state_.numeralKind, so a lookahead
// call also replaces any earlier pause test.
int Engine::kanjiNumeralTest(const char* character)
{
    for (const KanjiNumeral& numeral : kKanjiNumerals) {
        if (isChar(character, numeral.code)) {
            state_.numeralKind = NumeralKind::KanjiNumeral;
            return numeral.dot;
        }
    }
    // "@", or lead byte 0x82 with a second byte under 0x5F (the block holding the full-width
    // digits), counts as a digit.
    if (character[0] == '@' || (byteAt(character, 0) == 0x82 && byteAt(character, 1) < 0x5F))
        state_.numeralKind = NumeralKind::Digit;
    else
        state_.numeralKind = NumeralKind::Other;
    return -1;
}

// Mode returns to Kana whenever there is any cell, even if the last one is not a blank. At most
// one blank is taken back.
void Engine::removeTrailingBlank()
{
    if (cells_.empty())
        return;
    state_.mode = Mode::Kana;
    if (cells_.codeIs(cells_.size() - 1, '*', 'b'))
        cells_.removeLast();
}

// next is not const because the ← → pair and the grave-plus-numeral case advance the slots with
// consumeNext.
void Engine::convertSymbol(const Slot& current, Slot& next, const Slot& nextButOne)
{
    const char* s = current;
    const char* n = next;
    unsigned i0 = jisIndex(s);
    const unsigned i1 = jisIndex(n);
    const unsigned i2 = jisIndex(nextButOne);
    if (i0 == 382)
        i0 = 1474; // ∩ shares its word with the row 13 sign
    else if (i0 == 381)
        i0 = 1475; // ∪
    // Set before the early returns, so a later ← → pair sees the open bracket and writes no blank
    // before itself.
    if (isOpeningMark(i0))
        state_.bracketOpen = true;

    // The long vowel mark keeps a katakana passage open.
    if (isChar(s, kLongVowel)) {
        // Tied to the previous cell and with the mode left alone, so no katakana closing indicator
        // is written.
        cells_.append(s, kTiedPrevious, 0x22);
        return;
    }

    // What follows the symbol: a number, a Latin word, katakana or other.
    Mode kind = Mode::None;
    // The first test that matches wins. A kanji numeral counts as a number only while a kanji
    // numeral run is in progress. 、 and 。 are excluded from the katakana test, so they still close
    // a katakana passage.
    if (inRange(i1, 459, 468) || (n[0] == '@' && isHalfWidthDigit(nextButOne)))
        kind = Mode::Numeric;
    else if (inRange(i1, 476, 533))
        kind = Mode::Foreign;
    else if ((!isChar(s, kIdeographicComma) && !isChar(s, kIdeographicStop) && inRange(i1, 632, 717)) ||
             (state_.mode == Mode::Katakana && n[0] == '@' && nextButOne[0] == '/'))
        kind = Mode::Katakana;
    else if (state_.mode == Mode::KanjiNumeral && kanjiNumeralTest(n) >= 0)
        kind = Mode::Numeric;

    // The grave accent is exempt here because its own branch decides whether to close the passage.
    if (state_.mode == Mode::Katakana && kind != Mode::Katakana && !isChar(s, kGrave)) {
        appendKatakanaClose();
        state_.mode = Mode::Kana;
    }

    // Pause test: a punctuation mark, the line end or a "*" follows.
    state_.numeralKind = (inRange(i1, 257, 265) || n[0] == '\r' || n[0] == '*') ? NumeralKind::Pause : NumeralKind::Other;

    // Built-in symbols.
    if (isChar(s, kRightSingleQuote) && inRange(i1, 459, 536)) {
        // A ’ before a digit or Latin letter becomes a numeric indicator (0x17, dots 3-4-5-6)
        // followed by the quote cell, and numeric mode starts.
        cells_.append("*n", kTiedNext, 0x17);
        cells_.append(s, kTiedNext, 0x10);
        state_.mode = Mode::Numeric;
        return;
    }
    if (isChar(s, kLeftDoubleQuote)) {
        state_.quotation = true;
        state_.capitals = false;
        cells_.append(s, kTiedNext, 0x31);
        return;
    }
    // The blank before the closing quote is taken back so the quote sits against the text it
    // closes.
    if (isChar(s, kRightDoubleQuote)) {
        removeTrailingBlank();
        state_.quotation = false;
        state_.capitals = false;
        cells_.append(s, kTiedPrevious, 0x13);
        return;
    }
    // Only in a foreign passage or quotation is ？ a single tied cell; elsewhere it goes through
    // its symbol word.
    if (isChar(s, kQuestion) &&
        (state_.mode == Mode::Foreign || state_.quotation || state_.passage)) {
        cells_.append(s, kTiedPrevious, 0x31);
        state_.capitals = false;
        state_.mode = Mode::Symbol;
        return;
    }
    if (isChar(s, kGrave)) {
        // A grave accent with katakana one or two characters ahead stays inside the passage as a
        // single 0x30 cell.
        if (state_.mode == Mode::Katakana && (inRange(i1, 632, 717) || inRange(i2, 632, 717))) {
            cells_.append(s, kTiedPrevious, 0x30);
            state_.mode = Mode::Kana;
            return;
        }
        // This call replaces the pause test, so below, an "SS" blank is suppressed by the numeral
        // test rather than by punctuation.
        int numeral = kanjiNumeralTest(n);
        // The marks below end a katakana passage like any other symbol: the
        // passage is closed first, or the mode would leave it with no
        // closing indicator.
        const bool endsPassage = numeral >= 0 || kind == Mode::Numeric || kind == Mode::Foreign;
        if (endsPassage && state_.mode == Mode::Katakana) {
            appendKatakanaClose();
            state_.mode = Mode::Kana;
        }
        // Example: grave then 二 then 三. Because 三 is also a numeral, 0x60 is tied to the next cell
        // and kanji numeral mode starts. With 五 followed by a kana instead, the cell is 0x42 + 8 =
        // 0x4A, tied to the previous cell, and the mode returns to Kana.
        if (numeral >= 0) {
            char cls = kTiedNext;
            if (kanjiNumeralTest(nextButOne) >= 0) {
                state_.mode = Mode::KanjiNumeral;
            } else {
                cls = kTiedPrevious;
                state_.mode = Mode::Kana;
                numeral += 8; // bit 3 marks the end of the run
            }
            const Slot numeralCode = next;
            cells_.append(s, kTiedNext, 0x83);
            cells_.append(numeralCode, cls, static_cast<std::uint8_t>(numeral));
            // The numeral is written here, so the slots are moved past it.
            consumeNext(next, nextButOne);
            return;
        }
        if (kind == Mode::Numeric) {
            cells_.append(s, kTiedNext, 0x17);
            state_.mode = Mode::Numeric;
            state_.capitals = false;
            return;
        }
        if (kind == Mode::Foreign) {
            cells_.append(s, kTiedNext, 0x03);
            state_.mode = Mode::Foreign;
            state_.capitals = false;
            return;
        }
        // Otherwise its symbol word; the numeral kind letter now holds the
        // test of the next character.
    }
    // Before a number, ． is a decimal point (0x20, tied to the next cell). Otherwise it is 0x23,
    // tied to the previous cell, and mode returns to Kana unless '@' follows.
    if (isChar(s, kPeriod)) {
        if (kind == Mode::Numeric) {
            cells_.append(s, kTiedNext, 0x20);
        } else {
            cells_.append(s, kTiedPrevious, 0x23);
            if (n[0] != '@')
                state_.mode = Mode::Kana;
        }
        return;
    }
    // Before a number, ， is a single 0x10 cell with no trailing blank.
    if (isChar(s, kComma) && kind == Mode::Numeric) {
        cells_.append(s, kTiedNext, 0x10);
        return;
    }
    // ← followed by → is written as five cells (the arrow, a "*t", the → character, a "*t", and a
    // free blank). The slots are then advanced, so → is not converted again.
    if (isChar(s, kLeftArrow) && isChar(n, kRightArrow)) {
        if (!state_.bracketOpen)
            appendBlankCell();
        const Slot arrowCode = next;
        cells_.append(s, kTiedNext, 0x25);
        cells_.append("*t", kTiedPrevious, 0x22);
        cells_.append(arrowCode, kTiedPrevious, 0x22);
        cells_.append("*t", kTiedPrevious, 0x52);
        cells_.append("*b", kFree, 0x00);
        state_.bracketOpen = false;
        consumeNext(next, nextButOne);
        return;
    }

    // A closing mark takes back the blank before it.
    if (isClosingMark(i0)) {
        removeTrailingBlank();
        state_.bracketOpen = false;
    }
    if (isChar(s, kAcute) || isChar(s, kClosingDoublePrime))
        removeTrailingBlank();

    const char* word = symbolWord(dictionary_, i0);
    if (word[0] == 0) {
        appendBlankCell();
    } else {
        // The pending class starts tied to the next cell when the word has more than one unit, and
        // free when it has one. Example: for "KK3010SS", KK may add a blank. 30 is then written on
        // s with that class. 10 goes on a "*t" with class 'H'. SS adds a blank unless suppressed.
        char pending[3] = {std::strlen(word) > 2 ? kTiedNext : kFree, 0, 0};
        const auto setPending = [&pending](const char* letters) {
            pending[0] = letters[0];
            pending[1] = letters[1];
        };
        int written = 0;
        // The step is two characters. The break at the end stops an odd-length word at its
        // one-character last unit, so i never passes the terminator.
        for (std::size_t i = 0; word[i] != 0; i += 2) {
            const Unit unit = unitAt(word, i);
            if (unit.is("00")) {
                appendBlankCell();
                ++written;
            } else if (unit.is("HH")) {
                setPending("HH");
            } else if (unit.is("TT")) {
                setPending("TT");
            } else {
                // Before a number, the signs ＋ － ± force class TT on every dot unit.
                if (kind == Mode::Numeric && (isChar(s, kPlus) || isChar(s, kMinus) || isChar(s, kPlusMinus)))
                    setPending("TT");
                if (unit.is("KK")) {
                    // A leading blank is skipped when none is needed: at the very start, after a
                    // symbol, or when the last cell is already blank.
                    if (state_.mode != Mode::None && state_.mode != Mode::Symbol && !state_.lastCellBlank)
                        appendBlankCell();
                } else if (unit.is("SS")) {
                    ++written;
                    // The trailing blank is dropped before a full-width space, inside a ‥…/…‥
                    // pair, before a repeat of the same character, and after a pause. Outside a
                    // foreign passage it is also dropped after ， ： and ；.
                    const bool suppressed =
                        isChar(n, kIdeographicSpace) || (isChar(s, kTwoDots) && isChar(n, kEllipsis)) ||
                        (isChar(s, kEllipsis) && isChar(n, kTwoDots)) || std::strcmp(n, s) == 0 ||
                        state_.numeralKind == NumeralKind::Pause ||
                        (state_.mode != Mode::Foreign &&
                         (isChar(s, kComma) || isChar(s, kColon) || isChar(s, kSemicolon)));
                    if (!suppressed)
                        appendBlankCell();
                } else {
                    // Any other unit is a dot byte in hexadecimal. Only the first dot cell carries
                    // the source character; later ones are "*t".
                    const auto dot = static_cast<std::uint8_t>(hexTextValue(unit.text, 2));
                    if (written == 0) {
                        cells_.append(s, pending[0], dot);
                    } else {
                        if (!(pending[0] == 'T' && pending[1] == 'T'))
                            setPending("H\0");
                        cells_.append("*t", pending[0], dot);
                    }
                    ++written;
                }
            }
            if (word[i + 1] == 0)
                break;
        }
    }

    // Rules after the cells_.
    if (isClosingMark(i0) && i0 >= 298 && (isChar(n, kEllipsis) || isChar(n, kTwoDots)))
        appendBlankCell();

    // The empty word stops at word[0], so word[1] is never read. The last unit decides the mode:
    // "75" followed by more katakana adds a blank and keeps the passage open; any ending other
    // than "30" or "23" starts foreign mode.
    if (word[0] == '0' && word[1] == '3') {
        // A word that starts with dots 5-6 introduces foreign text.
        std::size_t length = std::strlen(word);
        const Unit last = unitAt(word, length >= 2 ? (length - 1) / 2 * 2 : 0);
        if (state_.mode == Mode::Katakana && kind == Mode::Katakana && last.is("75")) {
            appendBlankCell();
            return;
        }
        if (!last.is("30") && !last.is("23")) {
            state_.mode = Mode::Foreign;
            state_.capitals = false;
            return;
        }
        if (isChar(s, kColon) && state_.mode == Mode::Numeric) {
            // the number goes on
        } else if (isChar(s, kMiddleDot)) {
            if (state_.mode != Mode::Katakana)
                state_.mode = Mode::Kana;
        } else if (state_.mode != Mode::Foreign && kind != Mode::Foreign) {
            state_.mode = Mode::Kana;
        }
    }

    // ％ and ‰ leave foreign mode on, so what follows is read as foreign text.
    if (isChar(s, kPercent) || isChar(s, kPerMille)) {
        state_.mode = Mode::Foreign;
        return;
    }
    // Adjacent ）（ or 」「 pairs get a blank between them.
    if ((isChar(s, kCloseParen) && isChar(n, kOpenParen)) ||
        (isChar(s, kCloseCorner) && isChar(n, kOpenCorner)))
        appendBlankCell();
    // A symbol ends numeric mode, except ：, which keeps the number going.
    if (state_.mode == Mode::Numeric) {
        if (!isChar(s, kColon))
            state_.mode = Mode::Kana;
        return;
    }
    // A blank left before \f, \r or '\\' is taken back, which also sets Kana mode.
    if (cells_.size() > 0 && cells_.codeIs(cells_.size() - 1, '*', 'b') &&
        (n[0] == '\f' || n[0] == '\r' || n[0] == '\\'))
        removeTrailingBlank();
    if (isChar(s, kColon)) {
        if (isChar(n, kRightArrow))
            state_.mode = Mode::None;
        return;
    }
    if (isChar(s, kLeftArrow)) {
        if (isChar(n, kColon))
            state_.mode = Mode::None;
        return;
    }
    // Otherwise the symbol sets the mode: None before ‥ or …, Kana after ＆, and Symbol for the
    // rest.
    if (state_.mode == Mode::Katakana)
        return;
    if (isChar(n, kTwoDots) || isChar(n, kEllipsis))
        state_.mode = Mode::None;
    else if (isChar(s, kAmpersand))
        state_.mode = Mode::Kana;
    else
        state_.mode = Mode::Symbol;
}

} // namespace sorelume
