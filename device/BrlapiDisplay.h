// SPDX-License-Identifier: LGPL-2.1-or-later
// Any Braille display that BRLTTY drives, through its client library
// BrlAPI: the Braille lines of a conversion shown one display window at a
// time, stepped and panned by the display's own keys, the display given back
// to the screen reader on request and taken again after BRLTTY restarts.
#pragma once

#include "engine/Cell.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sorelume {

// Model index of the settings for a display reached through BRLTTY.
inline constexpr int kBrlttyDisplay = 4;

// The few BrlAPI calls the display makes, one handle each, behind an
// interface so that tests can watch them. Every call that can fail returns
// false (or -1) and leaves the reason for error().
//
// The library's client talks to BRLTTY on a thread of its own, so that a
// BRLTTY that stops answering never holds up the caller: requests that need
// no answer (tty mode, cells) are queued and return at once, a failure among
// them showing in the next call; a request that needs an answer waits at
// most kAnswerTimeout. A request BRLTTY leaves unanswered that long ends the
// connection (error Lost), as does one that reads garbage or a packet that
// never completes.
class BrlapiClient {
public:
    enum class Error {
        None,
        NotRunning,
        NotAllowed,
        Lost,
        NoAnswer, // something accepted the connection but never answered as BRLTTY
        Pending,  // the connection is still being made: the settled handler tells when
        Other
    };

    static constexpr std::chrono::milliseconds kAnswerTimeout{1000};
    // How long an attempt to connect may take in all.
    static constexpr std::chrono::milliseconds kConnectTimeout{5000};

    virtual ~BrlapiClient() = default;

    // Connects as BrlAPI's own settings say (BRLAPI_HOST, BRLAPI_AUTH, else
    // the local socket and key file) and installs an exception handler.
    // Waits at most wait for the outcome; when it is not known by then,
    // returns -1 with error Pending, the attempt goes on and the settled
    // handler is called once it is over (a later open() takes its outcome).
    // Returns the connection's file descriptor, or -1.
    virtual int open(std::chrono::milliseconds wait = kConnectTimeout) = 0;
    virtual void close() = 0;
    // Called, on another thread, when an attempt to connect that returned
    // Pending is over.
    virtual void setSettledHandler(std::function<void()> /*handler*/) {}
    // Columns times rows of the display.
    virtual bool displaySize(unsigned& columns, unsigned& rows) = 0;
    // Takes the display for the tty path: the library puts the path of the
    // session (WINDOWPATH or XDG_VTNR) before it. Keys come as BRLTTY
    // commands; only the four line and pan commands are asked for.
    virtual bool enterTtyMode(const std::vector<int>& path) = 0;
    virtual bool leaveTtyMode() = 0;
    // One 8-dot pattern per cell of the whole display.
    virtual bool writeDots(const std::vector<std::uint8_t>& patterns) = 0;
    // 1 with a command in code, 0 when none waits, -1 on error.
    virtual int readKey(std::uint64_t& code) = 0;

    virtual Error error() const = 0;
    virtual std::string errorText() const = 0;
};

// The client of the installed library libbrlapi.
std::unique_ptr<BrlapiClient> makeBrlapiClient();

// What the display's keys ask for.
enum class DisplayCommand { None, LineUp, LineDown, PanLeft, PanRight, Lost };

// The BRLTTY command of a BrlAPI key code (flags ignored); None for others.
DisplayCommand displayCommandOf(std::uint64_t code);

class BrlapiDisplay {
public:
    using Line = std::vector<std::uint8_t>; // dot bytes as the engine makes them

    explicit BrlapiDisplay(BrlapiClient& client) : client_(&client) {}
    ~BrlapiDisplay();
    BrlapiDisplay(const BrlapiDisplay&) = delete;
    BrlapiDisplay& operator=(const BrlapiDisplay&) = delete;

    // Connects and reads the display's size, waiting at most wait for the
    // connection (see BrlapiClient::open). On failure, client().error()
    // says why, or displayMissing() when BRLTTY runs without a display (not
    // yet started, or unplugged); the lines and the position are kept.
    bool connect(std::chrono::milliseconds wait = BrlapiClient::kConnectTimeout);
    bool displayMissing() const { return displayMissing_; }
    // Gives the display back and closes the connection.
    void disconnect();
    bool connected() const { return fd_ >= 0; }
    // The descriptor to watch for keys and for the connection's end; -1
    // when not connected.
    int fileDescriptor() const { return fd_; }
    // Cells of the display (all rows); 0 when not connected.
    int cells() const { return cells_; }

    // How the dot bytes are drawn (the Braille system's layout); shown
    // again at once when held.
    void setDotLayout(DotLayout layout);
    DotLayout dotLayout() const { return layout_; }

    // New lines to show: line 0, first window. Shown at once when held.
    void setLines(std::vector<Line> lines);
    const std::vector<Line>& lines() const { return lines_; }
    int currentLine() const { return line_; }
    int windowStart() const { return window_; }

    // Takes the display for the window (tty mode on its path) unless held
    // already, and shows the current window of the current line. The wish
    // to hold it stays when this fails, so that a reconnection takes it.
    bool take(unsigned long windowId);
    // Gives the display back to the screen reader.
    void release();
    // The display is ours now.
    bool holding() const { return holding_; }
    // The display should be ours (taken and not released), connected or not.
    bool wanted() const { return wanted_; }

    // Line and pan commands: move, then show when held. False when there is
    // nowhere to go (nothing is sent then). Panning right past the end of a
    // line goes on with the next line, panning left before its start with
    // the last window of the previous line, as BRLTTY does on a screen.
    bool lineUp();
    bool lineDown();
    bool panLeft();
    bool panRight();
    // Runs one of the commands above; false for None and Lost.
    bool run(DisplayCommand command);

    // The next command from the display's keys: None when no key waits,
    // Lost when the connection has ended (it is closed then).
    DisplayCommand readCommand();

    // The cells of the display for the current window: patterns, control
    // values blank, blanks past the end of the line.
    std::vector<std::uint8_t> window() const;

    BrlapiClient& client() { return *client_; }

private:
    // Cells of a line that show something: trailing blanks and control
    // values are not panned to.
    int shownLength(int line) const;
    int lastWindowStart(int line) const;
    bool show();
    void lost();

    BrlapiClient* client_;
    int fd_ = -1;
    int cells_ = 0;
    std::vector<Line> lines_;
    int line_ = 0;
    int window_ = 0;
    unsigned long windowId_ = 0;
    bool holding_ = false;
    bool wanted_ = false;
    bool displayMissing_ = false;
    DotLayout layout_ = DotLayout::Kantenji;
};

} // namespace sorelume
