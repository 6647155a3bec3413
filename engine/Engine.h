// The translation engine: one object that owns the cell stream, the engine
// state, the line store and the loaded tables. Its translation half lives in
// engine/, the line breaking and drawing half in layout/.
#pragma once

#include "engine/CellStream.h"
#include "engine/Dictionary.h"
#include "engine/Sjis.h"

#include <cstdint>

namespace sorelume {

class MessageBox;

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

// One Braille line of the line store, mirroring the cell stream.
struct StoredLine {
    static constexpr int kMaxCells = 34;
    char codes[2 * kMaxCells + 2];
    char classes[kMaxCells + 1];
    std::uint8_t dots[kMaxCells + 1];
    int count;
};

struct LineStore {
    // Only lines 0 and 1 are shown and sent, but every line of a conversion
    // is kept (for whole documents); the longest text of 120 characters
    // stays well below this many lines. Lines beyond it are dropped.
    static constexpr int kMaxLines = 128;
    StoredLine lines[kMaxLines];
    int current = 0;  // current line number
    int count = 0;    // line count (at most 2 once drawn)
    int stored = 0;   // lines stored by the last conversion, before the cap
};

// The input buffer: at most 120 characters of two bytes, CR LF, and four
// zero bytes written by the driver.
struct InputBuffer {
    static constexpr int kMaxChars = 120;
    static constexpr int kCapacity = 2 * kMaxChars + 2 + 4 + 2;
    char bytes[kCapacity];
    int length = 0;
};

class Engine {
public:
    explicit Engine(MessageBox& messages);

    // --- Tables (loaded once at start) -------------------------------------
    Dictionary dictionary;

    // --- Cell stream, state, input -----------------------------------------
    CellStream cells;
    EngineState state;
    InputBuffer input;
    int cellsPerLine = 20;

    // --- Line store (layout/) ---------------------------------------------
    LineStore lines;

    MessageBox& messages() { return *messages_; }

    // Fills the input buffer from a Shift-JIS text: cut at its first
    // carriage return (respecting two-byte characters) and at 120
    // characters, then ended with CR LF.
    void setInput(const char* text, int length);

    // Translates the input buffer into the cell stream (rebuilt from empty).
    void translate();

    // --- Character dispatch and converters --------------------------------
    void dispatch(char* current, char* next, char* nextButOne);
    void directCellEntry(char* current, char* next, char* nextButOne);
    void atCommand(char* current, char* next, char* nextButOne);
    void classify(char* current, char* next, char* nextButOne);
    void normaliseHalfWidth(char* current, char* next, char* nextButOne);
    // Class letter and dot byte of a cell typed in hexadecimal or taken from
    // a user-defined character, by its group marks and the pairing state.
    void classifyTypedCell(int value, char& cls, std::uint8_t& dot);

    void convertKana(char* current, char* next, char* nextButOne);
    void convertAlphanumeric(const char* current, const char* next);
    void convertSymbol(char* current, char* next, char* nextButOne);
    void convertKanji(char* current, char* next, char* nextButOne);
    void convertUserDefined(const char* current);

    // Dot byte of a digit, Latin or Greek letter or hiragana (KIGOU1
    // sections 1 and 2); 0xFF when there is none.
    int dotLookup(const char* character) const;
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

    // --- Line breaking (layout/) --------------------------------------------
    void breakLine();
    void storeLine();
    void loadLine();

private:
    MessageBox* messages_;

};

} // namespace sorelume
