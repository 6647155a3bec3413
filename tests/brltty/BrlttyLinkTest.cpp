// SPDX-License-Identifier: LGPL-2.1-or-later
// The window's BRLTTY link: conversions shown on a real brltty's display
// (a fake 16-cell Braille Memo), its keys, giving the display back, BRLTTY
// stopping and coming back, and no BRLTTY at all.
#include "app/BrlttyLink.h"
#include "app/BrlttyTexts.h"
#include "convert/KanaSystem.h"
#include "settings/Settings.h"
#include "device/BrailleDots.h"
#include "engine/Translator.h"
#include "layout/Layout.h"
#include "text/Codec.h"

#include "FakeBrailleMemo.h"
#include "LinkTesting.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace sorelume::testing {
namespace {

using Lines = std::vector<BrlapiDisplay::Line>;

// The serial models' link, recording what reaches it.
class RecordingSerialLink final : public PinLink {
public:
    void initPinDisplay(const Settings& s) override { calls.push_back("init " + std::to_string(s.model)); }
    void sendCurrentLine(int model, Conversion&) override { calls.push_back("send " + std::to_string(model)); }
    void panLeft(int model, Conversion&) override { calls.push_back("panLeft " + std::to_string(model)); }
    void panRight(int model, Conversion&) override { calls.push_back("panRight " + std::to_string(model)); }
    void lineUp(int model, Conversion&) override { calls.push_back("lineUp " + std::to_string(model)); }
    void lineDown(int model, Conversion&) override { calls.push_back("lineDown " + std::to_string(model)); }
    std::vector<std::string> calls;
};

// A text of three 20-cell lines and more: kana, digits and kanji.
constexpr char kLongText[] =
    "今日は晴れです。明日は１２月１８日で、雨がふるでしょう。かさをもっていきましょう。";

// The window's side of a conversion: its translator and its 20-cell lines.
class WindowConversion {
public:
    WindowConversion() { EXPECT_TRUE(tables_->loaded()); }
    // Converts as the window does; link (if any) gets the cells.
    void convert(const char* utf8, BrlttyLink* link)
    {
        const Translation translation = sorelume::convert(translator_, codec_.toSjis(utf8), conversion_);
        if (link)
            link->takeTranslation(translation.cells);
    }
    // The cells of text, converted again for the checks.
    std::vector<Cell> translate(const char* utf8)
    {
        const Translation translation = sorelume::convert(translator_, codec_.toSjis(utf8), conversion_);
        return std::vector<Cell>(translation.cells.begin(), translation.cells.end());
    }
    Conversion& lines() { return conversion_; }

private:
    Codec codec_;
    std::unique_ptr<Tables> tables_ = Tables::load(SORELUME_DATA_DIR);
    Translator translator_{*tables_};
    Conversion conversion_;
};

BrlapiDisplay::Line dotsOf(std::span<const Cell> cells)
{
    BrlapiDisplay::Line dots;
    for (const Cell& cell : cells)
        dots.push_back(cell.dots);
    return dots;
}

TEST(BreakForDisplay, TwentyCellsAsTheWindowAndAnyWidthKeepsEveryCell)
{
    WindowConversion conversion;
    const std::vector<Cell> stream = conversion.translate(kLongText);
    // The window's own lines of the same text.
    const BrailleLines& window = conversion.lines().lines;
    const Lines twenty = breakForDisplay(stream, 20);
    ASSERT_EQ(static_cast<int>(twenty.size()), window.size());
    for (int n = 0; n < window.size(); ++n)
        EXPECT_EQ(twenty[static_cast<std::size_t>(n)], dotsOf(window.line(n))) << n;

    int shownCells = 0;
    for (const Cell& cell : stream)
        shownCells += displayPattern(cell.dots) != 0;
    for (int width = 1; width <= 80; ++width) {
        const Lines lines = breakForDisplay(stream, width);
        int shown = 0;
        for (const BrlapiDisplay::Line& line : lines) {
            EXPECT_LE(static_cast<int>(line.size()), width + 1) << width;
            for (std::uint8_t dots : line)
                shown += displayPattern(dots) != 0;
        }
        // Breaking may add indicators at a line's start, never lose a cell.
        EXPECT_GE(shown, shownCells) << width;
    }
}

class BrlttyLinkTest : public ::testing::Test, protected BrlttyOnFakeDevice {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startBrltty());
        auto watched = std::make_unique<WatchedClient>();
        client = watched.get();
        auto serial = std::make_unique<RecordingSerialLink>();
        serialLink = serial.get();
        link = std::make_unique<BrlttyLink>(window, messages, [this](const char* text) { spoken.push_back(text); },
                                            std::move(serial), std::move(watched));
        link->setWindowActive(true);
    }

    // Chooses a model; BRLTTY is waited for (the link itself waits only a
    // moment on the window's thread).
    void select(int model)
    {
        Settings settings;
        settings.model = model;
        link->initPinDisplay(settings);
        if (model == kBrlttyDisplay) {
            EXPECT_TRUE(processUntil([&] { return link->display().connected(); })) << brltty.readLog();
        }
    }

    QWidget window;
    RecordingMessages messages;
    std::vector<std::string> spoken;
    WatchedClient* client = nullptr;
    RecordingSerialLink* serialLink = nullptr;
    std::unique_ptr<BrlttyLink> link;
    WindowConversion conversion;
};

