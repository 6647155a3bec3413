// SPDX-License-Identifier: LGPL-2.1-or-later
#include "cli/Progress.h"

#include <string>
#include <unistd.h>

namespace sorelume {

namespace {

constexpr auto kFirstDraw = std::chrono::milliseconds(300);
constexpr auto kRedraw = std::chrono::milliseconds(100);
constexpr int kBarWidth = 40;

} // namespace

Progress::Progress(std::FILE* terminal, long long total)
    : terminal_(terminal && isatty(fileno(terminal)) ? terminal : nullptr), total_(total),
      start_(std::chrono::steady_clock::now()), lastDraw_(start_)
{
}

void Progress::update(long long bytesDone, long linesDone)
{
    if (!terminal_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < kFirstDraw || (shown_ && now - lastDraw_ < kRedraw))
        return;
    lastDraw_ = now;
    shown_ = true;
    if (total_ > 0) {
        const long long percent = bytesDone >= total_ ? 100 : bytesDone * 100 / total_;
        const int filled = static_cast<int>(percent * kBarWidth / 100);
        const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                                std::string(static_cast<std::size_t>(kBarWidth - filled), '-');
        std::fprintf(terminal_, "\r[%s] %3lld%%  %ld lines", bar.c_str(), percent, linesDone);
    } else {
        std::fprintf(terminal_, "\r%ld lines", linesDone);
    }
    std::fflush(terminal_);
}

void Progress::clear()
{
    if (!terminal_ || !shown_)
        return;
    std::fputs("\r\x1b[K", terminal_);
    std::fflush(terminal_);
    shown_ = false;
}

} // namespace sorelume
