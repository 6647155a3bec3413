// SPDX-License-Identifier: LGPL-2.1-or-later
// Line breaking into the line store, and the dot views and clipboard text.
#include "Support.h"

#include "layout/UnicodeBraille.h"

#include <gtest/gtest.h>

#include <algorithm>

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
std::vector<std::vector<Cell>> breakAll(EngineFixture&, const std::vector<Cell>& stream)
{
    return EngineFixture::breakAll(stream);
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
    const auto lines = breakAll(f, f.translate("8008"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (std::vector<Cell>{{0x01, 'T', "*h"}, {0x80, 'T', "80"}, {0x08, 'H', "08"}, kEnd}));

    const auto spaced = breakAll(f, f.translate("\u3000" "8008"));
    ASSERT_EQ(spaced.size(), 1u);
    EXPECT_EQ(spaced[0], (std::vector<Cell>{{0, 'B', kSpace}, {0x01, 'T', "*h"}, {0x80, 'T', "80"}, {0x08, 'H', "08"}, kEnd}));
}

TEST(BreakLine, GroupWithDotThreeOrSixGetsNoMark)
{
    EngineFixture f;
    const auto lines = breakAll(f, f.translate("9008")); // 0x90: upper left and dot 3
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

// --- Other widths ---------------------------------------------------------

bool isAddedMark(const Cell& c) { return c.code == "*h" || c.code == "*n"; }
bool isBlank(const Cell& c) { return c.dot == 0 && c.code[1] != 'B'; }

// The cells that must survive breaking: all but blanks and marks.
std::vector<Cell> kept(const std::vector<Cell>& cells)
{
    std::vector<Cell> out;
    for (const Cell& c : cells)
        if (!isBlank(c) && !isAddedMark(c))
            out.push_back(c);
    return out;
}

TEST(BreakLine, AnyWidthKeepsEveryCellAndEnds)
{
    const Cell kanji[3] = {{0x44, 'T', "\x88\x9f"}, {0x12, 'T', "*t"}, {0x21, 'H', "*t"}};
    const Cell digit{0x40, 'T', kZenkakuOne};
    const Cell space{0, 'N', kSpace};
    std::vector<Cell> kanjiRun;
    for (int i = 0; i < 12; ++i)
        kanjiRun.insert(kanjiRun.end(), std::begin(kanji), std::end(kanji));
    const std::vector<std::vector<Cell>> streams = {
        join({repeat(kKana, 50), {kEnd}}),
        join({kanjiRun, {kEnd}}),
        join({{{0x17, 'T', "*n"}}, repeat(digit, 30), {{0x40, 'H', kZenkakuOne}, kEnd}}),
        join({{{0x80, 'T', "80"}, {0x08, 'H', "08"}, space}, repeat(space, 5), {{0x80, 'T', "80"}, {0x08, 'H', "08"}},
              repeat(kKana, 7), {kEnd}}),
        join({repeat(kKana, 3), repeat(space, 45), repeat(kKana, 3), {kEnd}}),
    };
    for (const int width : {1, 2, 3, 4, 5, 6, 7, 19, 20, 21, 32, 40, 1000, 1 << 20}) {
        for (std::size_t s = 0; s < streams.size(); ++s) {
            SCOPED_TRACE("width " + std::to_string(width) + ", stream " + std::to_string(s));
            const auto lines = EngineFixture::breakAll(streams[s], width);
            std::vector<Cell> all;
            for (const auto& line : lines) {
                ASSERT_FALSE(line.empty());
                for (std::size_t i = static_cast<std::size_t>(width) + 1; i < line.size(); ++i)
                    EXPECT_EQ(line[i].code, kSpace) << "only blanks from spaces go past the width";
                all.insert(all.end(), line.begin(), line.end());
            }
            EXPECT_EQ(kept(all), kept(streams[s]));
            EXPECT_EQ(all.back(), kEnd);
        }
    }
}

TEST(BreakLine, AUnitWiderThanTheLineIsCutAtTheWidth)
{
    const Cell kanji[3] = {{0x44, 'T', "\x88\x9f"}, {0x12, 'T', "*t"}, {0x21, 'H', "*t"}};
    const std::vector<Cell> stream = {kanji[0], kanji[1], kanji[2], kEnd};
    EXPECT_EQ(EngineFixture::breakAll(stream, 1),
              (std::vector<std::vector<Cell>>{{kanji[0]}, {kanji[1]}, {kanji[2], kEnd}}));
    EXPECT_EQ(EngineFixture::breakAll(stream, 2), (std::vector<std::vector<Cell>>{{kanji[0], kanji[1]}, {kanji[2], kEnd}}));
    // Where the unit fits, it goes whole to the next line.
    const std::vector<Cell> after = {kKana, kKana, kanji[0], kanji[1], kanji[2], kEnd};
    EXPECT_EQ(EngineFixture::breakAll(after, 4),
              (std::vector<std::vector<Cell>>{{kKana, kKana}, {kanji[0], kanji[1], kanji[2], kEnd}}));
}

TEST(BreakLine, FortyCellsALine)
{
    const auto lines = EngineFixture::breakAll(join({repeat(kKana, 60), {kEnd}}), 40);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 40u);
    EXPECT_EQ(lines[1], join({repeat(kKana, 20), {kEnd}}));
}

TEST(BreakLine, MarksNeedAWidthOfTwo)
{
    const Cell digit{0x40, 'T', kZenkakuOne};
    const std::vector<Cell> digits = {{0x17, 'T', "*n"}, digit, digit, {0x40, 'H', kZenkakuOne}, kEnd};
    EXPECT_EQ(EngineFixture::breakAll(digits, 2)[1][0], (Cell{0x17, 'T', "*n"})) << "the indicator is repeated";
    int indicators = 0;
    for (const auto& line : EngineFixture::breakAll(digits, 1))
        for (const Cell& c : line)
            indicators += c.code == "*n";
    EXPECT_EQ(indicators, 1) << "at width 1 no mark is added";
}

TEST(BreakLine, AViewOfTheCellsGivesTheLinesOfTheCopy)
{
    const Cell digit{0x40, 'T', kZenkakuOne};
    const Cell space{0, 'N', kSpace};
    const Cell group[2] = {{0x80, 'T', "80"}, {0x08, 'H', "08"}};
    const std::vector<std::vector<Cell>> streams = {
        join({repeat(kKana, 50), {kEnd}}),
        join({{{0x17, 'T', "*n"}}, repeat(digit, 30), {{0x40, 'H', kZenkakuOne}, kEnd}}), // indicator in front
        join({{group[0], group[1], space}, repeat(kKana, 17), {space, group[0], group[1]}, repeat(kKana, 30), {kEnd}}),
        join({{space, group[0], group[1]}, repeat(kKana, 3), {kEnd}}), // the blank becomes the mark
        join({repeat(kKana, 25)}),                                     // no line end
    };
    const auto engineCells = [](const std::vector<Cell>& stream) {
        std::vector<sorelume::Cell> cells;
        for (const Cell& c : stream)
            cells.push_back({static_cast<std::uint8_t>(c.dot), c.cls, {c.code[0], c.code[1]}});
        return cells;
    };
    // The marks, seen through the view.
    {
        const std::vector<sorelume::Cell> cells = engineCells(streams[3]);
        LineBreaker breaker(cells, 20);
        std::vector<sorelume::Cell> scratch;
        std::span<const sorelume::Cell> view;
        ASSERT_TRUE(breaker.next(view, scratch));
        EXPECT_EQ(cellsOf(view), join({{{0x01, 'T', "*h"}, group[0], group[1]}, repeat(kKana, 3), {kEnd}}));
    }
    {
        const std::vector<sorelume::Cell> cells = engineCells(streams[1]);
        LineBreaker breaker(cells, 20);
        std::vector<sorelume::Cell> scratch;
        std::span<const sorelume::Cell> view;
        ASSERT_TRUE(breaker.next(view, scratch));
        EXPECT_NE(view.data(), scratch.data()) << "the indicator of the text itself";
        ASSERT_TRUE(breaker.next(view, scratch));
        ASSERT_EQ(view.size(), 6u);
        EXPECT_EQ(cellsOf(view), join({{{0x17, 'T', "*n"}}, repeat(digit, 5)})) << "the indicator repeated";
    }
    // Every line as the copy gives it, at any width.
    for (const int width : {1, 2, 3, 6, 20, 40}) {
        for (std::size_t s = 0; s < streams.size(); ++s) {
            SCOPED_TRACE("width " + std::to_string(width) + ", stream " + std::to_string(s));
            const std::vector<sorelume::Cell> cells = engineCells(streams[s]);
            for (const bool keepUnfinished : {false, true}) {
                LineBreaker copying(cells, width, keepUnfinished);
                LineBreaker viewing(cells, width, keepUnfinished);
                std::vector<sorelume::Cell> copy;
                std::vector<sorelume::Cell> scratch;
                std::span<const sorelume::Cell> view;
                for (bool more = true; more;) {
                    more = copying.next(copy);
                    ASSERT_EQ(viewing.next(view, scratch), more);
                    EXPECT_EQ(cellsOf(view), cellsOf(copy));
                    const bool marked = std::any_of(copy.begin(), copy.end(), [](const sorelume::Cell& c) {
                        return c.codeIs('*', 'h') || c.codeIs('*', 'n');
                    });
                    if (more && !marked) {
                        EXPECT_TRUE(view.data() >= cells.data() && view.data() < cells.data() + cells.size())
                            << "a line without a mark is no copy";
                    }
                }
            }
        }
    }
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
    EXPECT_EQ(f.conversion.shown, 1);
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
    EXPECT_EQ(c.toUtf8(f.conversion.views.raised), raised);
    EXPECT_EQ(c.toUtf8(f.conversion.views.recessed), recessed);

    // The clipboard: 39 characters of each row, then the other 22.
    ASSERT_EQ(static_cast<int>(f.conversion.views.clipboard.size()), 508);
    const std::string sjisRaised = f.conversion.views.raised;
    std::string expected;
    std::string second;
    for (int r = 0; r < 4; ++r) {
        const std::string row = sjisRaised.substr(static_cast<std::size_t>(r) * 124, 122);
        expected += row.substr(0, 78) + "\r\n";
        second += row.substr(78) + "\r\n";
    }
    expected += "\r\n" + second + "\r\n";
    EXPECT_EQ(f.conversion.views.clipboard.substr(0, 508), expected);
}

TEST(Render, OnlyTwoLinesAreShown)
{
    EngineFixture f;
    f.convertText(repeatText("41", 50));
    EXPECT_EQ(f.conversion.lines.size(), 3);
    EXPECT_EQ(f.conversion.shown, 2);
    EXPECT_EQ(f.conversion.current, 0);
    // Two blocks of four rows and an empty line in each view.
    int lineEnds = 0;
    for (int i = 0; i < static_cast<int>(f.conversion.views.raised.size()); ++i)
        lineEnds += f.conversion.views.raised[static_cast<std::size_t>(i)] == '\n';
    EXPECT_EQ(lineEnds, 10);
}

TEST(Render, LineOf21CellsFoldsAt78Bytes)
{
    EngineFixture f;
    f.convertText(repeatText("41", 20) + "\u3000" + "41");
    ASSERT_GE(f.conversion.shown, 1);
    const std::string clip = f.conversion.views.clipboard;
    // Row of 64 characters: 78 bytes and then 52 bytes with the line end.
    EXPECT_EQ(clip.find("\r\n"), 78u);
    const std::size_t secondBlock = clip.find("\r\n\r\n") + 4;
    EXPECT_EQ(clip.find("\r\n", secondBlock) - secondBlock, 50u);
}

TEST(Render, ForcedLineEndStopsTheDrawing)
{
    EngineFixture f;
    f.convertText("41\\\\42");
    const std::string raised = f.conversion.views.raised;
    const std::string row2 = raised.substr(124, 122);
    EXPECT_EQ(Codec().toUtf8(row2.substr(0, 8)), "\u3000●－\u3000");
    EXPECT_EQ(Codec().toUtf8(row2.substr(8, 6)), "\u3000\u3000\u3000") << "cells after the forced end are not drawn";
}

TEST(Render, UnicodeLineStopsAtItsFirstLineEndWhereverItIs)
{
    // Lines of every length up to a few steps of four cells, with a line
    // end at every place or none; the text after the existing output.
    for (std::size_t length = 0; length <= 13; ++length) {
        for (std::size_t lineEnd = 0; lineEnd <= length; ++lineEnd) {
            SCOPED_TRACE("length " + std::to_string(length) + ", line end at " + std::to_string(lineEnd));
            std::vector<sorelume::Cell> line;
            for (std::size_t i = 0; i < length; ++i)
                line.push_back({static_cast<std::uint8_t>((i * 37 + 1) % 0x90), 'N', {'\x82', '\xa0'}});
            if (lineEnd < length)
                line[lineEnd] = {kLineEndDots, 'N', {'\x98', '\x9e'}};
            if (lineEnd + 2 < length)
                line[lineEnd + 2] = {kLineEndDots, 'N', {'\x98', '\x9e'}};
            std::string expected = "before";
            for (std::size_t i = 0; i < std::min(lineEnd, length); ++i)
                appendUnicodeCell(line[i].dots, expected);
            expected += '\n';
            std::string out = "before";
            appendUnicodeLine(line, out);
            EXPECT_EQ(out, expected);
            // The same in each dot layout, the kana system's 6-dot one too.
            for (const DotLayout layout : {DotLayout::Kantenji, DotLayout::SixDot}) {
                std::string drawn = "before";
                for (std::size_t i = 0; i < std::min(lineEnd, length); ++i)
                    appendUnicodeBraille(unicodePattern(line[i].dots, layout), drawn);
                drawn += '\n';
                out = "before";
                appendUnicodeLine(line, out, layout);
                EXPECT_EQ(out, drawn) << (layout == DotLayout::SixDot ? "6-dot" : "Kantenji");
            }
        }
    }
}

TEST(Convert, EmptyTextChangesNothingButTheCurrentLine)
{
    EngineFixture f;
    f.convertText("41");
    f.conversion.current = 1;
    const std::string before = f.conversion.views.raised;
    f.convertText("");
    EXPECT_FALSE(f.conversion.drawn);
    EXPECT_EQ(f.conversion.current, 0);
    EXPECT_EQ(f.conversion.shown, 1);
}

TEST(Convert, TextWithoutLineEndGivesNoLineAndEmptyViews)
{
    EngineFixture f;
    f.convertText("41\\");
    EXPECT_TRUE(f.conversion.drawn);
    EXPECT_EQ(f.conversion.shown, 0);
    EXPECT_EQ(static_cast<int>(f.conversion.views.raised.size()), 0);
    EXPECT_EQ(static_cast<int>(f.conversion.views.clipboard.size()), 0);
}

} // namespace
} // namespace sorelume::test
