// SPDX-License-Identifier: LGPL-2.1-or-later
// The BrlAPI display against a real brltty driving a fake Braille Memo.
#include "device/BrailleDots.h"
#include "device/BrlapiDisplay.h"

#include "FakeBrailleMemo.h"

#include <brlapi.h>

#include <gtest/gtest.h>

#include <poll.h>

namespace sorelume::testing {
namespace {

constexpr unsigned long kWindowId = 0x2400007;

// Waits for the display's connection to have something to read.
bool awaitReadable(int fd, int milliseconds = 8000)
{
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, milliseconds) == 1;
}

DisplayCommand awaitCommand(BrlapiDisplay& display)
{
    for (int round = 0; round < 40; ++round) {
        if (!awaitReadable(display.fileDescriptor(), 200))
            continue;
        const DisplayCommand command = display.readCommand();
        if (command != DisplayCommand::None)
            return command;
    }
    return DisplayCommand::None;
}

// Line one: a Kantenji cell with both upper dots, every Braille dot, a
// line end; line two: twenty cells, longer than the display.
const BrlapiDisplay::Line kFirst = {0x88, 0x40, 0x20, 0x10, 0x04, 0x02, 0x01, 0x80, 0x08, 0xFF, 0x98};
BrlapiDisplay::Line twentyCells()
{
    BrlapiDisplay::Line line;
    for (std::uint8_t i = 1; i <= 20; ++i)
        line.push_back(i);
    return line;
}

class BrlapiDisplayTest : public ::testing::Test, protected BrlttyOnFakeDevice {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startBrltty());
        ASSERT_TRUE(display.connect()) << int(client.error()) << client.errorText() << brltty.readLog();
    }

    WatchedClient client;
    BrlapiDisplay display{client};
};

TEST(BrailleDots, KantenjiLayoutAndControlValues)
{
    // Upper row on top (dots 1 and 4), the six dots below it.
    EXPECT_EQ(displayPattern(0x80), BRLAPI_DOT1);
    EXPECT_EQ(displayPattern(0x08), BRLAPI_DOT4);
    EXPECT_EQ(displayPattern(0x40), BRLAPI_DOT2);
    EXPECT_EQ(displayPattern(0x20), BRLAPI_DOT3);
    EXPECT_EQ(displayPattern(0x10), BRLAPI_DOT7);
    EXPECT_EQ(displayPattern(0x04), BRLAPI_DOT5);
    EXPECT_EQ(displayPattern(0x02), BRLAPI_DOT6);
    EXPECT_EQ(displayPattern(0x01), BRLAPI_DOT8);
    for (std::uint8_t control : kControlDotBytes)
        EXPECT_EQ(displayPattern(control), 0) << int(control);
    // Upper-row bits that are not a control value are shown as they are.
    EXPECT_EQ(displayPattern(0x8B), BRLAPI_DOT1 | BRLAPI_DOT4 | BRLAPI_DOT6 | BRLAPI_DOT8);
    // Same as the Unicode view: U+2800 plus the pattern (dots 2 and 3 of
    // the six-dot cell, 0x30, are U+2844: dots 3 and 7).
    EXPECT_EQ(0x2800 + eightDotPattern(0x30), 0x2844);
}

// A 6-dot kana cell (dot byte as typed: bit 6 dot 1 ... bit 0 dot 6) shows
// with dot 1 on top; in the Kantenji layout the same byte sits a row lower.
TEST(BrailleDots, KanaCellsShowWithDotOneOnTop)
{
    const struct {
        std::uint8_t dots, kantenji, kana;
    } cases[] = {
        {0x40, BRLAPI_DOT2, BRLAPI_DOT1},                               // dot 1
        {0x01, BRLAPI_DOT8, BRLAPI_DOT6},                               // dot 6
        {0x7F & ~0x08, 0xFF & ~(BRLAPI_DOT1 | BRLAPI_DOT4) & 0xFF, 0x3F}, // all six dots
        {0x98, 0, 0},                                                   // line end: blank
    };
    for (const auto& c : cases) {
        EXPECT_EQ(displayPattern(c.dots), c.kantenji) << int(c.dots);
        EXPECT_EQ(displayPattern(c.dots, DotLayout::SixDot), c.kana) << int(c.dots);
    }
}

TEST(BrailleDots, CommandsOfKeyCodes)
{
    EXPECT_EQ(displayCommandOf(BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNUP), DisplayCommand::LineUp);
    EXPECT_EQ(displayCommandOf(BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNDN | BRLAPI_KEY_FLG_MOTION_ROUTE),
              DisplayCommand::LineDown);
    EXPECT_EQ(displayCommandOf(BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINLT), DisplayCommand::PanLeft);
    EXPECT_EQ(displayCommandOf(BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINRT), DisplayCommand::PanRight);
    EXPECT_EQ(displayCommandOf(BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_HOME), DisplayCommand::None);
    EXPECT_EQ(displayCommandOf(BRLAPI_KEY_TYPE_SYM | BRLAPI_KEY_CMD_LNUP), DisplayCommand::None);
}

