// The refreshable pin displays: their start bytes, the blank frame and the
// frame that carries the current Braille line, over one serial link that is
// opened at most once per run.
#pragma once

#include "device/SerialPort.h"
#include "engine/Cell.h"

#include <optional>
#include <span>
#include <string>

namespace sorelume {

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

    // Opens the link on first use with a model selected (on port at speed,
    // as the settings give them), then sends that model's start bytes and a
    // blank frame. Returns 0, or the error code of a failed Braille Note
    // start sequence, after which nothing more is sent. A model index
    // outside 1..3 opens and sends nothing.
    int initPinDisplay(int model, const std::string& port, const std::string& speed);

    // Sends a Braille line: the model's line header, then the cells from
    // the window offset (control dot bytes as blanks, blanks past the end
    // of the line). A Braille Note shows the line from its start. Write
    // failures are ignored.
    void sendLine(int model, std::span<const Cell> line);

    // The Ctrl+Alt left and right arrows on the 16-cell model: the window
    // moves to 0, or to 14 when the line has more than 16 cells, and the
    // line is sent again. They return whether they did anything.
    bool panLeft(int model, std::span<const Cell> line);
    bool panRight(int model, std::span<const Cell> line);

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
