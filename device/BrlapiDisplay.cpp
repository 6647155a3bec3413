// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/BrlapiDisplay.h"

#include "device/BrailleDots.h"

#include <algorithm>
#include <utility>

#include <brlapi.h>

namespace sorelume {

DisplayCommand displayCommandOf(std::uint64_t code)
{
    if ((code & BRLAPI_KEY_TYPE_MASK) != BRLAPI_KEY_TYPE_CMD)
        return DisplayCommand::None;
    switch (code & BRLAPI_KEY_CODE_MASK) {
    case BRLAPI_KEY_CMD_LNUP:
        return DisplayCommand::LineUp;
    case BRLAPI_KEY_CMD_LNDN:
        return DisplayCommand::LineDown;
    case BRLAPI_KEY_CMD_FWINLT:
        return DisplayCommand::PanLeft;
    case BRLAPI_KEY_CMD_FWINRT:
        return DisplayCommand::PanRight;
    default:
        return DisplayCommand::None;
    }
}

BrlapiDisplay::~BrlapiDisplay() { disconnect(); }

bool BrlapiDisplay::connect(std::chrono::milliseconds wait)
{
    disconnect();
    displayMissing_ = false;
    const int fd = client_->open(wait);
    if (fd < 0)
        return false;
    unsigned columns = 0;
    unsigned rows = 0;
    const bool sized = client_->displaySize(columns, rows);
    if (!sized || columns == 0) {
        displayMissing_ = sized;
        client_->close();
        return false;
    }
    fd_ = fd;
    cells_ = static_cast<int>(columns * std::max(rows, 1u));
    return true;
}

void BrlapiDisplay::disconnect()
{
    if (!connected())
        return;
    if (holding_)
        client_->leaveTtyMode();
    holding_ = false;
    client_->close();
    fd_ = -1;
    cells_ = 0;
}

void BrlapiDisplay::lost()
{
    holding_ = false;
    client_->close();
    fd_ = -1;
    cells_ = 0;
}

void BrlapiDisplay::setDotLayout(DotLayout layout)
{
    if (layout == layout_)
        return;
    layout_ = layout;
    if (holding_)
        show();
}

void BrlapiDisplay::setLines(std::vector<Line> lines)
{
    lines_ = std::move(lines);
    line_ = 0;
    window_ = 0;
    if (holding_)
        show();
}

bool BrlapiDisplay::take(unsigned long windowId)
{
    wanted_ = true;
    if (!connected())
        return false;
    if (holding_ && windowId != windowId_) {
        client_->leaveTtyMode();
        holding_ = false;
    }
    if (!holding_) {
        if (!client_->enterTtyMode({static_cast<int>(windowId)})) {
            if (client_->error() == BrlapiClient::Error::Lost)
                lost();
            return false;
        }
        holding_ = true;
        windowId_ = windowId;
    }
    return show();
}

void BrlapiDisplay::release()
{
    wanted_ = false;
    if (holding_ && connected() && !client_->leaveTtyMode() && client_->error() == BrlapiClient::Error::Lost)
        lost();
    holding_ = false;
}

std::vector<std::uint8_t> BrlapiDisplay::window() const
{
    std::vector<std::uint8_t> patterns(static_cast<std::size_t>(cells_), 0);
    if (line_ < 0 || line_ >= static_cast<int>(lines_.size()))
        return patterns;
    const Line& line = lines_[static_cast<std::size_t>(line_)];
    for (int k = 0; k < cells_; ++k) {
        const std::size_t i = static_cast<std::size_t>(window_ + k);
        if (i < line.size())
            patterns[static_cast<std::size_t>(k)] = displayPattern(line[i], layout_);
    }
    return patterns;
}

bool BrlapiDisplay::show()
{
    if (!holding_ || cells_ <= 0)
        return false;
    if (client_->writeDots(window()))
        return true;
    if (client_->error() == BrlapiClient::Error::Lost)
        lost();
    return false;
}

int BrlapiDisplay::shownLength(int line) const
{
    const Line& cells = lines_[static_cast<std::size_t>(line)];
    int length = static_cast<int>(cells.size());
    while (length > 0 && displayPattern(cells[static_cast<std::size_t>(length - 1)], layout_) == 0)
        --length;
    return length;
}

int BrlapiDisplay::lastWindowStart(int line) const
{
    if (cells_ <= 0)
        return 0;
    const int length = shownLength(line);
    return length <= cells_ ? 0 : (length - 1) / cells_ * cells_;
}

bool BrlapiDisplay::lineUp()
{
    if (line_ <= 0)
        return false;
    --line_;
    window_ = 0;
    show();
    return true;
}

bool BrlapiDisplay::lineDown()
{
    if (line_ + 1 >= static_cast<int>(lines_.size()))
        return false;
    ++line_;
    window_ = 0;
    show();
    return true;
}

bool BrlapiDisplay::panLeft()
{
    if (window_ > 0 && cells_ > 0) {
        window_ = std::max(0, window_ - cells_);
    } else if (line_ > 0) {
        --line_;
        window_ = lastWindowStart(line_);
    } else {
        return false;
    }
    show();
    return true;
}

bool BrlapiDisplay::panRight()
{
    if (line_ < static_cast<int>(lines_.size()) && cells_ > 0 && window_ + cells_ < shownLength(line_)) {
        window_ += cells_;
    } else if (line_ + 1 < static_cast<int>(lines_.size())) {
        ++line_;
        window_ = 0;
    } else {
        return false;
    }
    show();
    return true;
}

bool BrlapiDisplay::run(DisplayCommand command)
{
    switch (command) {
    case DisplayCommand::LineUp:
        return lineUp();
    case DisplayCommand::LineDown:
        return lineDown();
    case DisplayCommand::PanLeft:
        return panLeft();
    case DisplayCommand::PanRight:
        return panRight();
    default:
        return false;
    }
}

DisplayCommand BrlapiDisplay::readCommand()
{
    if (!connected())
        return DisplayCommand::None;
    for (;;) {
        std::uint64_t code = 0;
        const int got = client_->readKey(code);
        if (got < 0) {
            lost();
            return DisplayCommand::Lost;
        }
        if (got == 0)
            return DisplayCommand::None;
        const DisplayCommand command = displayCommandOf(code);
        if (command != DisplayCommand::None)
            return command;
    }
}

} // namespace sorelume
