// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/PinDisplay.h"

#include "device/DeviceLog.h"
#include "settings/Settings.h"

#include <algorithm>

namespace sorelume {

namespace {

constexpr std::uint8_t kBrailleNoteStart[] = {0x1B, 0x1B, 0x64, 0x1B, 0x1B, 0x4B};
constexpr std::uint8_t kBN40AHeader[] = {0x1B, 0x1B, 0x40};
constexpr std::uint8_t kBN46CHeader[] = {0xFF, 0xFF, 0x00, 0x2E, 0x01};
// BM16 messages: marker FF FF, a 16-bit code and a 16-bit count (low byte
// first), then that many bytes.
constexpr std::uint8_t kBM16Start[] = {0xFF, 0xFF, 0x20, 0x00, 0x02, 0x00, 0x00, 0x00};
constexpr std::uint8_t kBM16Header[] = {0xFF, 0xFF, 0x31, 0x00, 0x10, 0x00};

constexpr PinDisplayModel kModels[] = {
    {kBrailleNoteBN40A, "Braille Note BN40A", kBrailleNoteStart, true, kBN40AHeader, 40, 32, false},
    {kBrailleNoteBN46C, "Braille Note BN46C", kBrailleNoteStart, true, kBN46CHeader, 46, 32, false},
    {kBrailleMemoBM16, "Braille Memo BM16", kBM16Start, false, kBM16Header, 16, 16, true},
};

constexpr bool framesFit()
{
    for (const PinDisplayModel& model : kModels)
        if (model.lineHeader.size() + static_cast<std::size_t>(std::max(model.blankCells, model.lineCells)) >
            kMaxPinFrame)
            return false;
    return true;
}
static_assert(framesFit(), "every frame fits in a PinFrame");

// The pin displays take the dot byte itself; control values are blank.
std::uint8_t pinByte(std::uint8_t dots)
{
    return isControlDotByte(dots) ? 0x00 : dots;
}

} // namespace

std::span<const PinDisplayModel> pinDisplayModels() { return kModels; }

const PinDisplayModel* pinDisplayModel(int index)
{
    for (const PinDisplayModel& model : kModels)
        if (model.index == index)
            return &model;
    return nullptr;
}

void PinFrame::append(std::span<const std::uint8_t> more)
{
    std::copy(more.begin(), more.end(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    size += more.size();
}

void PinFrame::appendZeros(int count)
{
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(size), count, std::uint8_t{0});
    size += static_cast<std::size_t>(count);
}

int SerialPinOutput::send(std::span<const std::uint8_t> bytes)
{
    std::size_t passed = 0;
    const int error = writeSerialBytes(*port_, *link_, bytes.data(), bytes.size(), &passed);
    if (log_)
        log_->output(bytes, passed, error);
    return error;
}

int SerialPinOutput::initialise(const Settings& settings)
{
    const PinDisplayModel* model = pinDisplayModel(settings.model);
    if (!model)
        return 0;
    if (!link_) {
        link_ = port_->open(settings.port.c_str(), settings.speed.c_str());
        if (log_)
            log_->opened(settings.port, settings.speed, *link_ != kNoSerialHandle);
    }

    const int error = send(model->start);
    if (error != 0 && model->startChecked)
        return error;
    PinFrame blank;
    blank.append(model->lineHeader);
    blank.appendZeros(model->blankCells);
    send(blank.view());
    frameLength_ = model->blankCells;
    return 0;
}

void SerialPinOutput::sendLine(const PinFrame& frame)
{
    // No initialisation has opened a link yet: there is nothing to write to.
    if (!link_)
        return;
    send(frame.view());
}

PinDisplay::PinDisplay(SerialPort& port)
    : ownOutput_(std::make_unique<SerialPinOutput>(port)), output_(ownOutput_.get())
{
}

int PinDisplay::initPinDisplay(int model, const std::string& port, const std::string& speed)
{
    return output_->initialise(Settings{port, speed, model});
}

void PinDisplay::sendLine(int modelIndex, std::span<const Cell> line)
{
    const PinDisplayModel* model = pinDisplayModel(modelIndex);
    if (!model)
        return;
    if (!model->pans)
        windowOffset_ = 0;

    PinFrame frame;
    frame.append(model->lineHeader);
    const std::size_t lineCells = line.size();
    for (int k = 0; k < model->lineCells; ++k) {
        const std::size_t i = static_cast<std::size_t>(windowOffset_ + k);
        frame.bytes[frame.size++] = i < lineCells ? pinByte(line[i].dots) : 0x00;
    }
    output_->sendLine(frame);
}

bool PinDisplay::panLeft(int modelIndex, std::span<const Cell> line)
{
    const PinDisplayModel* model = pinDisplayModel(modelIndex);
    if (!model || !model->pans)
        return false;
    windowOffset_ = 0;
    sendLine(modelIndex, line);
    return true;
}

bool PinDisplay::panRight(int modelIndex, std::span<const Cell> line)
{
    const PinDisplayModel* model = pinDisplayModel(modelIndex);
    if (!model || !model->pans || line.size() <= static_cast<std::size_t>(model->lineCells))
        return false;
    windowOffset_ = kPannedWindow;
    sendLine(modelIndex, line);
    return true;
}

} // namespace sorelume
