// SPDX-License-Identifier: LGPL-2.1-or-later
// A progress bar on standard error for long documents, drawn only when
// standard error is a terminal.
#pragma once

#include <chrono>
#include <cstdio>

namespace sorelume {

class Progress {
public:
    // total: the size of the document in bytes, or 0 when it is not known
    // (then the lines done are counted instead of a bar).
    Progress(std::FILE* terminal, long long total);
    ~Progress() { clear(); }

    // Called after each line; draws at most ten times a second, and only
    // once the document has taken a moment (short ones show nothing).
    void update(long long bytesDone, long linesDone);
    // Removes the bar, so that a message can be written on a clean line.
    void clear();

private:
    std::FILE* terminal_;
    long long total_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
};

} // namespace sorelume