TEST_F(BrlttyLinkTest, EnterShowsTheFirstLineBrokenAtTheDisplaysWidthAndItsKeysStep)
{
    select(kBrlttyDisplay);
    ASSERT_TRUE(link->display().connected());
    const Lines lines = breakForDisplay(conversion.translate(kLongText), FakeBrailleMemo::kCells);
    ASSERT_GE(lines.size(), 3u);

    conversion.convert(kLongText, link.get());
    link->sendCurrentLine(kBrlttyDisplay, conversion.lines());
    EXPECT_TRUE(device.awaitFrame(frameOf(lines[0]))) << brltty.readLog();
    EXPECT_EQ(link->display().lines(), lines);

    // ArrowDown on the device: the next line.
    device.press(FakeBrailleMemo::Arrow, FakeBrailleMemo::kArrowDown);
    EXPECT_TRUE(processUntil([&] { return link->display().currentLine() == 1; }));
    EXPECT_TRUE(device.awaitFrame(frameOf(lines[1])));
    // Ctrl+Alt+Down in the window: the line after it.
    link->lineDown(kBrlttyDisplay, conversion.lines());
    EXPECT_TRUE(device.awaitFrame(frameOf(lines[2])));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(serialLink->calls.empty());
}

// Kana Braille shows in the 6-dot layout, dot 1 on top, as BRLTTY's own
// text does; choosing the system again sets the display up at once.
TEST_F(BrlttyLinkTest, KanaBrailleIsShownInTheSixDotLayout)
{
    OpenedSystem kana = openKanaSystem(KanaOptions{});
    if (!kana.data)
        GTEST_SKIP() << kana.problem;
    const auto converter = kana.data->newConverter();
    const ConvertedText converted = converter->convert("かな", Reading::Typed);
    showConversion(converted.cells, conversion.lines());

    Settings settings;
    settings.model = kBrlttyDisplay;
    settings.kanaBraille = true;
    link->initPinDisplay(settings);
    ASSERT_TRUE(processUntil([&] { return link->display().connected(); })) << brltty.readLog();
    link->takeTranslation(converted.cells);
    link->sendCurrentLine(kBrlttyDisplay, conversion.lines());
    Frame sixDot(FakeBrailleMemo::kCells, 0);
    sixDot[0] = FakeBrailleMemo::deviceByte(0x21); // か: dots 1 and 6
    sixDot[1] = FakeBrailleMemo::deviceByte(0x05); // な: dots 1 and 3
    EXPECT_TRUE(device.awaitFrame(sixDot)) << brltty.readLog();

    // Kantenji chosen again: the same cells as Kantenji draws them, a row
    // lower, without a new conversion.
    settings.kanaBraille = false;
    link->initPinDisplay(settings);
    const Frame kantenji = frameOf(dotsOf(conversion.lines().currentLine()));
    EXPECT_NE(kantenji, sixDot);
    EXPECT_TRUE(device.awaitFrame(kantenji)) << brltty.readLog();
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(BrlttyLinkTest, WithoutTheWholeStreamTheWindowsLinesArePanned)
{
    select(kBrlttyDisplay);
    conversion.convert(kLongText, nullptr);
    const BrlapiDisplay::Line first = dotsOf(conversion.lines().lines.line(0));
    ASSERT_GT(first.size(), 16u);
    link->sendCurrentLine(kBrlttyDisplay, conversion.lines());
    ASSERT_TRUE(device.awaitFrame(frameOf(first)));
    // PanRight on the device, then Ctrl+Alt+Left in the window.
    device.press(FakeBrailleMemo::Shift, 0, FakeBrailleMemo::kShiftF4);
    EXPECT_TRUE(processUntil([&] { return link->display().windowStart() == 16; }));
    EXPECT_TRUE(device.awaitFrame(frameOf(first, 16)));
    device.clear();
    link->panLeft(kBrlttyDisplay, conversion.lines());
    EXPECT_TRUE(device.awaitFrame(frameOf(first)));
}

TEST_F(BrlttyLinkTest, TypingOrLosingTheFocusGivesTheDisplayBack)
{
    select(kBrlttyDisplay);
    conversion.convert(kLongText, link.get());
    link->sendCurrentLine(kBrlttyDisplay, conversion.lines());
    ASSERT_TRUE(link->display().holding());

    link->inputEdited();
    EXPECT_FALSE(link->display().holding());
    EXPECT_EQ(client->leaves, 1);
    // Focus changes do not take back what the user gave away.
    link->setWindowActive(false);
    link->setWindowActive(true);
    EXPECT_FALSE(link->display().holding());

    // The next conversion takes it; another window's focus gives it back,
    // the window's own focus takes it again.
    link->sendCurrentLine(kBrlttyDisplay, conversion.lines());
    EXPECT_TRUE(link->display().holding());
    link->setWindowActive(false);
    EXPECT_FALSE(link->display().holding());
    link->setWindowActive(true);
    EXPECT_TRUE(link->display().holding());
    ASSERT_EQ(client->paths.size(), 3u);
    EXPECT_EQ(client->paths.back(), std::vector<int>{static_cast<int>(window.winId())});
}

TEST_F(BrlttyLinkTest, BrlttyStoppingAndRestartingIsQuietAndTheLineComesBack)
{
    select(kBrlttyDisplay);
    conversion.convert(kLongText, link.get());
    link->sendCurrentLine(kBrlttyDisplay, conversion.lines());
    link->lineDown(kBrlttyDisplay, conversion.lines());
    const Lines lines = link->display().lines();
    ASSERT_TRUE(device.awaitFrame(frameOf(lines[1])));

    brltty.stop();
    ASSERT_TRUE(processUntil([&] { return !link->display().connected(); }));
    EXPECT_EQ(link->retryDelay(), BrlttyLink::kFirstRetryDelay);
    // Attempts back off while BRLTTY is away.
    ASSERT_TRUE(processUntil([&] { return link->retryDelay() >= 4 * BrlttyLink::kFirstRetryDelay; }));

    device.clear();
    ASSERT_TRUE(brltty.start());
    ASSERT_TRUE(processUntil([&] { return link->display().holding(); }, std::chrono::seconds(20)));
    EXPECT_EQ(link->display().currentLine(), 1);
    EXPECT_TRUE(device.awaitFrame(frameOf(lines[1])));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(spoken.empty());
}

TEST_F(BrlttyLinkTest, AnotherModelLetsBrlttyGoAndReachesTheSerialLink)
{
    select(kBrlttyDisplay);
    conversion.convert(kLongText, link.get());
    link->sendCurrentLine(kBrlttyDisplay, conversion.lines());
    ASSERT_TRUE(link->display().holding()) << link->display().connected() << " " << client->paths.size() << " " << client->errorText() << brltty.readLog();
    select(3);
    EXPECT_FALSE(link->display().connected());
    link->sendCurrentLine(3, conversion.lines());
    link->panRight(3, conversion.lines());
    link->lineDown(0, conversion.lines());
    EXPECT_EQ(serialLink->calls, (std::vector<std::string>{"init 3", "send 3", "panRight 3", "lineDown 0"}));
    EXPECT_EQ(link->retryDelay(), -1);
}

// A link with no serial models, recording what it says and shows.
struct LinkOnItsOwn {
    void selectBrltty()
    {
        Settings settings;
        settings.model = kBrlttyDisplay;
        link.initPinDisplay(settings);
    }

    QWidget window;
    RecordingMessages messages;
    std::vector<std::string> spoken;
    BrlttyLink link{window, messages, [this](const char* text) { spoken.push_back(text); }, nullptr};
};

TEST(BrlttyLinkAlone, WithoutBrlttyOneClearMessageAndTheWindowGoesOn)
{
    FakeBrailleMemo device;
    BrlttyProcess nothing{device.path()}; // its port, never started
    LinkOnItsOwn own;
    BrlttyLink& link = own.link;
    const auto& messages = own.messages;
    const auto& spoken = own.spoken;
    own.selectBrltty();
    ASSERT_TRUE(processUntil([&] { return !messages.shown.empty(); }));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].first, spoken::kBrlttyNotRunning);
    EXPECT_EQ(messages.shown[0].second, kLinkProblemCaption);
    EXPECT_EQ(spoken, std::vector<std::string>{spoken::kBrlttyNotRunning});

    // Quiet retries; conversions and commands go on without a display.
    WindowConversion conversion;
    conversion.convert(kLongText, &link);
    link.sendCurrentLine(kBrlttyDisplay, conversion.lines());
    link.lineDown(kBrlttyDisplay, conversion.lines());
    EXPECT_TRUE(processUntil([&] { return link.retryDelay() >= 2 * BrlttyLink::kFirstRetryDelay; }));
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(spoken.size(), 1u);

    // BRLTTY starts later: the conversion appears without a word.
    ASSERT_TRUE(nothing.start());
    ASSERT_TRUE(processUntil([&] { return link.display().holding(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(device.awaitFrame(frameOf(link.display().lines()[0])));
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST(BrlttyLinkAlone, BrlttyWithoutADisplaySaysSo)
{
    // BRLTTY runs, but its display never answers.
    BrlttyProcess brltty{"/dev/sorelume-no-such-display"};
    ASSERT_TRUE(brltty.start(false));
    LinkOnItsOwn own;
    own.selectBrltty();
    ASSERT_TRUE(processUntil([&] { return !own.messages.shown.empty(); }));
    ASSERT_EQ(own.messages.shown.size(), 1u);
    EXPECT_EQ(own.messages.shown[0].first, spoken::kBrlttyNoDisplay);
    EXPECT_EQ(own.spoken, std::vector<std::string>{spoken::kBrlttyNoDisplay});
    EXPECT_EQ(own.link.retryDelay(), BrlttyLink::kFirstRetryDelay);
}

// BRLTTY stops answering (SIGSTOP) while it holds the window's line: no
// key of the window waits for it, the link notices on its own, says
// nothing, and shows the line again once BRLTTY goes on.
TEST_F(BrlttyLinkTest, ABrlttyThatStopsAnsweringHoldsUpNoKey)
{
    select(kBrlttyDisplay);
    conversion.convert(kLongText, link.get());
    link->sendCurrentLine(kBrlttyDisplay, conversion.lines());
    const Lines lines = link->display().lines();
    ASSERT_TRUE(device.awaitFrame(frameOf(lines[0])));

    brltty.pause();
    // Typing (the display given back), Enter, Ctrl+Alt+Down, and typing
    // again. A bound that tells a wait for BRLTTY (forever, before) from
    // none, with room for a loaded machine.
    const auto start = std::chrono::steady_clock::now();
    link->inputEdited();
    conversion.convert(kLongText, link.get());
    link->sendCurrentLine(kBrlttyDisplay, conversion.lines());
    link->lineDown(kBrlttyDisplay, conversion.lines());
    link->inputEdited();
    link->sendCurrentLine(kBrlttyDisplay, conversion.lines());
    EXPECT_LT(std::chrono::steady_clock::now() - start, BrlapiClient::kAnswerTimeout * 3);
    ASSERT_TRUE(processUntil([&] { return !link->display().connected(); }));
    EXPECT_GT(link->retryDelay(), 0);

    device.clear();
    brltty.resume();
    ASSERT_TRUE(processUntil([&] { return link->display().holding(); }, std::chrono::seconds(40)));
    // The device shows the first line still, so the next one tells that
    // the link works again.
    link->lineDown(kBrlttyDisplay, conversion.lines());
    EXPECT_TRUE(device.awaitFrame(frameOf(lines[1])));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(spoken.empty());
}

// Something that is not BRLTTY at BrlAPI's address: choosing BRLTTY (as at
// start-up) returns at once, the failure is told once, the link keeps
// trying quietly and closes without waiting.
class NoBrlttyAnswer : public ::testing::TestWithParam<FakeBrlapiHost::Manner> {};

TEST_P(NoBrlttyAnswer, TheWindowGoesOnAndTheLinkCloses)
{
    FakeBrlapiHost host(GetParam());
    auto own = std::make_unique<LinkOnItsOwn>();
    const auto bound = BrlttyLink::kConnectWait + BrlapiClient::kAnswerTimeout * 2;

    auto start = std::chrono::steady_clock::now();
    own->selectBrltty();
    WindowConversion conversion;
    conversion.convert(kLongText, &own->link);
    own->link.sendCurrentLine(kBrlttyDisplay, conversion.lines());
    own->link.lineDown(kBrlttyDisplay, conversion.lines());
    EXPECT_LT(std::chrono::steady_clock::now() - start, bound);

    ASSERT_TRUE(processUntil([&] { return !own->messages.shown.empty(); },
                             BrlapiClient::kConnectTimeout * 3));
    ASSERT_EQ(own->messages.shown.size(), 1u);
    EXPECT_EQ(own->messages.shown[0].first.rfind(spoken::kBrlttyFailed, 0), 0u) << own->messages.shown[0].first;
    EXPECT_EQ(own->spoken.size(), 1u);
    EXPECT_FALSE(own->link.display().connected());
    EXPECT_GT(own->link.retryDelay(), 0);

    // Closing the window while an attempt may be under way.
    start = std::chrono::steady_clock::now();
    own.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, bound);
    EXPECT_GE(host.connections(), 1);
}

INSTANTIATE_TEST_SUITE_P(Hosts, NoBrlttyAnswer,
                         ::testing::Values(FakeBrlapiHost::Manner::Silent, FakeBrlapiHost::Manner::Garbage,
                                           FakeBrlapiHost::Manner::LongPacket),
                         [](const ::testing::TestParamInfo<FakeBrlapiHost::Manner>& host) {
                             switch (host.param) {
                             case FakeBrlapiHost::Manner::Silent: return std::string("Silent");
                             case FakeBrlapiHost::Manner::Garbage: return std::string("Garbage");
                             default: return std::string("LongPacket");
                             }
                         });

} // namespace
} // namespace sorelume::testing

int main(int argc, char** argv)
{
    // The window's widgets need no screen.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
