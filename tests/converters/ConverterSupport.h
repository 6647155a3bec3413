// SPDX-License-Identifier: LGPL-2.1-or-later
// Helpers for the converter tests: an engine with hand-made tables, text in
// UTF-8 in, and the cell stream out as readable text.
#pragma once

#include "engine/Engine.h"
#include "engine/Messages.h"
#include "platform/DataFolder.h"
#include "tests/EngineAccess.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace sorelume::test {

// The conversion errors as the window would show them: text, caption.
struct RecordingMessages {
    std::vector<std::pair<std::string, std::string>> shown;
};

// A dot byte from Braille dot numbers, "1-2-4" (empty for a blank cell).
std::uint8_t dots(const char* numbers);

// Shift-JIS bytes of a UTF-8 text.
std::string sjis(const std::string& utf8);

// Puts the Japanese Braille cell of each of the 47 kana, the ten digits and
// the 26 small Latin letters into KIGOU1 section 1 (keyed by JIS index), and
// of the first Greek letters into section 2.
void fillKanaAndLetters(Dictionary& dictionary);

// A few symbol words of the shapes the converter must handle: one cell,
// two cells, "KK" and "SS" units, a word that starts with dots 5-6. The
// words are listed in ConverterSupport.cpp.
void fillSymbolWords(Dictionary& dictionary);

// Sets KIGOU2 list 1 word of the character (rows 1 and 2) or list 2 word
// (row 13).
void setSymbolWord(Dictionary& dictionary, const std::string& utf8Character, const char* word);

// The cell stream as text: one "code/class/dot" per cell, separated by
// spaces; a code that is a Shift-JIS character is shown in UTF-8, the line
// end as "LE", the dot byte as two hex digits.
std::string describe(std::span<const Cell> cells);
std::string describe(const Engine& engine);
// The same without a final line-end cell.
std::string describeText(const Engine& engine);

class ConverterTest : public ::testing::Test {
protected:
    ConverterTest() : engine(dictionary)
    {
        dictionary.clear();
        fillKanaAndLetters(dictionary);
        fillSymbolWords(dictionary);
    }

    // One conversion of a UTF-8 text; returns the cells without the line
    // end that closes the text.
    std::string convert(const std::string& utf8) { return convertBytes(sjis(utf8)); }

    // The cells of one conversion of a UTF-8 text, without the line end
    // that closes it; valid until the next conversion.
    std::span<const Cell> convertCells(const std::string& utf8)
    {
        convert(utf8);
        std::span<const Cell> cells(engine.cells().data(), engine.cells().size());
        if (!cells.empty() && cells.back().isLineEnd())
            cells = cells.first(cells.size() - 1);
        return cells;
    }

    // The cells of the engine as it stands, line end and all.
    std::span<const Cell> engineCells() const { return {engine.cells().data(), engine.cells().size()}; }

    // The same for raw Shift-JIS bytes (codes that no codec would produce).
    std::string convertBytes(const std::string& bytes)
    {
        engine.setInput(bytes.data(), bytes.size());
        engine.translate();
        // The conversion errors, as the window shows them afterwards.
        for (const Diagnostic& d : engine.diagnostics())
            messages.shown.emplace_back(d.text, d.caption);
        return describeText(engine);
    }

    RecordingMessages messages;
    Dictionary dictionary{};
    Engine engine;
    EngineAccess inside{engine}; // the engine's state and single steps
};

} // namespace sorelume::test

namespace sorelume::test {

// One case of a table file (tests/converters/cases/): a text and the
// Braille it must give, without the closing line end.
struct BrailleCase {
    std::string text;    // UTF-8
    std::string braille; // Unicode Braille in Kantenji's dot layout
    std::string ties;    // the class letter of each cell
    std::string where;   // FILE:LINE
    std::vector<std::string> more; // the columns after the third
};

void PrintTo(const BrailleCase& c, std::ostream* os);

// The cases of a table file of columns columns (3 or more). A file that
// cannot be read or a malformed line gives a case that fails and says why.
std::vector<BrailleCase> readCases(const std::string& name, std::size_t columns = 3);

// Cells as a table file writes them.
std::string brailleOf(std::span<const Cell> cells);
std::string tiesOf(std::span<const Cell> cells);

// Cells as Braille and ties, a blank between them: "⣰⠂ TH".
std::string readable(std::span<const Cell> cells);

// Compares cells with a case, Braille and ties.
void expectCase(std::span<const Cell> cells, const BrailleCase& expected);

class CaseTable : public ConverterTest, public ::testing::WithParamInterface<BrailleCase> {};

} // namespace sorelume::test
