// SPDX-License-Identifier: LGPL-2.1-or-later
// Symbols: the built-in cells, symbol words with their "KK" and "SS"
// blanks, closing marks, katakana closing, the quotation and bracket flags.
#include "ConverterSupport.h"

namespace sorelume::test {
namespace {

using SymbolCells = CellTable;

TEST_P(SymbolCells, GivesTheCellsOfTheRules)
{
    EXPECT_EQ(convert(GetParam().text), GetParam().cells);
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, SymbolCells,
    ::testing::Values(
        // The long vowel mark keeps a katakana passage open.
        CellCase{"カー", "*k/T/30 カ/N/41 ー/H/22 *k/H/30"},
        CellCase{"カーあ", "*k/T/30 カ/N/41 ー/H/22 *k/H/30 あ/N/40"},
        CellCase{"カーカ", "*k/T/30 カ/N/41 ー/H/22 カ/N/41 *k/H/30"},
        // A symbol closes katakana unless katakana follows it.
        CellCase{"カ？カ", "*k/T/30 カ/N/41 ？/N/21 カ/N/41 *k/H/30"},
        CellCase{"カ？あ", "*k/T/30 カ/N/41 *k/H/30 ？/N/21 あ/N/40"},
        CellCase{"カ。カ", "*k/T/30 カ/N/41 *k/H/30 。/T/23 *b/N/00 *k/T/30 カ/N/41 *k/H/30"},
        CellCase{"あ？", "あ/N/40 ？/N/21"},
        // Apostrophe before a number.
        CellCase{"’９８", "*n/T/17 ’/T/10 ９/T/24 ８/H/62"},
        // Period and comma in and out of numbers.
        CellCase{"３．１４", "*n/T/17 ３/T/44 ．/T/20 １/T/40 ４/H/46"},
        CellCase{"です．", "*d/T/02 で/H/76 す/N/47 ．/H/23"},
        CellCase{"あ，い", "あ/N/40 ，/T/10 い/N/60"},
        CellCase{"ａ，ｂ", "*g/T/03 ａ/H/40 ，/T/10 *b/N/00 *g/T/03 ｂ/H/60"},
        // Quotation marks.
        CellCase{"“あ”", "“/T/31 あ/N/40 ”/H/13"},
        CellCase{"あ？”", "あ/N/40 ？/N/21 ”/H/13"},
        // The double arrow: a blank before it outside brackets, always one after.
        CellCase{"あ←→", "あ/N/40 *b/N/00 ←/T/25 *t/H/22 →/H/22 *t/H/52 *b/N/00"},
        CellCase{"（←→）", "（/N/33 ←/T/25 *t/H/22 →/H/22 *t/H/52 ）/N/33"},
        CellCase{"（あ）←→", "（/N/33 あ/N/40 ）/N/33 *b/N/00 ←/T/25 *t/H/22 →/H/22 *t/H/52 *b/N/00"},
        // Blank between two bracketed groups; a blank before a closing mark goes.
        CellCase{"（あ）（い）", "（/N/33 あ/N/40 ）/N/33 *b/N/00 （/N/33 い/N/60 ）/N/33"},
        CellCase{"「あ」「い」", "「/T/30 *t/H/30 あ/N/40 」/T/30 *t/H/30 *b/N/00 「/T/30 *t/H/30 い/N/60 」/T/30 *t/H/30"},
        CellCase{"（あ！）", "（/N/33 あ/N/40 ！/T/32 ）/N/33"},
        CellCase{"あ！い", "あ/N/40 ！/T/32 *b/N/00 い/N/60"},
        CellCase{"あ！", "あ/N/40 ！/T/32"},
        CellCase{"あ！！", "あ/N/40 ！/T/32 ！/T/32"},
        CellCase{"（あ）…", "（/N/33 あ/N/40 ）/N/33 *b/N/00 …/T/22 *t/H/22 *t/H/22"},
        // "KK" asks for a blank before, "SS" for one after.
        CellCase{"あ＝い", "あ/N/40 *b/N/00 ＝/T/24 *t/H/24 *b/N/00 い/N/60"},
        CellCase{"＝い", "＝/T/24 *t/H/24 *b/N/00 い/N/60"},
        CellCase{"あ　＝", "あ/N/40 　/N/00 ＝/T/24 *t/H/24"},
        CellCase{"あ＝　い", "あ/N/40 *b/N/00 ＝/T/24 *t/H/24 　/N/00 い/N/60"},
        CellCase{"あ＝＝", "あ/N/40 *b/N/00 ＝/T/24 *t/H/24 ＝/T/24 *t/H/24"},
        // Signs inside a number keep their cells tied.
        CellCase{"あ＋い", "あ/N/40 *b/N/00 ＋/T/23 *t/H/23 *b/N/00 い/N/60"},
        CellCase{"１＋２", "*n/T/17 １/H/40 *b/N/00 ＋/T/23 *t/T/23 *b/N/00 *n/T/17 ２/H/60"},
        CellCase{"あ＆い", "あ/N/40 ＆/T/74 *t/T/74 い/N/60"},
        // Percent leaves foreign mode for the letters that follow.
        CellCase{"５％ａ", "*n/T/17 ５/H/42 ％/T/34 *t/H/74 ａ/H/40"},
        // Words that begin with dots 5-6.
        CellCase{"＃ａ", "＃/T/03 *t/H/74 ａ/H/40"},
        CellCase{"あ、い", "あ/N/40 、/N/03 *b/N/00 い/N/60"},
        CellCase{"１：２", "*n/T/17 １/H/40 ：/T/03 *t/H/23 ２/H/60"},
        CellCase{"カ・カ", "*k/T/30 カ/N/41 ・/T/03 *t/H/30 カ/N/41 *k/H/30"},
        // The grave accent.
        CellCase{"カ｀カ", "*k/T/30 カ/N/41 ｀/H/30 *k/T/30 カ/N/41 *k/H/30"},
        CellCase{"｀二三", "｀/T/83 二/T/60 三/H/4C"},
        CellCase{"｀二あ", "｀/T/83 二/H/68 あ/N/40"},
        CellCase{"｀１", "｀/T/17 １/H/40"},
        CellCase{"｀ａ", "｀/T/03 ａ/H/40"},
        CellCase{"｀あ", "｀/N/04 あ/N/40"},
        // After katakana the grave ends the passage before a numeral,
        // a number or a Latin word.
        CellCase{"カ｀二", "*k/T/30 カ/N/41 *k/H/30 ｀/T/83 二/H/68"},
        CellCase{"カ｀１", "*k/T/30 カ/N/41 *k/H/30 ｀/T/17 １/H/40"},
        CellCase{"カ｀ａ", "*k/T/30 カ/N/41 *k/H/30 ｀/T/03 ａ/H/40"},
        CellCase{"カ｀あ", "*k/T/30 カ/N/41 ｀/N/04 *k/H/30 あ/N/40"},
        // Row 13 and the row 2 signs that share its words.
        CellCase{"①", "①/N/77"},
        CellCase{"∩", "∩/N/35"},
        CellCase{"\u212B", "\u212B/N/36"},
        CellCase{"あ！〟", "あ/N/40 ！/T/32 〟/N/13"},
        // No symbol word: one blank, taken back before the line end unless
        // a number precedes.
        CellCase{"あ※い", "あ/N/40 *b/N/00 い/N/60"},
        CellCase{"あ※", "あ/N/40"},
        CellCase{"１※", "*n/T/17 １/H/40 *b/N/00"},
        CellCase{"ｶ*", "*b/N/00"}));

using SymbolConverter = ConverterTest;

TEST_F(SymbolConverter, QuotationFlagLastsFromOpeningToClosingMark)
{
    convert("“ａ");
    EXPECT_TRUE(engine.carriedState().quotation);
    // Carried into the next conversion: still no foreign-letter indicator.
    EXPECT_EQ(convert("ｂ？”"), "ｂ/H/60 ？/H/31 ”/H/13");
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
    EXPECT_EQ(convert("あ！。"), "あ/N/40 ！/T/32 。/T/23");
}

} // namespace
} // namespace sorelume::test
