// SPDX-License-Identifier: LGPL-2.1-or-later
// The refreshable pin displays: a table of the models and what each is
// sent (start bytes, the blank frame, the frame that carries the current
// Braille line), over one serial link that is opened at most once per run.
#pragma once

#include "device/SerialPort.h"
#include "engine/Cell.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace sorelume {

struct Settings;

// Model indexes of the settings.
inline constexpr int kNoPinDisplay = 0;
inline constexpr int kBrailleNoteBN40A = 1;
inline constexpr int kBrailleNoteBN46C = 2;
inline constexpr int kBrailleMemoBM16 = 3;

// Everything the program sends to one pin display model. An initialisation
// is the start bytes, then a blank frame (the line header and blankCells
// zero bytes); a line is one frame of the line header and lineCells cell
// bytes. Each frame is written in one piece.
struct PinDisplayModel {
    int index;          // the model number of the settings
    const char* name;
    std::span<const std::uint8_t> start;
    bool startChecked;  // a start that fails ends the initialisation
    std::span<const std::uint8_t> lineHeader;
    int blankCells;
    int lineCells;
    bool pans;          // a longer line is shown in two windows (0 and kPannedWindow)
};

// The serial models, in the order of their indexes.
std::span<const PinDisplayModel> pinDisplayModels();
// The model of a settings index; none for 0 and for indexes no model has.
const PinDisplayModel* pinDisplayModel(int index);

// The longest frame any model sends: its line header and its cells.
inline constexpr std::size_t kMaxPinFrame = 64;

// One frame for a pin display, built in full before it is written: the
// header and the cells of a line (control dot bytes already blank), or a
// blank frame.
struct PinFrame {
    std::array<std::uint8_t, kMaxPinFrame> bytes{};
    std::size_t size = 0;

    std::span<const std::uint8_t> view() const { return {bytes.data(), size}; }
    void append(std::span<const std::uint8_t> more);
    void appendZeros(int count);
};

class DeviceLog;

// The wire side of a pin display: opening the link and writing the start
// bytes and frames. It touches no engine, so it can run on a thread of its
// own.
class PinDisplayOutput {
public:
    virtual ~PinDisplayOutput() = default;
    // Opens the link on first use with a model selected (with the port and
    // speed of settings), then sends that model's start bytes and a blank
    // frame. Returns 0, or the error code of a failed Braille Note start
    // sequence, after which nothing more is sent (a queued output returns 0).
    virtual int initialise(const Settings& settings) = 0;
    // Writes a line frame; nothing while no initialisation has opened a
    // link. Write failures are ignored.
    virtual void sendLine(const PinFrame& frame) = 0;
};

// Writes straight to a serial port, on the calling thread, and to log when
// one is given.
class SerialPinOutput final : public PinDisplayOutput {
public:
    explicit SerialPinOutput(SerialPort& port, DeviceLog* log = nullptr) : port_(&port), log_(log) {}
    int initialise(const Settings& settings) override;
    void sendLine(const PinFrame& frame) override;

    bool linkOpened() const { return link_.has_value(); }
    int frameLength() const { return frameLength_; }

private:
    int send(std::span<const std::uint8_t> bytes);

    SerialPort* port_;
    DeviceLog* log_;
    std::optional<SerialHandle> link_; // set once, kept even when unusable
    int frameLength_ = 0;              // blank cells of the last initialisation
};

class PinDisplay {
public:
    // First cell shown by the 16-cell model once panned right.
    static constexpr int kPannedWindow = 14;

    // Writes to port on the calling thread.
    explicit PinDisplay(SerialPort& port);
    // Hands everything it sends to output (a queue, for instance).
    explicit PinDisplay(PinDisplayOutput& output) : output_(&output) {}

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

    // Of the serial output that the port constructor makes.
    bool linkOpened() const { return ownOutput_ && ownOutput_->linkOpened(); }
    int frameLength() const { return ownOutput_ ? ownOutput_->frameLength() : 0; }
    int windowOffset() const { return windowOffset_; }

private:
    std::unique_ptr<SerialPinOutput> ownOutput_;
    PinDisplayOutput* output_;
    int windowOffset_ = 0; // first cell of the line on the 16-cell model
};

} // namespace sorelume
