// SPDX-License-Identifier: LGPL-2.1-or-later
// A pin display output that never makes its caller wait: initialisations
// and line frames go into a queue, and a writer thread of its own sends
// them to the serial port in order, each byte still within its write
// time-out. A display that stops reading holds up only that thread.
#pragma once

#include "device/PinDisplay.h"
#include "settings/Settings.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <variant>

namespace sorelume {

class PinDisplayQueue final : public PinDisplayOutput {
public:
    // The port (and the message box it reports to) is used on the writer
    // thread only, from its first open to the end; so is log, when given.
    explicit PinDisplayQueue(SerialPort& port, DeviceLog* log = nullptr);
    // Drops what has not been sent yet and waits for the byte being written
    // (at most one write time-out).
    ~PinDisplayQueue() override;
    PinDisplayQueue(const PinDisplayQueue&) = delete;
    PinDisplayQueue& operator=(const PinDisplayQueue&) = delete;

    // Queued; the result of the initialisation is not known yet, so 0.
    int initialise(const Settings& settings) override;
    void sendLine(const PinFrame& frame) override;

    // Returns once everything queued so far has been sent (for tests and
    // for an orderly end).
    void waitUntilSent();

private:
    using Job = std::variant<Settings, PinFrame>;
    void push(Job job);
    void run();

    SerialPinOutput output_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread writer_; // last: starts once everything above exists
};

} // namespace sorelume
