// SPDX-License-Identifier: LGPL-2.1-or-later
// Digits, Latin and Greek letters: numeric, foreign-letter, capital and
// Greek indicators, class letters, and the dot lookup.
#include "ConverterSupport.h"

namespace sorelume::test {
namespace {

using AlphanumericCells = CellTable;

TEST_P(AlphanumericCells, GivesTheCellsOfTheRules)
{
    EXPECT_EQ(convert(GetParam().text), GetParam().cells);
}

INSTANTIATE_TEST_SUITE_P(
    Alphanumerics, AlphanumericCells,
    ::testing::Values(
        CellCase{"１２３", "*n/T/17 １/T/40 ２/T/60 ３/H/44"},
        CellCase{"１．５", "*n/T/17 １/T/40 ．/T/20 ５/H/42"},
        CellCase{"１，０００", "*n/T/17 １/T/40 ，/T/10 ０/T/26 ０/T/26 ０/H/26"},
        CellCase{"ａｂ", "*g/T/03 ａ/T/40 ｂ/H/60"},
        // Half-width letters beyond "f" arrive as full-width letters.
        CellCase{"xyz", "*g/T/03 ｘ/T/55 ｙ/T/57 ｚ/H/53"},
        // Capitals: doubled before a run, single before a small letter,
        // and a run stays open across small letters.
        CellCase{"ＡＢＣ", "*g/T/03 *l/T/01 *l/T/01 Ａ/T/40 Ｂ/T/60 Ｃ/H/44"},
        CellCase{"Ａｂ", "*g/T/03 *l/T/01 Ａ/T/40 ｂ/H/60"},
        CellCase{"ＡＢｃＤ", "*g/T/03 *l/T/01 *l/T/01 Ａ/T/40 Ｂ/T/60 ｃ/T/44 Ｄ/H/46"},
        CellCase{"ＡｂＣ", "*g/T/03 *l/T/01 Ａ/T/40 ｂ/T/60 *l/T/01 Ｃ/H/44"},
        // A full-width space closes the run; a half-width one does not.
        CellCase{"ＡＢ　Ｃ", "*g/T/03 *l/T/01 *l/T/01 Ａ/T/40 Ｂ/H/60 　/N/00 *g/T/03 *l/T/01 Ｃ/H/44"},
        CellCase{"１ａ", "*n/T/17 １/H/40 *g/T/03 ａ/H/40"},
        CellCase{"ａ１", "*g/T/03 ａ/H/40 *n/T/17 １/H/40"},
        CellCase{"ａ１ｂ", "*g/T/03 ａ/H/40 *n/T/17 １/H/40 *g/T/03 ｂ/H/60"},
        // Greek: small and capital share the record; the indicator differs.
        CellCase{"α", "*g/T/03 *s/T/04 α/H/40"},
        CellCase{"Α", "*g/T/03 *l/T/05 Α/H/40"},
        CellCase{"αβ", "*g/T/03 *s/T/04 α/H/40 *s/T/04 β/H/60"},
        CellCase{"ａα", "*g/T/03 ａ/H/40 *s/T/04 α/H/40"},
        // Katakana closes before a digit or letter.
        CellCase{"カ１", "*k/T/30 カ/N/41 *k/H/30 *n/T/17 １/H/40"},
        CellCase{"カａ", "*k/T/30 カ/N/41 *k/H/30 *g/T/03 ａ/H/40"},
        // A letter before an "@" command stays tied to it.
        CellCase{"ａ@+", "*g/T/03 ａ/T/40 @+/T/10 *t/H/21"},
        // Within a quotation: no foreign-letter indicator.
        CellCase{"“ａ？”", "“/T/31 ａ/H/40 ？/H/31 ”/H/13"},
        CellCase{"ａ？ｂ", "*g/T/03 ａ/H/40 ？/H/31 *g/T/03 ｂ/H/60"},
        // Ｖ with a small kana is written like ヴァ.
        CellCase{"Ｖぁ", "Ｖ/T/23 ぁ/H/51"},
        CellCase{"Ｖあ", "*g/T/03 *l/T/01 Ｖ/H/71 *b/N/00 あ/N/40"}));

using AlphanumericConverter = ConverterTest;

TEST_F(AlphanumericConverter, CapitalAsTheLastCharacterKeepsTheRunOpen)
{
    const std::string capital = sjis("Ａ");
    inside.state().mode = Mode::Kana;
    inside.convertAlphanumeric(capital.c_str(), "");
    EXPECT_EQ(describe(engine), "*g/T/03 *l/T/01 Ａ/H/40");
    EXPECT_TRUE(engine.carriedState().capitals);
    EXPECT_EQ(inside.state().mode, Mode::Foreign);

    inside.convertAlphanumeric(sjis("Ｂ").c_str(), sjis("ｂ").c_str());
    EXPECT_EQ(describe(engine), "*g/T/03 *l/T/01 Ａ/H/40 Ｂ/T/60");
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
    EXPECT_EQ(convert("\\eＡＢ"), "\\e/N/00 *l/T/01 *l/T/01 Ａ/T/40 Ｂ/H/60");
    EXPECT_TRUE(engine.carriedState().passage);
    EXPECT_EQ(convert("Ｃ？"), "Ｃ/H/44 ？/H/31");
    EXPECT_FALSE(engine.carriedState().capitals);
    EXPECT_EQ(convert("Ｃ"), "*l/T/01 Ｃ/H/44");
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
