// Line breaking into the line store, and the dot views and clipboard text.
#include "Support.h"

#include <gtest/gtest.h>

namespace sorelume::test {
namespace {

const std::string kSpace = "\x81\x40";
const Cell kEnd{0x98, 'N', kLineEnd};
const std::string kZenkakuOne = "\x82\x50"; // １

std::vector<Cell> repeat(const Cell& cell, int n) { return std::vector<Cell>(static_cast<std::size_t>(n), cell); }

std::vector<Cell> join(std::initializer_list<std::vector<Cell>> parts)
{
    std::vector<Cell> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Breaks a prepared stream as the Convert command does and returns the
// stored lines.
std::vector<std::vector<Cell>> breakAll(EngineFixture& f, const std::vector<Cell>& stream)
{
    f.setStream(stream);
    Engine& e = *f.engine;
    e.lines.current = 0;
    breakIntoLines(e);
    std::vector<std::vector<Cell>> lines;
    for (int i = 0; i < e.lines.current; ++i)
        lines.push_back(cellsOf(e.lines.lines[i]));
    return lines;
}

const Cell kKana{0x40, 'N', "\x82\xa0"};
const Cell kFirstOfTwo{0x44, 'T', "\x88\x9f"};
const Cell kTail{0x12, 'H', "*t"};

TEST(BreakLine, TwentyCellsAndTheLineEndMakeOneLine)
{
    EngineFixture f;
    const auto lines = breakAll(f, join({repeat(kKana, 20), {kEnd}}));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 21u);
}

TEST(BreakLine, TwentyFiveKanaMakeTwentyAndFive)
{
    EngineFixture f;
    const auto lines = breakAll(f, join({repeat(kKana, 25), {kEnd}}));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 20u);
    EXPECT_EQ(lines[1], join({repeat(kKana, 5), {kEnd}}));
}

TEST(BreakLine, TiedPairGoesWholeToTheNextLine)
{
    EngineFixture f;
    const auto lines = breakAll(f, join({repeat(kKana, 19), {kFirstOfTwo, kTail}, repeat(kKana, 3), {kEnd}}));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 19u);
    EXPECT_EQ(lines[1][0], kFirstOfTwo);
}

TEST(BreakLine, NumericIndicatorMovesWithItsDigits)
{
    EngineFixture f;
    const Cell indicator{0x17, 'T', "*n"};
    const Cell digit{0x40, 'H', kZenkakuOne};
    const auto lines = breakAll(f, join({repeat(kKana, 19), {indicator, digit}, {kEnd}}));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 19u);
    EXPECT_EQ(lines[1], (std::vector<Cell>{indicator, digit, kEnd}));
}

TEST(BreakLine, SpaceAtTheBreakEndsTheLineAndFollowingBlanksAreDropped)
{
    EngineFixture f;
    const Cell space{0, 'N', kSpace};
    const auto lines = breakAll(f, join({repeat(kKana, 20), {space, space, {0, 'N', "*b"}}, repeat(kKana, 2), {kEnd}}));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 21u) << "the blank at the break ends the line";
    EXPECT_EQ(lines[1], join({repeat(kKana, 2), {kEnd}}));
}

TEST(BreakLine, TypedBlankStartsTheNextLine)
{
    EngineFixture f;
    const Cell typed{0, 'N', "*B"};
    const auto lines = breakAll(f, join({repeat(kKana, 20), {typed}, repeat(kKana, 2), {kEnd}}));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 20u);
    EXPECT_EQ(lines[1][0], typed);
}

TEST(BreakLine, LongNumberKeepsSixCellsAndRepeatsItsIndicator)
{
    EngineFixture f;
    const Cell indicator{0x17, 'T', "*n"};
    const Cell digit{0x40, 'T', kZenkakuOne};
    const Cell lastDigit{0x40, 'H', kZenkakuOne};
    const auto lines = breakAll(f, join({{indicator}, repeat(digit, 29), {lastDigit, kEnd}}));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], join({{indicator}, repeat(digit, 5)}));
    EXPECT_EQ(lines[1][0], indicator) << "repeated before the sixth digit";
    EXPECT_EQ(lines[1][1], digit);
}

TEST(BreakLine, StreamWithoutLineEndStoresNothing)
{
    EngineFixture f;
    EXPECT_TRUE(breakAll(f, repeat(kKana, 5)).empty());
}

TEST(BreakLine, LineStartMarkBeforeAGroup)
{
    EngineFixture f;
    f.translate("8008");
    const auto lines = breakAll(f, cellsOf(f.engine->cells));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (std::vector<Cell>{{0x01, 'T', "*h"}, {0x80, 'T', "80"}, {0x08, 'H', "08"}, kEnd}));

    f.translate("\u3000" "8008");
    const auto spaced = breakAll(f, cellsOf(f.engine->cells));
    ASSERT_EQ(spaced.size(), 1u);
    EXPECT_EQ(spaced[0], (std::vector<Cell>{{0, 'B', kSpace}, {0x01, 'T', "*h"}, {0x80, 'T', "80"}, {0x08, 'H', "08"}, kEnd}));
}

TEST(BreakLine, GroupWithDotThreeOrSixGetsNoMark)
{
    EngineFixture f;
    f.translate("9008"); // 0x90: upper left and dot 3
    const auto lines = breakAll(f, cellsOf(f.engine->cells));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0][0], (Cell{0x90, 'T', "90"}));
}

