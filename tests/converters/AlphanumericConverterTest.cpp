// SPDX-License-Identifier: LGPL-2.1-or-later
// Digits, Latin and Greek letters: numeric, foreign-letter, capital and
// Greek indicators, class letters, and the dot lookup.
#include "ConverterSupport.h"

namespace sorelume::test {
namespace {

using AlphanumericCells = CaseTable;

TEST_P(AlphanumericCells, GivesTheBrailleOfTheRules)
{
    expectCase(convertCells(GetParam().text), GetParam());
}

// The cases: tests/converters/cases/alphanumeric.txt
INSTANTIATE_TEST_SUITE_P(Alphanumerics, AlphanumericCells, ::testing::ValuesIn(readCases("alphanumeric.txt")));

using AlphanumericConverter = ConverterTest;

TEST_F(AlphanumericConverter, CapitalAsTheLastCharacterKeepsTheRunOpen)
{
    const std::string capital = sjis("Ａ");
    inside.state().mode = Mode::Kana;
    inside.convertAlphanumeric(capital.c_str(), "");
    EXPECT_EQ(readable(engineCells()), "⢠⢀⠂ TTH");
    EXPECT_TRUE(engine.carriedState().capitals);
    EXPECT_EQ(inside.state().mode, Mode::Foreign);

    inside.convertAlphanumeric(sjis("Ｂ").c_str(), sjis("ｂ").c_str());
    EXPECT_EQ(readable(engineCells()), "⢠⢀⠂⠆ TTHT");
}

TEST_F(AlphanumericConverter, DigitsLeaveTheNumericMode)
{
    inside.convertAlphanumeric(sjis("９").c_str(), sjis("あ").c_str());
    EXPECT_EQ(inside.state().mode, Mode::Numeric);
}

TEST_F(AlphanumericConverter, PassageCarriesOverToTheNextConversion)
{
    // In a passage no foreign-letter indicator is written, and the open
    // capital run carries into the next conversion.
    EXPECT_EQ(readable(convertCells("\\eＡＢ")), "⠀⢀⢀⠂⠆ NTTTH");
    EXPECT_TRUE(engine.carriedState().passage);
    EXPECT_EQ(readable(convertCells("Ｃ？")), "⠒⣄ HH");
    EXPECT_FALSE(engine.carriedState().capitals);
    EXPECT_EQ(readable(convertCells("Ｃ")), "⢀⠒ TH");
}

TEST_F(AlphanumericConverter, DotLookupFindsDigitsLettersKanaAndGreek)
{
    const struct {
        const char* character;
        int dot;
    } cases[] = {
        {"０", 0x26}, {"９", 0x24}, {"ａ", 0x40}, {"ｚ", 0x53}, {"あ", 0x40}, {"ん", 0x13},
        {"α", 0x40}, {"Α", 0x40}, {"γ", 0x7B}, {"δ", 0x00}, {"Ａ", 0xFF}, {"ぃ", 0xFF}, {"а", 0xFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character);
        EXPECT_EQ(inside.dotLookup(sjis(c.character).c_str()), c.dot);
    }
    EXPECT_EQ(inside.dotLookup("\x83\x9E"), 0xFF); // no character: no record 0
}

TEST_F(AlphanumericConverter, DotLookupTakesTheFirstMatchingRecord)
{
    dictionary.section1[90] = {459, 0x7F}; // a second record for ０
    dictionary.indexSection1();
    EXPECT_EQ(inside.dotLookup(sjis("０").c_str()), 0x26);
    dictionary.section1[47] = {459, 0x1234}; // っ's record now keyed ０
    dictionary.indexSection1();
    EXPECT_EQ(inside.dotLookup(sjis("０").c_str()), 0x1234);
}

} // namespace
} // namespace sorelume::test
