// SPDX-License-Identifier: LGPL-2.1-or-later
// The pin display commands that the window runs, behind an interface so that
// the order of the window's actions can be watched in tests.
#pragma once

#include "engine/Cell.h"

#include <memory>
#include <span>

namespace sorelume {

struct Conversion;
class LinkReports;
struct Settings;

class PinLink {
public:
    virtual ~PinLink() = default;
    virtual void initPinDisplay(const Settings& settings) = 0;
    virtual void sendCurrentLine(int model, Conversion& lines) = 0;
    // The Ctrl+Alt arrow commands; each sends the current line when its
    // condition holds.
    virtual void panLeft(int model, Conversion& lines) = 0;
    virtual void panRight(int model, Conversion& lines) = 0;
    virtual void lineUp(int model, Conversion& lines) = 0;
    virtual void lineDown(int model, Conversion& lines) = 0;

    // What a display of another width needs to know; the serial models
    // show the window's own lines and need neither.
    // The cells of each conversion, before they are broken into the
    // window's lines.
    virtual void takeTranslation(std::span<const Cell> /*cells*/) {}
    // The user starts typing a new text.
    virtual void inputEdited() {}
};

// The real link: a serial port (set-up failures go to reports, on the
// window's thread) and the pin display protocol.
std::unique_ptr<PinLink> makeSerialPinLink(LinkReports& reports);

} // namespace sorelume
