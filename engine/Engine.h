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

// Translation modes.
inline constexpr char kModeNone = ' ';
inline constexpr char kModeKana = 'H';
inline constexpr char kModeKatakana = 'K';
inline constexpr char kModeNumeric = 'N';
inline constexpr char kModeForeign = 'G';
inline constexpr char kModeSymbol = 'S';
inline constexpr char kModeKanjiNumeral = 'M';

// Variables shared by the converters. The comments give what a new
// conversion does to each; "kept" values carry over to the next one.
struct EngineState {
    char mode = kModeNone;   // reset to ' '
    char capital = 0;        // kept: ' ' (or 0) or 'l'
    char quotation = 0;      // kept: ' ' (or 0) or '1'
    char passage = 0;        // kept: ' ' (or 0) or '1'
    int slash = 0;           // reset to 0
    int lookahead = 0;       // reset, and again before each character
    int hexPairing = 0;      // kept: 0, 1 or 2
    int position = 0;        // set to 1
    int lastCellBlank = 0;   // kept
    int bracket = 0;         // reset to 0
    char numeralKind = 0;    // kept: ' ' (or 0), 'M', 'N' or '1'
};

// The text being translated: Shift-JIS bytes ended with CR LF and four zero
// bytes. It grows with the longest text seen.
struct InputBuffer {
    std::string bytes;
    int length = 0; // the text with its CR LF, without the zero bytes
};

class Engine {
public:
    explicit Engine(const Dictionary& tables) : dictionary(tables) {}

    // --- Tables (read-only, shared) ----------------------------------------
    const Dictionary& dictionary;

    // --- Cell stream, state, input, conversion errors -----------------------
    CellStream cells;
    EngineState state;
    InputBuffer input;
    std::vector<Diagnostic> diagnostics;
    int stopAfterCells = Translator::kInputBoxCells; // 0: no limit
    bool complete = true; // the last translation reached the end of its text

    // Fills the input buffer from a Shift-JIS text: cut at its first
    // carriage return (respecting two-byte characters) and after
    // maxCharacters (0: no cut), then ended with CR LF.
    void setInput(const char* text, int length, int maxCharacters = Translator::kInputBoxCharacters);

    // Translates the input buffer into the cell stream (rebuilt from empty).
    void translate();
    // Records a conversion error of the current character.
    void reportConversionError(const char* character, const char* text);

    // --- Character dispatch and converters --------------------------------
    void dispatch(char* current, char* next, char* nextButOne);
    void directCellEntry(char* current, char* next, char* nextButOne);
    void atCommand(char* current, char* next, char* nextButOne);
    void classify(char* current, char* next, char* nextButOne);
    void normaliseHalfWidth(char* current, char* next, char* nextButOne);
    // Class letter and dot byte of a cell typed in hexadecimal or taken from
    // a user-defined character, by its group marks and the pairing state.
    void classifyTypedCell(int value, char& cls, std::uint8_t& dot);

    // Hands the current character to its converter (engine/Routes.h).
    bool route(char* current, char* next, char* nextButOne);
    // The rarer routes, kept out of the way of the common ones: a code
    // beyond every table (a conversion error), a symbol row without cells,
    // and "Ｖ" that may join the small kana after it.
    void convertUnconvertible(const char* current);
    void appendWithoutDots(const char* current);
    void convertFullWidthV(const char* current, char* next, const char* nextButOne);
    void convertKana(char* current, char* next, char* nextButOne);
    void convertAlphanumeric(const char* current, const char* next);
    void convertSymbol(char* current, char* next, char* nextButOne);
    void convertKanji(char* current, char* next, char* nextButOne);
    void convertUserDefined(const char* current);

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
        const int value = dictionary.section1Value(key);
        return value < 0 ? kNoDotEntry : value;
    }
    int greekDotLookup(std::uint16_t code) const;
    // Kanji numeral test: writes the numeral kind letter; for a kanji
    // numeral returns its dot byte, else -1.
    int kanjiNumeralTest(const char* character);
    // Removes a final "*b" blank and sets the mode to 'H' (when the stream
    // holds a cell).
    void removeTrailingBlank();
    // Kanji code record of a character (three dot bytes and a zero), or
    // nullptr when it has no slot.
    const std::uint8_t* kanjiRecord(const char* character) const;

    // --- Shared appenders ---------------------------------------------------
    void appendBlankCell();          // "*b", 'N', 0
    void appendSeparatingBlank();    // blank cell, then mode 'H'
    void appendKatakanaClose();      // "*k", 'H', 0x30
    void appendKatakanaOpen();       // "*k", 'T', 0x30
    void appendNumericIndicator();   // "*n", 'T', 0x17
    // Uses up the next character: lookahead +1, next-but-one into next.
    void consumeNext(char* next, const char* nextButOne);

};

} // namespace sorelume
