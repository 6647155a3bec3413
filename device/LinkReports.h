// SPDX-License-Identifier: LGPL-2.1-or-later
// Where a display link tells the user of a problem it met (a port that
// cannot be opened or set up, BRLTTY out of reach): a text and its caption,
// both UTF-8. The window shows them in a box and says them.
#pragma once

#include <string>

namespace sorelume {

class LinkReports {
public:
    virtual ~LinkReports() = default;
    // Called on the thread that met the problem.
    virtual void report(const std::string& text, const std::string& caption) = 0;
};

// The caption of the links' problems.
inline constexpr char kLinkProblemCaption[] = "エラー";

} // namespace sorelume
