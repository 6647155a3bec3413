// SPDX-License-Identifier: LGPL-2.1-or-later
// Half-width voiced and semi-voiced marks: they join the kana before them
// that can take them, and any other character keeps the mark as a
// character of its own.
#include "Support.h"

#include <gtest/gtest.h>

namespace sorelume::test {
namespace {

struct Equivalence {
    const char* typed;    // with half-width marks
    const char* same;     // the text it must translate as
};

TEST(HalfWidthMarks, JoinOnlyWhatCanTakeThem)
{
    const Equivalence cases[] = {
        // Joined: one character.
        {"ｶﾞ", "ガ"}, {"ﾊﾟ", "パ"}, {"ｳﾞ", "ヴ"}, {"ﾄﾞ", "ド"}, {"ﾂﾞ", "ヅ"},
        {"かﾞ", "が"}, {"ほﾟ", "ぽ"}, {"ゝﾞ", "ゞ"}, {"ヽﾞ", "ヾ"},
        {"ｱｶﾞ", "アガ"}, {"ｱﾊﾟ", "アパ"}, // the mark two slots ahead
        // Kept: the mark becomes the full-width mark after the character.
        {"ｱﾞ", "ア゛"}, {"ｶﾟ", "カ゜"}, {"あﾞ", "あ゛"}, {"うﾞ", "う゛"},
        {"ガﾞ", "ガ゛"}, {"ﾊﾞﾟ", "バ゜"}, {"ﾞ", "゛"}, {"Ａﾞ", "Ａ゛"},
        {"漢ﾞ", "漢゛"}, {"ッﾞ", "ッ゛"}, {"ｱｱﾞ", "アア゛"}, {"ｱＡﾞ", "アＡ゛"},
        {"ｰﾞ", "ー゛"}, {"、ﾟ", "、゜"},
    };
    for (const Equivalence& c : cases) {
        EngineFixture typed;
        EngineFixture same;
        EXPECT_EQ(typed.translate(c.typed), same.translate(c.same)) << c.typed;
    }
}

// A page end followed by a voiced mark: the mark must not turn the page
// end's form feed into a carriage return that cuts the text there.
TEST(HalfWidthMarks, APageEndKeepsTheTextAfterIt)
{
    EngineFixture typed;
    EngineFixture same;
    const std::vector<Cell> cells = typed.translate("41\u333b\uff9e42");
    EXPECT_EQ(cells, same.translate("41\u333b\u309b42"));
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.back(), (Cell{0x98, 'N', kLineEnd}));
    EXPECT_NE(std::find(cells.begin(), cells.end(), Cell{0x42, 'N', "42"}), cells.end());
}

} // namespace
} // namespace sorelume::test
