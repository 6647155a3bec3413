// SPDX-License-Identifier: LGPL-2.1-or-later
// Whether a screen reader runs: while one does, the window leaves to it what
// it says itself (which control has the focus, a selector's value).
#pragma once

#include <QObject>

#include <memory>

namespace sorelume {

class ScreenReaderStatus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool running() const = 0;
};

// A screen reader runs while the desktop's accessibility status says so (the
// ScreenReaderEnabled property of org.a11y.Status on the session bus's
// org.a11y.Bus, which screen readers such as Orca set while they run), or
// while a client of the accessibility bus listens to focus changes, as a
// screen reader does also where the desktop did not start it. Both are read
// at start (waiting a moment at most) and followed as they change; false
// without a session bus.
std::unique_ptr<ScreenReaderStatus> makeAtSpiScreenReaderStatus();

} // namespace sorelume