TEST_F(BrlapiDisplayTest, ReportsTheDisplaySizeAndShowsALineAsKantenjiCells)
{
    EXPECT_EQ(display.cells(), FakeBrailleMemo::kCells);
    display.setLines({kFirst});
    ASSERT_TRUE(display.take(kWindowId)) << client.errorText();
    // Dot 1 of the device is its high bit: 0x88 is a control value (blank),
    // 0x40 (dot 1) is BrlAPI dot 2, 0x80 and 0x08 the upper row.
    const Frame want = {0x00, 0x40, 0x20, 0x10, 0x04, 0x02, 0x01, 0x80, 0x08, 0xFF, 0x00,
                        0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(frameOf(kFirst), want);
    EXPECT_TRUE(device.awaitFrame(want)) << brltty.readLog();
    ASSERT_EQ(client.paths.size(), 1u);
    EXPECT_EQ(client.paths[0], std::vector<int>{static_cast<int>(kWindowId)});
}

// Each key of the device, as it sends it, and where the display is after it.
struct KeyCase {
    const char* name;
    FakeBrailleMemo::Group group;
    std::uint8_t value;
    std::uint8_t shift;
    DisplayCommand command;
    int line;   // line shown after the key
    int window; // first cell shown after the key
};

void PrintTo(const KeyCase& key, std::ostream* out) { *out << key.name; }

class DisplayKeys : public BrlapiDisplayTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DisplayKeys, StepAndPanTheLines)
{
    const KeyCase& key = GetParam();
    const BrlapiDisplay::Line second = twentyCells();
    display.setLines({kFirst, second, kFirst});
    ASSERT_TRUE(display.take(kWindowId));
    // Start on the second line, so that every key has somewhere to go.
    ASSERT_TRUE(display.lineDown());
    ASSERT_TRUE(device.awaitFrame(frameOf(second)));

