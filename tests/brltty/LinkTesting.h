// SPDX-License-Identifier: LGPL-2.1-or-later
// Helpers of the window-side BRLTTY tests: the event loop run until
// something holds, and a message box that records.
#pragma once

#include "device/LinkReports.h"

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sorelume::testing {

// Runs the event loop until done() holds or the time is up.
inline bool processUntil(const std::function<bool()>& done,
                         std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class RecordingMessages final : public LinkReports {
public:
    void report(const std::string& text, const std::string& caption) override { shown.emplace_back(text, caption); }
    std::vector<std::pair<std::string, std::string>> shown;
};

} // namespace sorelume::testing
