// SPDX-License-Identifier: LGPL-2.1-or-later
// A pin display peer that stops reading or goes away, during a whole session
// of conversions, line steps and pans: every write call gives up within the
// 100 ms time-out, no message appears, and once the peer reads again the
// next frame arrives whole.
#include "settings/Settings.h"
#include "device/PinDisplay.h"
#include "device/PosixSerialPort.h"
#include "tests/core/Support.h"
#include "tests/device/PtyPeer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

namespace sorelume {
namespace {

using Clock = std::chrono::steady_clock;
using sorelume::testing::Bytes;
using sorelume::testing::PtyPeer;

// Times every write call passed to the real port.
class TimedPort final : public SerialPort {
public:
    explicit TimedPort(SerialPort& real) : real_(&real) {}
    SerialHandle open(const char* port, const char* speed) override { return real_->open(port, speed); }
    int writeByte(SerialHandle handle, std::uint8_t byte) override
    {
        const auto start = Clock::now();
        const int error = real_->writeByte(handle, byte);
        const auto took = Clock::now() - start;
        longest = std::max(longest, took);
        ++calls;
        if (error != 0) {
            ++failures;
            lastError = error;
        }
        return error;
    }
    Clock::duration longest{};
    int calls = 0;
    int failures = 0;
    int lastError = 0;

private:
    SerialPort* real_;
};

struct Session {
    PtyPeer peer;
    sorelume::testing::RecordingReports linkMessages;
    PosixSerialPort real{linkMessages};
    TimedPort port{real};
    PinDisplay display{port};
    test::EngineFixture engine;

    // What the window does on Enter and on the arrow keys, for one text.
    void useWith(int model, const std::string& utf8)
    {
        Conversion& lines = engine.conversion;
        engine.convertText(utf8);
        display.sendLine(model, lines.currentLine());
        if (lines.lineDown())
            display.sendLine(model, lines.currentLine());
        display.panRight(model, lines.currentLine());
        display.panLeft(model, lines.currentLine());
        if (lines.lineUp())
            display.sendLine(model, lines.currentLine());
    }

    int init(int model) { return display.initPinDisplay(model, peer.path(), "9600"); }
};

constexpr auto kWriteTimeout = std::chrono::milliseconds(PosixSerialPort::kWriteTimeoutMs);
// These bounds tell a bounded wait from a hang, not speed: a loaded machine
// running the sanitizer build may be late by far more than a time slice.
constexpr auto kSchedulingSlack = std::chrono::milliseconds(900);
const char* const kTwoLines = "１２３４５６７８９０１２３４５６７８９０１２３４５";

TEST(SerialPeerFault, APeerThatStopsReadingCostsOneTimeoutPerSequence)
{
    Session s;
    ASSERT_EQ(s.init(3), 0);
    s.peer.readAll();
    s.peer.stopReading();
    const int callsBefore = s.port.calls;

    const auto start = Clock::now();
    for (int model : {3, 1, 2}) {
        s.init(model);
        s.useWith(model, kTwoLines);
        s.useWith(model, "あいう");
    }
    const auto took = Clock::now() - start;

    // Each sequence stops at its first timed-out byte: no call waits longer
    // than the time-out (plus scheduling slack), and nothing is reported.
    EXPECT_GT(s.port.failures, 0);
    EXPECT_EQ(s.port.failures, s.port.calls - callsBefore);
    EXPECT_EQ(s.port.lastError, ETIMEDOUT);
    EXPECT_LT(s.port.longest, kWriteTimeout + kSchedulingSlack);
    EXPECT_LT(took, (s.port.calls - callsBefore) * (kWriteTimeout + kSchedulingSlack));
    EXPECT_TRUE(s.linkMessages.shown.empty());
    EXPECT_TRUE(s.engine.messages.shown.empty());

    // The peer drains its queue and reads again: the next line goes out whole.
    s.peer.readAll();
    const int failuresBefore = s.port.failures;
    s.engine.convertText("あいう");
    s.display.sendLine(3, s.engine.conversion.currentLine());
    const Bytes frame = s.peer.read(22);
    ASSERT_EQ(frame.size(), 22u);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 6), (Bytes{0xFF, 0xFF, 0x31, 0x00, 0x10, 0x00}));
    EXPECT_EQ(s.port.failures, failuresBefore);
}

// The peer goes away in the middle of a frame; the session goes on without
// waiting and without a message, and the conversions are unaffected.
TEST(SerialPeerFault, APeerThatGoesAwayMidFrameHoldsNothingUp)
{
    Session s;
    ASSERT_EQ(s.init(1), 0);
    s.peer.readAll();
    s.engine.convertText(kTwoLines);
    const std::vector<test::Cell> firstLine = test::cellsOf(s.engine.conversion.lines.line(0));
    s.peer.hangUp();
    const int callsBefore = s.port.calls;

    const auto start = Clock::now();
    for (int round = 0; round < 3; ++round) {
        for (int model : {1, 2, 3}) {
            s.init(model);
            s.useWith(model, kTwoLines);
        }
    }
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(s.port.failures, s.port.calls - callsBefore) << "every sequence stops at its first byte";
    EXPECT_EQ(s.port.lastError, EIO);
    EXPECT_TRUE(s.linkMessages.shown.empty());
    EXPECT_EQ(s.engine.conversion.shown, 2);
    EXPECT_EQ(test::cellsOf(s.engine.conversion.lines.line(0)), firstLine);
}

} // namespace
} // namespace sorelume
