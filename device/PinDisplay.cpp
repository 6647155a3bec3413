// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/PinDisplay.h"

#include "settings/Settings.h"

#include <array>
#include <cstring>

namespace sorelume {

namespace {

constexpr std::uint8_t kBrailleNoteStart[] = {0x1B, 0x1B, 0x64, 0x1B, 0x1B, 0x4B};
constexpr std::uint8_t kBN40AHeader[] = {0x1B, 0x1B, 0x40};
constexpr std::uint8_t kBN46CHeader[] = {0xFF, 0xFF, 0x00, 0x2E, 0x01};
// BM16 messages: marker FF FF, a 16-bit code and a 16-bit count (low byte
// first), then that many bytes.
constexpr std::uint8_t kBM16Start[] = {0xFF, 0xFF, 0x20, 0x00, 0x02, 0x00, 0x00, 0x00};
constexpr std::uint8_t kBM16Header[] = {0xFF, 0xFF, 0x31, 0x00, 0x10, 0x00};

constexpr int kBrailleNoteLineCells = 32;
constexpr int kBrailleMemoCells = 16;
constexpr int kMaxBlankFrame = 46;


bool isKnownModel(int model)
{
    return model == kBrailleNoteBN40A || model == kBrailleNoteBN46C || model == kBrailleMemoBM16;
}

// The pin displays take the dot byte itself; control values are blank.
std::uint8_t pinByte(std::uint8_t dots)
{
    return isControlDotByte(dots) ? 0x00 : dots;
}

} // namespace

int SerialPinOutput::send(const std::uint8_t* bytes, std::size_t count)
{
    return writeSerialBytes(*port_, *link_, bytes, count);
}

int SerialPinOutput::initialise(const Settings& settings)
{
    const int model = settings.model;
    if (!isKnownModel(model))
        return 0;
    if (!link_)
        link_ = port_->open(settings.port.c_str(), settings.speed.c_str());

    if (model == kBrailleNoteBN40A || model == kBrailleNoteBN46C) {
        const int error = send(kBrailleNoteStart, sizeof kBrailleNoteStart);
        if (error != 0)
            return error;
    }
    if (model == kBrailleNoteBN40A) {
        send(kBN40AHeader, sizeof kBN40AHeader);
        frameLength_ = 40;
    } else if (model == kBrailleNoteBN46C) {
        send(kBN46CHeader, sizeof kBN46CHeader);
        frameLength_ = 46;
    } else {
        send(kBM16Start, sizeof kBM16Start);
        send(kBM16Header, sizeof kBM16Header);
        frameLength_ = 16;
    }
    const std::array<std::uint8_t, kMaxBlankFrame> blank{};
    send(blank.data(), static_cast<std::size_t>(frameLength_));
    return 0;
}

void SerialPinOutput::sendLine(const LineFrame& frame)
{
    // No initialisation has opened a link yet: there is nothing to write to.
    if (!link_)
        return;
    if (frame.model == kBrailleMemoBM16)
        send(kBM16Header, sizeof kBM16Header);
    else if (frame.model == kBrailleNoteBN40A)
        send(kBN40AHeader, sizeof kBN40AHeader);
    else
        send(kBN46CHeader, sizeof kBN46CHeader);
    send(frame.cells.data(), static_cast<std::size_t>(frame.count));
}

PinDisplay::PinDisplay(SerialPort& port)
    : ownOutput_(std::make_unique<SerialPinOutput>(port)), output_(ownOutput_.get())
{
}

int PinDisplay::initPinDisplay(int model, const std::string& port, const std::string& speed)
{
    return output_->initialise(Settings{port, speed, model});
}

void PinDisplay::sendLine(int model, std::span<const Cell> line)
{
    if (!isKnownModel(model))
        return;
    if (model != kBrailleMemoBM16)
        windowOffset_ = 0;

    LineFrame frame;
    frame.model = model;
    frame.count = model == kBrailleMemoBM16 ? kBrailleMemoCells : kBrailleNoteLineCells;
    const std::size_t lineCells = line.size();
    for (int k = 0; k < frame.count; ++k) {
        const std::size_t i = static_cast<std::size_t>(windowOffset_ + k);
        frame.cells[static_cast<std::size_t>(k)] = i < lineCells ? pinByte(line[i].dots) : 0x00;
    }
    output_->sendLine(frame);
}

bool PinDisplay::panLeft(int model, std::span<const Cell> line)
{
    if (model != kBrailleMemoBM16)
        return false;
    windowOffset_ = 0;
    sendLine(model, line);
    return true;
}

bool PinDisplay::panRight(int model, std::span<const Cell> line)
{
    if (model != kBrailleMemoBM16 || line.size() <= static_cast<std::size_t>(kBrailleMemoCells))
        return false;
    windowOffset_ = kPannedWindow;
    sendLine(model, line);
    return true;
}

} // namespace sorelume