TEST(BreakLine, ManyLinesStayInsideTheStore)
{
    // 80 kanji-like pairs tied together make lines of the lower bound; every
    // line is kept and nothing is written outside the store.
    EngineFixture f;
    std::vector<Cell> stream;
    for (int i = 0; i < 150; ++i)
        stream.push_back({0x40, 'T', "\x88\x9f"});
    stream.push_back({0x40, 'H', "\x88\x9f"});
    stream.push_back(kEnd);
    const auto lines = breakAll(f, stream);
    std::size_t cells = 0;
    for (const auto& line : lines) {
        EXPECT_GE(line.size(), 4u);
        cells += line.size();
    }
    EXPECT_EQ(cells, stream.size());
}

// --- Convert command and drawing ----------------------------------------

std::string repeatText(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST(Render, WorkedExample4117)
{
    EngineFixture f;
    f.convertText("4117");
    EXPECT_EQ(f.engine->lines.count, 1);
    const std::string space = "\u3000";
    const std::string rows[4] = {"\u3000－－\u3000－－\u3000", "\u3000●－\u3000－●\u3000", "\u3000－－\u3000－●\u3000",
                                 "\u3000－●\u3000●●\u3000"};
    const std::string mirrors[4] = {"－－\u3000－－\u3000", "○－\u3000－○\u3000", "○－\u3000－－\u3000",
                                    "○○\u3000○－\u3000"};
    std::string raised;
    std::string recessed;
    for (int r = 0; r < 4; ++r) {
        raised += rows[r] + repeatText(space, 54) + "\r\n";
        recessed += repeatText(space, 55) + mirrors[r] + "\r\n";
    }
    raised += "\r\n";
    recessed += "\r\n";
    Codec c;
    EXPECT_EQ(c.toUtf8(std::string(f.views->raised, static_cast<std::size_t>(f.views->raisedLength))), raised);
    EXPECT_EQ(c.toUtf8(std::string(f.views->recessed, static_cast<std::size_t>(f.views->recessedLength))), recessed);

    // The clipboard: 39 characters of each row, then the other 22.
    ASSERT_EQ(f.views->clipboardLength, 508);
    const std::string sjisRaised(f.views->raised, static_cast<std::size_t>(f.views->raisedLength));
    std::string expected;
    std::string second;
    for (int r = 0; r < 4; ++r) {
        const std::string row = sjisRaised.substr(static_cast<std::size_t>(r) * 124, 122);
        expected += row.substr(0, 78) + "\r\n";
        second += row.substr(78) + "\r\n";
    }
    expected += "\r\n" + second + "\r\n";
    EXPECT_EQ(std::string(f.views->clipboard, 508), expected);
}

TEST(Render, OnlyTwoLinesAreShown)
{
    EngineFixture f;
    f.convertText(repeatText("41", 50));
    EXPECT_EQ(f.engine->lines.stored, 3);
    EXPECT_EQ(f.engine->lines.count, 2);
    EXPECT_EQ(f.engine->lines.current, 0);
    // Two blocks of four rows and an empty line in each view.
    int lineEnds = 0;
    for (int i = 0; i < f.views->raisedLength; ++i)
        lineEnds += f.views->raised[i] == '\n';
    EXPECT_EQ(lineEnds, 10);
}

TEST(Render, LineOf21CellsFoldsAt78Bytes)
{
    EngineFixture f;
    f.convertText(repeatText("41", 20) + "\u3000" + "41");
    ASSERT_GE(f.engine->lines.count, 1);
    const std::string clip(f.views->clipboard, static_cast<std::size_t>(f.views->clipboardLength));
    // Row of 64 characters: 78 bytes and then 52 bytes with the line end.
    EXPECT_EQ(clip.find("\r\n"), 78u);
    const std::size_t secondBlock = clip.find("\r\n\r\n") + 4;
    EXPECT_EQ(clip.find("\r\n", secondBlock) - secondBlock, 50u);
}

TEST(Render, ForcedLineEndStopsTheDrawing)
{
    EngineFixture f;
    f.convertText("41\\\\42");
    const std::string raised(f.views->raised, static_cast<std::size_t>(f.views->raisedLength));
    const std::string row2 = raised.substr(124, 122);
    EXPECT_EQ(Codec().toUtf8(row2.substr(0, 8)), "\u3000●－\u3000");
    EXPECT_EQ(Codec().toUtf8(row2.substr(8, 6)), "\u3000\u3000\u3000") << "cells after the forced end are not drawn";
}

TEST(Convert, EmptyTextChangesNothingButTheCurrentLine)
{
    EngineFixture f;
    f.convertText("41");
    f.engine->lines.current = 1;
    const std::string before(f.views->raised, static_cast<std::size_t>(f.views->raisedLength));
    f.convertText("");
    EXPECT_FALSE(f.views->drawn);
    EXPECT_EQ(f.engine->lines.current, 0);
    EXPECT_EQ(f.engine->lines.count, 1);
}

TEST(Convert, TextWithoutLineEndGivesNoLineAndEmptyViews)
{
    EngineFixture f;
    f.convertText("41\\");
    EXPECT_TRUE(f.views->drawn);
    EXPECT_EQ(f.engine->lines.count, 0);
    EXPECT_EQ(f.views->raisedLength, 0);
    EXPECT_EQ(f.views->clipboardLength, 0);
}

} // namespace
} // namespace sorelume::test
