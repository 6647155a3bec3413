// The refreshable pin displays: their start bytes, the blank frame and the
// frame that carries the current Braille line, over one serial link that is
// opened at most once per run.
#pragma once

#include "device/SerialPort.h"

#include <optional>

namespace sorelume {

class Engine;
struct Settings;

// Model indexes of the settings.
inline constexpr int kNoPinDisplay = 0;
inline constexpr int kBrailleNoteBN40A = 1;
inline constexpr int kBrailleNoteBN46C = 2;
inline constexpr int kBrailleMemoBM16 = 3;

class PinDisplay {
public:
    // First cell shown by the 16-cell model once panned right.
    static constexpr int kPannedWindow = 14;

    explicit PinDisplay(SerialPort& port) : port_(&port) {}

    // Opens the link on first use with a model selected (with the port and
    // speed of settings), then sends that model's start bytes and a blank
    // frame. Returns 0, or the error code of a failed Braille Note start
    // sequence, after which nothing more is sent. A model index outside 1..3
    // opens and sends nothing.
    int initPinDisplay(const Settings& settings);

    // Loads the current line of the line store into the cell stream and
    // sends it: the model's line header, then its cells from the window
    // offset (control dot bytes as blanks, blanks past the end of the line).
    // Write failures are ignored.
    void sendCurrentLine(int model, Engine& engine);

    // The Ctrl+Alt arrow commands. Each sends the current line when its
    // condition holds and returns whether it did anything.
    bool panLeft(int model, Engine& engine);   // 16-cell model: window to 0
    bool panRight(int model, Engine& engine);  // 16-cell model, line over 16 cells: window to 14
    bool lineUp(int model, Engine& engine);    // to the previous stored line
    bool lineDown(int model, Engine& engine);  // to the next line shown

    bool linkOpened() const { return link_.has_value(); }
    int frameLength() const { return frameLength_; }
    int windowOffset() const { return windowOffset_; }

private:
    int send(const std::uint8_t* bytes, std::size_t count);

    SerialPort* port_;
    std::optional<SerialHandle> link_; // set once, kept even when unusable
    int frameLength_ = 0;              // blank cells of the last initialisation
    int windowOffset_ = 0;             // first cell of the line on the 16-cell model
};

} // namespace sorelume
