// SPDX-License-Identifier: LGPL-2.1-or-later
// Cell and character counts are std::size_t from the cell stream to the
// translation a caller gets: a text of more cells than an int holds keeps
// its count. Shown on the types and on limits past INT_MAX, which an int
// would turn into small ones, without making 2^31 cells.
#include "Support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace sorelume::test {
namespace {

static_assert(std::is_same_v<decltype(std::declval<const CellStream&>().size()), std::size_t>);
static_assert(std::is_same_v<decltype(std::declval<const InputBuffer&>().length), std::size_t>);
static_assert(std::is_same_v<decltype(Translator::Limits{}.cells), std::size_t>);
static_assert(std::is_same_v<decltype(Translator::Limits{}.characters), std::size_t>);
static_assert(std::is_same_v<decltype(std::declval<const Translation&>().cells.size()), std::size_t>);

TEST(CellCount, LimitsPastIntMaxStopNothing)
{
    EngineFixture f;
    const std::string text = sjis("１２３４５６７８９０１２３４５６７８９０");
    const std::vector<Cell> whole = cellsOf(f.translator->translate(text, Translator::kWhole).cells);
    ASSERT_EQ(whole.size(), 22u) << "the numeric indicator, twenty digits, the line end";
    const std::size_t beyondInt = std::size_t{INT_MAX} + 1;
    // Each of these, cut to an int, is a limit of 1, 0 or a negative one:
    // the text would stop after its first cell or character.
    for (const std::size_t limit : {beyondInt, beyondInt + 2, (std::size_t{1} << 32) + 1, SIZE_MAX}) {
        SCOPED_TRACE(limit);
        const Translation t = f.translator->translate(text, Translator::Limits{limit, limit});
        EXPECT_TRUE(t.complete);
        EXPECT_EQ(cellsOf(t.cells), whole);
    }
}

TEST(CellCount, ALimitStillStopsAtItsCount)
{
    // The same limits well below the text's size do stop it: the test above
    // would also pass if limits were ignored.
    EngineFixture f;
    const std::string text = sjis("１２３４５６７８９０１２３４５６７８９０");
    const Translation byCells = f.translator->translate(text, Translator::Limits{0, 5});
    EXPECT_FALSE(byCells.complete);
    EXPECT_EQ(byCells.cells.size(), 6u) << "stopped once more than 5 cells were held";
    const Translation byCharacters = f.translator->translate(text, Translator::Limits{3, 0});
    EXPECT_TRUE(byCharacters.complete);
    EXPECT_EQ(byCharacters.cells.size(), 5u) << "three digits, their indicator and the line end";
}

} // namespace
} // namespace sorelume::test
