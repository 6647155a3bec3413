// SPDX-License-Identifier: LGPL-2.1-or-later
// Kana: blanks after numbers and foreign words, the katakana indicator,
// prefixes, contracted and special sounds and the built-in cells.
#include "ConverterSupport.h"

namespace sorelume::test {
namespace {

using KanaCells = CellTable;

TEST_P(KanaCells, GivesTheCellsOfTheRules)
{
    EXPECT_EQ(convert(GetParam().text), GetParam().cells);
}

INSTANTIATE_TEST_SUITE_P(
    Kana, KanaCells,
    ::testing::Values(
        // A blank separates the kana that would read as digits from a number.
        CellCase{"１あ", "*n/T/17 １/H/40 *b/N/00 あ/N/40"},
        CellCase{"１ろ", "*n/T/17 １/H/40 *b/N/00 ろ/N/26"},
        CellCase{"１か", "*n/T/17 １/H/40 か/N/41"},
        CellCase{"１が", "*n/T/17 １/H/40 *d/T/02 が/H/41"},
        CellCase{"１ア", "*n/T/17 １/H/40 *k/T/30 ア/N/40 *k/H/30"},
        // Any kana after a foreign word.
        CellCase{"ａか", "*g/T/03 ａ/H/40 *b/N/00 か/N/41"},
        CellCase{"ａア", "*g/T/03 ａ/H/40 *b/N/00 *k/T/30 ア/N/40 *k/H/30"},
        // Katakana indicator opening and closing.
        CellCase{"カか", "*k/T/30 カ/N/41 *k/H/30 か/N/41"},
        CellCase{"かカ", "か/N/41 *k/T/30 カ/N/41 *k/H/30"},
        // Contracted sounds; the pair forms that combine and those that do not.
        CellCase{"キャ", "*k/T/30 キ/T/04 ャ/H/41 *k/H/30"},
        CellCase{"きゃ", "き/T/04 ゃ/H/41"},
        CellCase{"キゃ", "*k/T/30 キ/T/04 ゃ/H/41 *k/H/30"},
        CellCase{"きャ", "き/N/61 *k/T/30 *c/T/06 ャ/H/14 *k/H/30"},
        CellCase{"ぎょ", "ぎ/T/06 ょ/H/25"},
        CellCase{"ぴゅ", "ぴ/T/05 ゅ/H/55"},
        CellCase{"ちょう", "ち/T/04 ょ/H/36 う/N/44"},
        CellCase{"ふゅ", "ふ/T/05 ゅ/H/15"},
        CellCase{"てゅ", "て/T/05 ゅ/H/56"},
        CellCase{"でゅ", "で/T/07 ゅ/H/56"},
        CellCase{"ふゃ", "ふ/T/05 ゃ/H/14"},
        CellCase{"かゃ", "か/T/04 ゃ/H/41"},
        // Special sounds.
        CellCase{"ティ", "*k/T/30 テ/T/04 ィ/H/72 *k/H/30"},
        CellCase{"ディ", "*k/T/30 デ/T/06 ィ/H/72 *k/H/30"},
        CellCase{"ウィ", "*k/T/30 ウ/T/21 ィ/H/60 *k/H/30"},
        CellCase{"ファ", "*k/T/30 フ/T/21 ァ/H/51 *k/H/30"},
        CellCase{"グァ", "*k/T/30 グ/T/23 ァ/H/41 *k/H/30"},
        CellCase{"トゥ", "*k/T/30 ト/T/21 ゥ/H/56 *k/H/30"},
        CellCase{"ピェ", "*k/T/30 ピ/T/05 ェ/H/75 *k/H/30"},
        CellCase{"あぁ", "あ/N/40 *c/T/06 ぁ/H/40"},
        // Voiced, semi-voiced and small kana standing alone.
        CellCase{"が", "*d/T/02 が/H/41"},
        CellCase{"づ", "*d/T/02 づ/H/56"},
        CellCase{"ぱ", "*p/T/01 ぱ/H/51"},
        CellCase{"っ", "っ/H/20"},
        CellCase{"ぁ", "*c/T/06 ぁ/H/40"},
        CellCase{"ゎ", "*c/T/06 ゎ/H/10"},
        // ヴ and its combinations.
        CellCase{"ヴ", "*k/T/30 *d/T/02 ヴ/H/44 *k/H/30"},
        CellCase{"ヴァ", "*k/T/30 ヴ/T/23 ァ/H/51 *k/H/30"},
        CellCase{"ヴィ", "*k/T/30 ヴ/T/23 ィ/H/71 *k/H/30"},
        CellCase{"ヴェ", "*k/T/30 ヴ/T/23 ェ/H/75 *k/H/30"},
        CellCase{"ヴォ", "*k/T/30 ヴ/T/23 ォ/H/35 *k/H/30"},
        CellCase{"ヴャ", "*k/T/30 ヴ/T/07 ャ/H/14 *k/H/30"},
        CellCase{"ヴュ", "*k/T/30 ヴ/T/07 ュ/H/15 *k/H/30"},
        CellCase{"ヴョ", "*k/T/30 ヴ/T/07 ョ/H/16 *k/H/30"},
        CellCase{"ヴゥ", "*k/T/30 *d/T/02 ヴ/H/44 *c/T/06 ゥ/H/44 *k/H/30"},
        CellCase{"ヴぁ", "*k/T/30 *d/T/02 ヴ/H/44 *k/H/30 *c/T/06 ぁ/H/40"},
        // ヵ and ヶ never take the katakana indicator and end a passage.
        CellCase{"ヵ", "ヵ/T/03 *t/H/41"},
        CellCase{"ヶ", "ヶ/T/03 *t/H/65"},
        CellCase{"カヵカ", "*k/T/30 カ/N/41 ヵ/T/03 *t/H/41 *k/T/30 カ/N/41 *k/H/30"},
        // わ/を/ゐ/ゑ with "゛".
        CellCase{"わ゛", "わ/T/02 ゛/H/10"},
        CellCase{"を゛", "を/T/02 ゛/H/12"},
        CellCase{"ヲ゛", "*k/T/30 ヲ/T/02 ゛/H/12 *k/H/30"},
        CellCase{"ヰ゛", "*k/T/30 ヰ/T/07 ゛/H/60 *k/H/30"},
        CellCase{"ゑ゛", "ゑ/T/07 ゛/H/64"},
        CellCase{"ゐ", "ゐ/T/05 *t/H/60"},
        CellCase{"ヱ", "*k/T/30 ヱ/T/05 *t/H/64 *k/H/30"},
        CellCase{"ゎ゛", "*c/T/06 ゎ/H/10 ゛/N/02"},
        CellCase{"か゛い", "か/N/41 ゛/N/02 い/N/60"}));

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
    EXPECT_EQ(describe(engine), "キ/T/04 ャ/H/41");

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
    EXPECT_EQ(convert("カ@/"), "*k/T/30 カ/N/41 @//N/00");
    EXPECT_EQ(convert("カ@/カ"), "*k/T/30 カ/N/41 @//N/00 カ/N/41 *k/H/30");
    EXPECT_FALSE(inside.state().katakanaHeld);
}

TEST_F(KanaConverter, KanaWithoutACellGetsTheNoEntryDotByte)
{
    dictionary.section1[1].key = 0; // あ leaves the table
    dictionary.indexSection1();
    EXPECT_EQ(convert("あ"), "あ/N/FF");
}

} // namespace
} // namespace sorelume::test
