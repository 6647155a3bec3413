// SPDX-License-Identifier: LGPL-2.1-or-later
// Kana: blanks after numbers and foreign words, the katakana indicator,
// prefixes, contracted and special sounds and the built-in cells.
#include "ConverterSupport.h"

namespace sorelume::test {
namespace {

using KanaCells = CaseTable;

TEST_P(KanaCells, GivesTheBrailleOfTheRules)
{
    expectCase(convertCells(GetParam().text), GetParam());
}

// The cases: tests/converters/cases/kana.txt
INSTANTIATE_TEST_SUITE_P(Kana, KanaCells, ::testing::ValuesIn(readCases("kana.txt")));

using KanaConverter = ConverterTest;

TEST_F(KanaConverter, UsesUpTheSmallKanaAndMovesTheWindow)
{
    const Slot current = slotOf(sjis("キ").c_str());
    Slot next = slotOf(sjis("ャ").c_str());
    Slot nextButOne = slotOf(sjis("あ").c_str());
    inside.state().mode = Mode::Katakana;
    inside.convertKana(current, next, nextButOne);
    EXPECT_EQ(inside.state().lookahead, 1);
    EXPECT_STREQ(next, sjis("あ").c_str());
    EXPECT_EQ(readable(engineCells()), "⠐⢂ TH");

    // A pair at the end of the text leaves the next slot empty.
    next = slotOf(sjis("ャ").c_str());
    nextButOne.setByte(0);
    inside.state().lookahead = 0;
    inside.convertKana(current, next, nextButOne);
    EXPECT_EQ(next[0], 0);
}

TEST_F(KanaConverter, ModesAfterTheKana)
{
    Slot next('\r', 0);
    const Slot nextButOne('\n', 0);
    const struct {
        Mode before;
        const char* kana;
        Mode after;
    } cases[] = {
        {Mode::Numeric, "う", Mode::Kana}, {Mode::Numeric, "か", Mode::Kana}, {Mode::Numeric, "カ", Mode::Katakana},
        {Mode::Foreign, "カ", Mode::Katakana}, {Mode::Katakana, "ヶ", Mode::Kana}, {Mode::Symbol, "ヴ", Mode::Katakana},
        {Mode::KanjiNumeral, "ぁ", Mode::Kana},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kana);
        inside.state().mode = c.before;
        const Slot current = slotOf(sjis(c.kana).c_str());
        inside.convertKana(current, next, nextButOne);
        EXPECT_EQ(inside.state().mode, c.after);
    }
}

TEST_F(KanaConverter, KatakanaAfterTheSlashCommandClearsTheFlag)
{
    // "@/" keeps the passage open at the line end; a following katakana
    // clears the flag so that the line end closes it again.
    EXPECT_EQ(readable(convertCells("カ@/")), "⡄⢂⠀ TNN");
    EXPECT_EQ(readable(convertCells("カ@/カ")), "⡄⢂⠀⢂⡄ TNNNH");
    EXPECT_FALSE(inside.state().katakanaHeld);
}

TEST_F(KanaConverter, KanaWithoutACellGetsTheNoEntryDotByte)
{
    dictionary.section1[1].key = 0; // あ leaves the table
    dictionary.indexSection1();
    EXPECT_EQ(readable(convertCells("あ")), "⣿ N");
}

} // namespace
} // namespace sorelume::test