    device.press(key.group, key.value, key.shift);
    const DisplayCommand command = awaitCommand(display);
    ASSERT_EQ(command, key.command) << key.name;
    EXPECT_TRUE(display.run(command));
    EXPECT_EQ(display.currentLine(), key.line);
    EXPECT_EQ(display.windowStart(), key.window);
    const BrlapiDisplay::Line& shown = key.line == 1 ? second : kFirst;
    EXPECT_TRUE(device.awaitFrame(frameOf(shown, static_cast<std::size_t>(key.window)))) << key.name;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DisplayKeys,
    ::testing::Values(KeyCase{"ArrowDown", FakeBrailleMemo::Arrow, FakeBrailleMemo::kArrowDown, 0,
                              DisplayCommand::LineDown, 2, 0},
                      KeyCase{"ArrowUp", FakeBrailleMemo::Arrow, FakeBrailleMemo::kArrowUp, 0,
                              DisplayCommand::LineUp, 0, 0},
                      KeyCase{"PanRight", FakeBrailleMemo::Shift, 0, FakeBrailleMemo::kShiftF4,
                              DisplayCommand::PanRight, 1, 16},
                      KeyCase{"PanLeft", FakeBrailleMemo::Shift, 0, FakeBrailleMemo::kShiftF1,
                              DisplayCommand::PanLeft, 0, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(BrlapiDisplayTest, PanningANarrowDisplayLosesNoCell)
{
    const BrlapiDisplay::Line line = twentyCells();
    display.setLines({line, kFirst});
    ASSERT_TRUE(display.take(kWindowId));
    ASSERT_TRUE(device.awaitFrame(frameOf(line)));
    // Cells 17 to 20, then blanks; one more pan goes on to the next line.
    ASSERT_TRUE(display.panRight());
    EXPECT_TRUE(device.awaitFrame(frameOf(line, 16)));
    ASSERT_TRUE(display.panRight());
    EXPECT_EQ(display.currentLine(), 1);
    EXPECT_TRUE(device.awaitFrame(frameOf(kFirst)));
    // The first line's line end is blank: no pan to a window of it alone.
    EXPECT_FALSE(display.panRight());
    // Back: the last window of the previous line.
    ASSERT_TRUE(display.panLeft());
    EXPECT_EQ(display.windowStart(), 16);
    EXPECT_FALSE(display.lineDown() && display.lineDown());
}

TEST_F(BrlapiDisplayTest, GivesTheDisplayBackToTheScreenReader)
{
    // A screen reader holds the session's own tty, as Orca does, and shows
    // its text there (all eight dots in every cell).
    std::unique_ptr<BrlapiClient> reader = makeBrlapiClient();
    ASSERT_GE(reader->open(), 0) << reader->errorText();
    ASSERT_TRUE(reader->enterTtyMode({}));
    ASSERT_TRUE(reader->writeDots(std::vector<std::uint8_t>(FakeBrailleMemo::kCells, 0xFF)));
    const Frame readerFrame(FakeBrailleMemo::kCells, 0xFF);
    ASSERT_TRUE(device.awaitFrame(readerFrame));

    const BrlapiDisplay::Line line = twentyCells();
    display.setLines({line});
    ASSERT_TRUE(display.take(kWindowId));
    ASSERT_TRUE(device.awaitFrame(frameOf(line)));
    // While the window holds the display, the reader's output stays below.
    const std::vector<std::uint8_t> readerText(FakeBrailleMemo::kCells, BRLAPI_DOT1);
    const Frame readerTextFrame(FakeBrailleMemo::kCells, 0x80);
    device.clear();
    ASSERT_TRUE(reader->writeDots(readerText));
    EXPECT_FALSE(device.awaitFrame(readerTextFrame, std::chrono::milliseconds(500)));

    display.release();
    EXPECT_FALSE(display.holding());
    EXPECT_EQ(client.leaves, 1);
    // The release is queued; a request that waits for its answer comes
    // after it.
    unsigned columns = 0;
    unsigned rows = 0;
    ASSERT_TRUE(client.displaySize(columns, rows));
    // BRLTTY shows the reader's output from its next write on (as soon as
    // the user types).
    ASSERT_TRUE(reader->writeDots(readerText));
    EXPECT_TRUE(device.awaitFrame(readerTextFrame));

    // New lines and moves while released send nothing.
    const int writes = client.writes;
    display.setLines({line, kFirst});
    EXPECT_TRUE(display.lineDown());
    EXPECT_EQ(client.writes, writes);
    // Taking it again shows where the reader left off.
    device.clear();
    ASSERT_TRUE(display.take(kWindowId));
    EXPECT_TRUE(device.awaitFrame(frameOf(kFirst)));
    reader->close();
}

TEST_F(BrlapiDisplayTest, NoticesBrlttyStoppingAndShowsTheLineAgainAfterItsRestart)
{
    display.setLines({kFirst, twentyCells()});
    ASSERT_TRUE(display.take(kWindowId));
    ASSERT_TRUE(display.lineDown());
    ASSERT_TRUE(device.awaitFrame(frameOf(twentyCells())));

    brltty.stop();
    EXPECT_TRUE(device.awaitEnd());
    EXPECT_EQ(awaitCommand(display), DisplayCommand::Lost);
    EXPECT_FALSE(display.connected());
    EXPECT_TRUE(display.wanted());
    EXPECT_FALSE(display.connect());
    EXPECT_EQ(client.error(), BrlapiClient::Error::NotRunning) << client.errorText();

    device.clear();
    ASSERT_TRUE(brltty.start());
    ASSERT_TRUE(device.awaitStarts(2));
    ASSERT_TRUE(display.connect()) << client.errorText();
    ASSERT_TRUE(display.take(kWindowId));
    EXPECT_EQ(display.currentLine(), 1);
    EXPECT_TRUE(device.awaitFrame(frameOf(twentyCells())));
}

TEST_F(BrlapiDisplayTest, AnErrorReportedByBrlttyDoesNotEndTheProgram)
{
    // Writing outside tty mode is refused by the server with an exception,
    // which the library's own handler answers by aborting.
    std::unique_ptr<BrlapiClient> other = makeBrlapiClient();
    const int fd = other->open();
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(other->writeDots(std::vector<std::uint8_t>(FakeBrailleMemo::kCells, 0xFF)));
    ASSERT_TRUE(awaitReadable(fd));
    // The next request reads the exception (the handler writes it to
    // stderr), then finds the connection closed by the server: the
    // display reconnects as after any lost connection.
    unsigned columns = 0;
    unsigned rows = 0;
    EXPECT_FALSE(other->displaySize(columns, rows));
    EXPECT_EQ(other->error(), BrlapiClient::Error::Lost) << other->errorText();
}

TEST(BrlapiDisplayAlone, WithoutBrlttyConnectFailsAsNotRunning)
{
    // A port where nothing listens.
    FakeBrailleMemo device;
    BrlttyProcess nothing{device.path()};
    WatchedClient client;
    BrlapiDisplay display{client};
    EXPECT_FALSE(display.connect());
    EXPECT_EQ(client.error(), BrlapiClient::Error::NotRunning) << client.errorText();
    EXPECT_FALSE(display.take(kWindowId));
    EXPECT_TRUE(display.wanted());
    EXPECT_EQ(display.readCommand(), DisplayCommand::None);
}

} // namespace
} // namespace sorelume::testing
