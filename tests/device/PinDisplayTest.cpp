// SPDX-License-Identifier: LGPL-2.1-or-later
// The pin display protocol end to end: what each model receives on a real
// pseudo-terminal for initialisation, lines, windows and the arrow commands.
#include "settings/Settings.h"
#include "device/DeviceLog.h"
#include "device/PinDisplay.h"
#include "device/PinDisplayQueue.h"
#include "device/PosixSerialPort.h"
#include "layout/Layout.h"
#include "tests/device/PtyPeer.h"

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <regex>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace sorelume {
namespace {

using testing::Bytes;
using testing::HangGuard;
using testing::concat;
using testing::PtyPeer;
using testing::RecordingReports;
using testing::WatchedPort;
using testing::zeros;

const Bytes kBrailleNoteStart = {0x1B, 0x1B, 0x64, 0x1B, 0x1B, 0x4B};
const Bytes kBN40AHeader = {0x1B, 0x1B, 0x40};
const Bytes kBN46CHeader = {0xFF, 0xFF, 0x00, 0x2E, 0x01};
const Bytes kBM16Start = {0xFF, 0xFF, 0x20, 0x00, 0x02, 0x00, 0x00, 0x00};
const Bytes kBM16Header = {0xFF, 0xFF, 0x31, 0x00, 0x10, 0x00};

// Cells 1, 2, ... of a line whose dot bytes are 0x01, 0x02, ...
Bytes numberedCells(int count)
{
    Bytes dots;
    for (int i = 1; i <= count; ++i)
        dots.push_back(static_cast<std::uint8_t>(i));
    return dots;
}

// A pin display on a pseudo-terminal, with the window's lines, which the
// test fills by hand.
struct Rig {
    PtyPeer peer;
    RecordingReports messages;
    PosixSerialPort real{messages};
    WatchedPort port{real};
    PinDisplay display{port};
    Conversion lines;
    std::string portSetting = peer.path();

    int init(int model) { return display.initPinDisplay(model, portSetting, "9600"); }

    // Stores the next line, of the given dot bytes; the line count covers it.
    void storeLine(int index, const Bytes& dots)
    {
        ASSERT_EQ(index, lines.lines.size());
        std::vector<Cell> line;
        for (std::uint8_t d : dots)
            line.push_back({d, 'N', {'a', 'b'}});
        lines.lines.add(line);
        lines.shown = std::max(lines.shown, index + 1);
    }

    // What the window's link does for Enter and the arrow commands.
    void sendCurrentLine(int model) { display.sendLine(model, lines.currentLine()); }
    bool panLeft(int model) { return display.panLeft(model, lines.currentLine()); }
    bool panRight(int model) { return display.panRight(model, lines.currentLine()); }
    bool lineUp(int model)
    {
        if (!lines.lineUp())
            return false;
        sendCurrentLine(model);
        return true;
    }
    bool lineDown(int model)
    {
        if (!lines.lineDown())
            return false;
        sendCurrentLine(model);
        return true;
    }
};

TEST(InitPinDisplay, SendsEachModelsCompleteStartStream)
{
    const struct {
        int model;
        Bytes stream;
        int frameLength;
    } cases[] = {
        {1, concat({kBrailleNoteStart, kBN40AHeader, zeros(40)}), 40},
        {2, concat({kBrailleNoteStart, kBN46CHeader, zeros(46)}), 46},
        {3, concat({kBM16Start, kBM16Header, zeros(16)}), 16},
    };
    ASSERT_EQ(cases[0].stream.size(), 49u);
    ASSERT_EQ(cases[1].stream.size(), 57u);
    ASSERT_EQ(cases[2].stream.size(), 30u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        Rig rig;
        EXPECT_EQ(rig.init(c.model), 0);
        EXPECT_EQ(rig.peer.readAll(), c.stream);
        EXPECT_EQ(rig.display.frameLength(), c.frameLength);
        EXPECT_TRUE(rig.messages.shown.empty());
    }
}

TEST(SendCurrentLine, SendsEachModelsLineFrame)
{
    const Bytes line = numberedCells(20);
    const struct {
        int model;
        Bytes frame;
    } cases[] = {
        {1, concat({kBN40AHeader, line, zeros(12)})},
        {2, concat({kBN46CHeader, line, zeros(12)})},
        {3, concat({kBM16Header, numberedCells(16)})},
    };
    ASSERT_EQ(cases[0].frame.size(), 35u);
    ASSERT_EQ(cases[1].frame.size(), 37u);
    ASSERT_EQ(cases[2].frame.size(), 22u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        Rig rig;
        rig.storeLine(0, numberedCells(5));
        rig.storeLine(1, line);
        rig.lines.current = 1;
        rig.init(c.model);
        rig.peer.readAll();
        rig.sendCurrentLine(c.model);
        EXPECT_EQ(rig.peer.readAll(), c.frame);
    }
}

// Control dot bytes go out blank; every other upper-row byte goes out as it
// is, and so do bytes that a cooked line would rewrite.
TEST(SendCurrentLine, BlanksOnlyTheControlDotBytes)
{
    const Bytes line = {0x88, 0x89, 0x8A, 0x8C, 0x98, 0xC8, 0x80, 0x08,
                        0x8B, 0x99, 0xC9, 0xFF, 0x0A, 0x0D, 0x13, 0x7F};
    const Bytes sent = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x08,
                        0x8B, 0x99, 0xC9, 0xFF, 0x0A, 0x0D, 0x13, 0x7F};
    const struct {
        int model;
        Bytes frame;
    } cases[] = {
        {1, concat({kBN40AHeader, sent, zeros(16)})},
        {3, concat({kBM16Header, sent})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        Rig rig;
        rig.storeLine(0, line);
        rig.init(c.model);
        rig.peer.readAll();
        rig.sendCurrentLine(c.model);
        EXPECT_EQ(rig.peer.readAll(), c.frame);
    }
}

TEST(PinDisplay, ModelNoneOrUnknownOpensAndSendsNothing)
{
    for (int model : {0, 4, -1}) {
        SCOPED_TRACE(model);
        Rig rig;
        rig.storeLine(0, numberedCells(20));
        rig.storeLine(1, numberedCells(3));
        EXPECT_EQ(rig.init(model), 0);
        rig.sendCurrentLine(model);
        EXPECT_FALSE(rig.panLeft(model));
        EXPECT_FALSE(rig.panRight(model));
        // The line commands still move through the lines.
        EXPECT_TRUE(rig.lineDown(model));
        EXPECT_EQ(rig.lines.current, 1);
        EXPECT_TRUE(rig.lineUp(model));
        EXPECT_EQ(rig.lines.current, 0);

        EXPECT_EQ(rig.port.opens, 0);
        EXPECT_EQ(rig.port.writeCalls, 0);
        EXPECT_FALSE(rig.display.linkOpened());
        EXPECT_TRUE(rig.messages.shown.empty());
        EXPECT_TRUE(rig.peer.silent());
    }
}

// Switching models re-initialises over the link opened by the first
// initialisation; a later port setting is not used in this run.
TEST(InitPinDisplay, OpensTheLinkOnceAndSwitchesModelsOverIt)
{
    Rig rig;
    rig.init(0);
    EXPECT_EQ(rig.port.opens, 0);
    rig.init(1);
    rig.portSetting = "/nonexistent/ttyUSB9";
    rig.init(3);
    rig.init(0);
    rig.init(2);
    EXPECT_EQ(rig.port.opens, 1);
    EXPECT_TRUE(rig.messages.shown.empty());
    EXPECT_EQ(rig.peer.readAll(),
              concat({kBrailleNoteStart, kBN40AHeader, zeros(40),  //
                      kBM16Start, kBM16Header, zeros(16),          //
                      kBrailleNoteStart, kBN46CHeader, zeros(46)}));
}

// A port that cannot be opened: one message for the whole run, nothing
// written to what the setting names, and the line commands still work.
TEST(PinDisplay, AnUnopenablePortIsReportedOnceAndNothingIsSent)
{
    char fileName[] = "/tmp/sorelume-not-a-port-XXXXXX";
    const int file = ::mkstemp(fileName);
    ASSERT_GE(file, 0);
    ::close(file);

    Rig rig;
    rig.portSetting = fileName;
    rig.storeLine(0, numberedCells(20));
    rig.storeLine(1, numberedCells(4));
    EXPECT_EQ(rig.init(1), EBADF);
    EXPECT_EQ(rig.init(3), 0);
    EXPECT_EQ(rig.init(2), EBADF);
    rig.sendCurrentLine(3);
    EXPECT_TRUE(rig.panRight(3));
    EXPECT_TRUE(rig.lineDown(3));
    EXPECT_EQ(rig.lines.currentLine().size(), 4u);

    EXPECT_EQ(rig.port.opens, 1);
    EXPECT_EQ(rig.port.bytesWritten, 0);
    ASSERT_EQ(rig.messages.shown.size(), 1u);
    EXPECT_EQ(rig.messages.shown[0].first,
              std::string(text::kPortOpenFailed) + "\n" + text::kPortWord + fileName + " " + text::kPortNotATerminal);
    EXPECT_EQ(rig.messages.shown[0].second, kLinkProblemCaption);
    std::ifstream written(fileName, std::ios::binary);
    EXPECT_EQ(std::distance(std::istreambuf_iterator<char>(written), {}), 0);
    std::remove(fileName);
}

// The 16-cell model shows cells 1-16 or, panned right, cells 15-30 with
// blanks past the end of the line.
TEST(PinDisplay, PansTheSixteenCellWindow)
{
    const struct {
        int lineCells;
        bool pansRight;
        Bytes panned;
    } cases[] = {
        {16, false, {}},
        {17, true, concat({Bytes{15, 16, 17}, zeros(13)})},
        {20, true, concat({Bytes{15, 16, 17, 18, 19, 20}, zeros(10)})},
        {30, true, Bytes{15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lineCells);
        Rig rig;
        rig.storeLine(0, numberedCells(c.lineCells));
        rig.init(3);
        rig.peer.readAll();
        rig.sendCurrentLine(3);
        EXPECT_EQ(rig.peer.readAll(), concat({kBM16Header, numberedCells(16)}));

        EXPECT_EQ(rig.panRight(3), c.pansRight);
        if (c.pansRight) {
            EXPECT_EQ(rig.display.windowOffset(), 14);
            EXPECT_EQ(rig.peer.readAll(), concat({kBM16Header, c.panned}));
        } else {
            EXPECT_EQ(rig.display.windowOffset(), 0);
            EXPECT_TRUE(rig.peer.silent());
        }

        EXPECT_TRUE(rig.panLeft(3));
        EXPECT_EQ(rig.peer.readAll(), concat({kBM16Header, numberedCells(16)}));
    }
}

// The window stays at 14 across model switches and new lines until a line
// is sent with a Braille Note selected.
TEST(PinDisplay, KeepsThePannedWindowUntilABrailleNoteLineIsSent)
{
    Rig rig;
    rig.storeLine(0, numberedCells(20));
    rig.storeLine(1, numberedCells(18));
    rig.init(3);
    rig.sendCurrentLine(3);
    ASSERT_TRUE(rig.panRight(3));
    rig.init(1);
    rig.init(3);
    rig.peer.readAll();
    EXPECT_TRUE(rig.lineDown(3));
    EXPECT_EQ(rig.peer.readAll(), concat({kBM16Header, Bytes{15, 16, 17, 18}, zeros(12)}));

    rig.init(1);
    rig.sendCurrentLine(1);
    EXPECT_EQ(rig.display.windowOffset(), 0);
    rig.init(3);
    rig.peer.readAll();
    rig.sendCurrentLine(3);
    EXPECT_EQ(rig.peer.readAll(), concat({kBM16Header, numberedCells(16)}));
}

TEST(PinDisplay, PanLeftBeforeAnyConversionSendsABlankLine)
{
    Rig rig;
    rig.init(3);
    rig.peer.readAll();
    EXPECT_TRUE(rig.panLeft(3));
    EXPECT_EQ(rig.peer.readAll(), concat({kBM16Header, zeros(16)}));
}

// The arrow commands act, and send, only when their condition holds.
TEST(PinDisplay, ArrowCommandsKeepToTheirConditions)
{
    using Command = bool (Rig::*)(int);
    const struct {
        const char* name;
        Command command;
        int model;
        int current;
        int lineCount;
        bool acts;
        int currentAfter;
    } cases[] = {
        {"up on line 0", &Rig::lineUp, 1, 0, 2, false, 0},
        {"up on line 1", &Rig::lineUp, 1, 1, 2, true, 0},
        {"down on the last line", &Rig::lineDown, 2, 1, 2, false, 1},
        {"down with no lines", &Rig::lineDown, 3, 0, 0, false, 0},
        {"down on line 0", &Rig::lineDown, 3, 0, 2, true, 1},
        {"left on BN40A", &Rig::panLeft, 1, 0, 1, false, 0},
        {"left on BN46C", &Rig::panLeft, 2, 0, 1, false, 0},
        {"right on BN40A", &Rig::panRight, 1, 0, 1, false, 0},
        {"right on BN46C", &Rig::panRight, 2, 0, 1, false, 0},
        {"right on BM16", &Rig::panRight, 3, 0, 1, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.storeLine(0, numberedCells(20));
        rig.storeLine(1, numberedCells(19));
        rig.lines.shown = c.lineCount;
        rig.init(c.model);
        rig.sendCurrentLine(c.model); // loads the line
        rig.lines.current = c.current;
        rig.peer.readAll();

        EXPECT_EQ((rig.*c.command)(c.model), c.acts);
        EXPECT_EQ(rig.lines.current, c.currentAfter);
        const std::size_t frame = c.model == 3 ? 22u : c.model == 2 ? 37u : 35u;
        EXPECT_EQ(rig.peer.readAll().size(), c.acts ? frame : 0u);
    }
}

// The device goes away in the middle of a frame: the rest of it is not
// sent, nothing hangs, and the program goes on with the next line.
TEST(PinDisplay, SurvivesTheDeviceGoingAwayMidFrame)
{
    Rig rig;
    rig.storeLine(0, numberedCells(20));
    rig.storeLine(1, numberedCells(7));
    rig.init(1);
    rig.peer.readAll();
    const int before = rig.port.writeCalls;
    rig.port.afterByte = [&](int written) {
        if (written == 49 + 10) // header and 7 cells of the line frame
            rig.peer.hangUp();
    };
    const HangGuard guard;
    const auto start = std::chrono::steady_clock::now();
    rig.sendCurrentLine(1);
    // 10 bytes passed, then one failed write; the other 24 cells untried.
    EXPECT_EQ(rig.port.writeCalls - before, 11);

    EXPECT_TRUE(rig.lineDown(1));
    EXPECT_EQ(rig.lines.currentLine().size(), 7u);
    EXPECT_EQ(rig.init(2), EIO);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(rig.messages.shown.empty());
}

// A device that stops reading costs one write time-out per byte sequence
// (the start bytes, a frame), not one per byte.
TEST(PinDisplay, ABlockedLineCostsOneTimeoutPerSequence)
{
    Rig rig;
    rig.storeLine(0, numberedCells(20));
    rig.init(3);
    rig.peer.readAll();
    rig.peer.stopReading();
    const int before = rig.port.writeCalls;
    const HangGuard guard;
    const auto start = std::chrono::steady_clock::now();
    rig.sendCurrentLine(3);  // the frame: header and cells in one piece
    EXPECT_EQ(rig.init(1), ETIMEDOUT);             // start sequence only
    EXPECT_EQ(rig.port.writeCalls - before, 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// Holds every write until the test lets it go: a display that takes
// nothing for as long as the test likes.
class GatedPort final : public SerialPort {
public:
    explicit GatedPort(SerialPort& real) : real_(&real) {}
    SerialHandle open(const char* port, const char* speed) override { return real_->open(port, speed); }
    int writeByte(SerialHandle handle, std::uint8_t byte) override
    {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
        lock.unlock();
        return real_->writeByte(handle, byte);
    }
    void letGo()
    {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    SerialPort* real_;
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// Through the queue, the caller never waits for the display: twenty lines
// are handed over while the display takes nothing at all, and once it reads
// again it gets the start stream and every frame, in order.
TEST(PinDisplayQueue, TheCallerNeverWaitsAndEveryFrameArrivesInOrder)
{
    Rig rig;
    rig.storeLine(0, numberedCells(20));
    rig.storeLine(1, numberedCells(5));
    GatedPort gate(rig.real);
    PinDisplayQueue queue(gate);
    PinDisplay display(queue);
    Settings settings;
    settings.port = rig.peer.path();
    settings.speed = "9600";
    settings.model = 1;

    {
        const HangGuard guard; // a synchronous link would wait here for ever
        EXPECT_EQ(display.initPinDisplay(settings.model, settings.port, settings.speed), 0);
        for (int i = 0; i < 10; ++i) {
            display.sendLine(1, rig.lines.currentLine());
            EXPECT_TRUE(rig.lines.lineDown());
            display.sendLine(1, rig.lines.currentLine());
            EXPECT_TRUE(rig.lines.lineUp());
            display.sendLine(1, rig.lines.currentLine());
        }
    }
    EXPECT_TRUE(rig.peer.silent());
    gate.letGo();
    queue.waitUntilSent();

    Bytes line0 = kBN40AHeader;
    for (int i = 1; i <= 32; ++i)
        line0.push_back(static_cast<std::uint8_t>(i <= 20 ? i : 0));
    Bytes line1 = kBN40AHeader;
    for (int i = 1; i <= 32; ++i)
        line1.push_back(static_cast<std::uint8_t>(i <= 5 ? i : 0));
    Bytes expected = concat({kBrailleNoteStart, kBN40AHeader, zeros(40)});
    for (int i = 0; i < 10; ++i)
        expected = concat({expected, line0, line1, line0});
    Bytes received;
    while (received.size() < expected.size()) {
        const Bytes more = rig.peer.read(expected.size() - received.size());
        if (more.empty())
            break;
        received.insert(received.end(), more.begin(), more.end());
    }
    EXPECT_EQ(received, expected);
    EXPECT_TRUE(rig.messages.shown.empty());
}

// A display that has stopped reading: closing the queue does not wait for
// the frames still queued, each of which would cost a write time-out.
TEST(PinDisplayQueue, EndsWithoutWaitingForAStuckDisplay)
{
    Rig rig;
    rig.storeLine(0, numberedCells(20));
    const HangGuard guard;
    const auto start = std::chrono::steady_clock::now();
    {
        PinDisplayQueue queue(rig.real);
        PinDisplay display(queue);
        Settings settings;
        settings.port = rig.peer.path();
        settings.speed = "9600";
        settings.model = 3;
        display.initPinDisplay(settings.model, settings.port, settings.speed);
        queue.waitUntilSent();
        rig.peer.readAll();
        rig.peer.stopReading();
        for (int i = 0; i < 200; ++i)
            display.sendLine(3, rig.lines.currentLine());
    }
    // 400 byte sequences would take 40 s; the queue is dropped instead.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// The model table gives each model's frame sizes; a frame is header and
// cells, and the other indexes have no model.
TEST(PinDisplayModels, OneDescriptorPerSerialModel)
{
    const struct {
        int index;
        std::size_t initialisation, lineFrame;
    } cases[] = {{1, 49, 35}, {2, 57, 37}, {3, 30, 22}};
    ASSERT_EQ(pinDisplayModels().size(), std::size(cases));
    for (const auto& c : cases) {
        const PinDisplayModel* model = pinDisplayModel(c.index);
        ASSERT_NE(model, nullptr) << c.index;
        EXPECT_EQ(model->start.size() + model->lineHeader.size() + static_cast<std::size_t>(model->blankCells),
                  c.initialisation);
        EXPECT_EQ(model->lineHeader.size() + static_cast<std::size_t>(model->lineCells), c.lineFrame);
    }
    for (int index : {-1, 0, 4, 5})
        EXPECT_EQ(pinDisplayModel(index), nullptr) << index;
}

std::vector<std::string> logLines(const std::string& path)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// The hex bytes of an "output:" log line, up to any failure note.
Bytes loggedBytes(const std::string& line)
{
    Bytes bytes;
    std::size_t at = line.find("output:");
    if (at == std::string::npos)
        return bytes;
    at += 7;
    while (at + 2 < line.size() + 1 && line[at] == ' ' && std::isxdigit(static_cast<unsigned char>(line[at + 1]))) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(at + 1, 2), nullptr, 16)));
        at += 3;
    }
    return bytes;
}

// SORELUME_DEVICE_LOG: every frame a display receives is in the log, byte
// for byte, each line stamped with the time; a frame cut short says where
// and why.
TEST(DeviceLog, RecordsEveryFrameAsTheDisplayReceivesIt)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("sorelume-device-log-" + std::to_string(::getpid())))
                                 .string();
    std::filesystem::remove(path);
    ::setenv("SORELUME_DEVICE_LOG", path.c_str(), 1);
    std::unique_ptr<DeviceLog> log = DeviceLog::fromEnvironment();
    ::unsetenv("SORELUME_DEVICE_LOG");
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(DeviceLog::fromEnvironment(), nullptr) << "no log unless asked for";

    PtyPeer peer;
    RecordingReports messages;
    PosixSerialPort real(messages);
    WatchedPort port(real);
    SerialPinOutput output(port, log.get());
    PinDisplay display(output);
    Conversion lines;
    lines.lines.add(std::vector<Cell>{{0x41, 'N', {'a', 'b'}}, {0x98, 'N', {'a', 'b'}}});
    lines.shown = 1;

    ASSERT_EQ(display.initPinDisplay(3, peer.path(), "9600"), 0);
    display.sendLine(3, lines.currentLine());
    const Bytes received = peer.readAll();
    ASSERT_EQ(received.size(), 30u + 22u);

    const HangGuard guard;
    port.afterByte = [&](int written) {
        if (written == 52 + 4)
            peer.hangUp();
    };
    display.sendLine(3, lines.currentLine());

    const std::vector<std::string> logged = logLines(path);
    ASSERT_EQ(logged.size(), 5u);
    const std::regex stamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} .*)");
    for (const std::string& line : logged)
        EXPECT_TRUE(std::regex_match(line, stamp)) << line;
    EXPECT_NE(logged[0].find("open: " + peer.path() + " 9600"), std::string::npos) << logged[0];
    EXPECT_EQ(concat({loggedBytes(logged[1]), loggedBytes(logged[2]), loggedBytes(logged[3])}), received);
    EXPECT_EQ(loggedBytes(logged[3]), concat({kBM16Header, Bytes{0x41}, zeros(15)}));
    EXPECT_EQ(loggedBytes(logged[4]), Bytes(kBM16Header.begin(), kBM16Header.begin() + 4));
    EXPECT_NE(logged[4].find("(4 of 22 bytes, then: " + std::string(std::strerror(EIO)) + ")"),
              std::string::npos)
        << logged[4];
    std::filesystem::remove(path);
}

} // namespace
} // namespace sorelume
