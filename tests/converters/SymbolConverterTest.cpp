// SPDX-License-Identifier: LGPL-2.1-or-later
// Symbols: the built-in cells, symbol words with their "KK" and "SS"
// blanks, closing marks, katakana closing, the quotation and bracket flags.
#include "ConverterSupport.h"

namespace sorelume::test {
namespace {

using SymbolCells = CaseTable;

TEST_P(SymbolCells, GivesTheBrailleOfTheRules)
{
    expectCase(convertCells(GetParam().text), GetParam());
}

// The cases: tests/converters/cases/symbols.txt
INSTANTIATE_TEST_SUITE_P(Symbols, SymbolCells, ::testing::ValuesIn(readCases("symbols.txt")));

using SymbolConverter = ConverterTest;

TEST_F(SymbolConverter, QuotationFlagLastsFromOpeningToClosingMark)
{
    convert("“ａ");
    EXPECT_TRUE(engine.carriedState().quotation);
    // Carried into the next conversion: still no foreign-letter indicator.
    EXPECT_EQ(readable(convertCells("ｂ？”")), "⠆⣄⣠ HHH");
    EXPECT_FALSE(engine.carriedState().quotation);
}

TEST_F(SymbolConverter, BracketFlagOpensAndCloses)
{
    convert("あ（い");
    EXPECT_TRUE(inside.state().bracketOpen);
    convert("（い）");
    EXPECT_FALSE(inside.state().bracketOpen);
}

TEST_F(SymbolConverter, KanjiNumeralTestLetters)
{
    const struct {
        const char* character;
        int dot;
        NumeralKind kind;
    } cases[] = {
        {"〇", 0x26, NumeralKind::KanjiNumeral}, {"一", 0x40, NumeralKind::KanjiNumeral}, {"二", 0x60, NumeralKind::KanjiNumeral}, {"三", 0x44, NumeralKind::KanjiNumeral}, {"四", 0x46, NumeralKind::KanjiNumeral},
        {"五", 0x42, NumeralKind::KanjiNumeral}, {"六", 0x64, NumeralKind::KanjiNumeral}, {"七", 0x66, NumeralKind::KanjiNumeral}, {"八", 0x62, NumeralKind::KanjiNumeral}, {"九", 0x24, NumeralKind::KanjiNumeral},
        {"@", -1, NumeralKind::Digit},    {"０", -1, NumeralKind::Digit},   {"９", -1, NumeralKind::Digit},   {"Ａ", -1, NumeralKind::Other},   {"十", -1, NumeralKind::Other},
        {"あ", -1, NumeralKind::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character);
        EXPECT_EQ(inside.kanjiNumeralTest(sjis(c.character).c_str()), c.dot);
        EXPECT_EQ(inside.state().numeralKind, c.kind);
    }
}

TEST_F(SymbolConverter, TrailingBlankRemoval)
{
    inside.state().mode = Mode::Numeric;
    inside.removeTrailingBlank();
    EXPECT_EQ(inside.state().mode, Mode::Numeric); // an empty stream is left alone

    inside.cells().append("*b", kFree, 0);
    inside.removeTrailingBlank();
    EXPECT_EQ(engine.cells().size(), 0u);
    EXPECT_EQ(inside.state().mode, Mode::Kana);

    inside.cells().append("\x81\x40", kFree, 0); // a typed space is kept
    inside.removeTrailingBlank();
    EXPECT_EQ(engine.cells().size(), 1u);
}

TEST_F(SymbolConverter, PauseMarkSuppressesTheBlankAfter)
{
    // "！" followed by "。": no "SS" blank between them.
    EXPECT_EQ(readable(convertCells("あ！。")), "⠂⡤⢤ NTT");
}

} // namespace
} // namespace sorelume::test
