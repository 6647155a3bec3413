// SPDX-License-Identifier: LGPL-2.1-or-later
// The machinery behind a Translator: the cell stream, the engine state and
// the converters, one member function per step, so that the converters can
// be tested one by one. Only engine/ and the engine's tests include this;
// everything else goes through engine/Translator.h.
#pragma once

#include "engine/Cell.h"
#include "engine/Dictionary.h"
#include "engine/Sjis.h"
#include "engine/Translator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sorelume {

// What the characters just translated were: how the next one is joined
// to them (which indicators it needs, whether a blank goes between).
enum class Mode : std::uint8_t {
    None,         // the start of a text, or after a mark that joins anything
    Kana,         // kana (also after blanks and line ends)
    Katakana,     // inside a katakana passage (it needs a closing indicator)
    Numeric,      // inside a number (after the numeric indicator)
    Foreign,      // inside Latin letters (after the foreign-letter indicator)
    Symbol,       // after a symbol word
    KanjiNumeral, // inside a run of kanji numerals
};

// What the numeral test found last: the symbol converter reads it for the
// pause after a punctuation mark, the line end or a "*".
enum class NumeralKind : std::uint8_t {
    Other,
    KanjiNumeral, // a kanji numeral ("〇" to "九")
    Digit,        // a full-width digit or "@"
    Pause,        // a punctuation mark, the line end or a "*" follows
};

// Variables shared by the converters. The comments give what a new
// translation does to each; "kept" values carry over to the next one.
struct EngineState {
    Mode mode = Mode::None;  // reset
    bool capitals = false;   // kept: a run of capitals goes on
    bool quotation = false;  // kept: inside quotation marks
    bool passage = false;    // kept: inside a foreign passage
    bool typedPairOpen = false; // kept: a typed cell opened a pair
    bool lastCellBlank = false; // kept: the last cell made had no dots
    bool katakanaHeld = false;  // reset: "@/" keeps a katakana passage open across blanks
    bool bracketOpen = false;   // reset: an opening mark waits for its closing mark
    NumeralKind numeralKind = NumeralKind::Other; // set before every read
    int lookahead = 0;       // reset, and again before each character
    std::size_t position = 0; // the character's place in the text, from 1
};

// The text being translated: Shift-JIS bytes ended with CR LF and four zero
// bytes. It grows with the longest text seen.
struct InputBuffer {
    std::string bytes;
    std::size_t length = 0; // the text with its CR LF, without the zero bytes
};

namespace test {
class EngineAccess;
}

class Engine {
public:
    explicit Engine(const Dictionary& tables) : dictionary_(tables) {}

    // Fills the input buffer from a Shift-JIS text: cut at its first
    // carriage return (respecting two-byte characters) and after
    // maxCharacters (0: no cut), then ended with CR LF.
    void setInput(const char* text, std::size_t length,
                  std::size_t maxCharacters = Translator::kInputBoxCharacters);
    // Stops a translation once it holds more than this many cells (0: no limit).
    void setCellLimit(std::size_t cells) { stopAfterCells_ = cells; }
    // Translates the input buffer into the cell stream (rebuilt from empty).
    void translate();

    const CellStream& cells() const { return cells_; }
    // False when the cell limit stopped the last translation before its end.
    bool complete() const { return complete_; }
    const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }

    // The state the next translation starts in.
    CarriedState carriedState() const
    {
        return {state_.capitals, state_.quotation, state_.passage, state_.typedPairOpen, state_.lastCellBlank};
    }
    void setCarriedState(const CarriedState& carried);
    void resetState() { state_ = EngineState{}; }

private:
    friend class test::EngineAccess;

    // Records a conversion error of the current character.
    void reportConversionError(const Slot& character, const char* text);

    // --- Character dispatch and converters --------------------------------
    // Each step gets the window's three slots (engine/Sjis.h): it may change
    // the ones it takes as writable, and only through their members.
    void dispatch(Slot& current, Slot& next, const Slot& nextButOne);
    void directCellEntry(const Slot& current, Slot& next, const Slot& nextButOne);
    void atCommand(Slot& current, Slot& next, const Slot& nextButOne);
    void classify(Slot& current, Slot& next, const Slot& nextButOne);
    void normaliseHalfWidth(Slot& current, Slot& next, const Slot& nextButOne);
    // Class letter and dot byte of a cell typed in hexadecimal or taken from
    // a user-defined character, by its group marks and the pairing state.
    void classifyTypedCell(int value, char& cls, std::uint8_t& dot);

    // Hands the current character to its converter (engine/Routes.h).
    bool route(const Slot& current, Slot& next, const Slot& nextButOne);
    // The rarer routes, kept out of the way of the common ones: a code
    // beyond every table (a conversion error), a symbol row without cells,
    // and "Ｖ" that may join the small kana after it.
    void convertUnconvertible(const Slot& current);
    void appendWithoutDots(const Slot& current);
    void convertFullWidthV(const Slot& current, Slot& next, const Slot& nextButOne);
    void convertKana(const Slot& current, Slot& next, const Slot& nextButOne);
    void convertAlphanumeric(const Slot& current, const Slot& next);
    void convertSymbol(const Slot& current, Slot& next, const Slot& nextButOne);
    void convertKanji(const Slot& current, const Slot& next, const Slot& nextButOne);
    void convertUserDefined(const Slot& current);

    // Dot byte of a digit, Latin or Greek letter or hiragana (KIGOU1
    // sections 1 and 2); 0xFF when there is none. Inline: every kana, digit
    // and letter looks up its cell.
    static constexpr int kNoDotEntry = 0xFF;
    int dotLookup(const char* character) const
    {
        const std::uint16_t k = charCode(character);
        if (k > 0x839D)
            return greekDotLookup(k);
        // Digits, Latin letters and kana are keyed by their JIS index; the
        // offsets differ by one across the gap after ９.
        const auto key = static_cast<std::uint16_t>(k <= 0x825E ? k + 0x7F7C : k + 0x7F7B);
        const int value = dictionary_.section1Value(key);
        return value < 0 ? kNoDotEntry : value;
    }
    int greekDotLookup(std::uint16_t code) const;
    // Kanji numeral test: notes the numeral kind; for a kanji numeral
    // returns its dot byte, else -1.
    int kanjiNumeralTest(const char* character);
    // Removes a final "*b" blank and sets the mode to kana (when the stream
    // holds a cell).
    void removeTrailingBlank();
    // Kanji code record of a character (three dot bytes and a zero), or
    // nullptr when it has no slot.
    const std::uint8_t* kanjiRecord(const char* character) const;

    // --- Shared appenders ---------------------------------------------------
    void appendBlankCell();          // "*b", 'N', 0
    void appendSeparatingBlank();    // blank cell, then kana mode
    void appendKatakanaClose();      // "*k", 'H', 0x30
    void appendKatakanaOpen();       // "*k", 'T', 0x30
    void appendNumericIndicator();   // "*n", 'T', 0x17
    // Uses up the next character: lookahead +1, next-but-one into next.
    void consumeNext(Slot& next, const Slot& nextButOne);

    const Dictionary& dictionary_; // read-only, shared
    CellStream cells_;
    EngineState state_;
    InputBuffer input_;
    std::vector<Diagnostic> diagnostics_;
    std::size_t stopAfterCells_ = Translator::kInputBoxCells; // 0: no limit
    bool complete_ = true;
};

} // namespace sorelume
