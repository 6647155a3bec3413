// SPDX-License-Identifier: LGPL-2.1-or-later
#include "app/Announcer.h"

#include "app/ScreenReader.h"
#include "text/Codec.h"

#include <QTimer>

#include <algorithm>
#include <chrono>

namespace sorelume {

namespace {

// Long enough for "終了" and a short notice before it, short enough that
// the program does not seem to hang when it is asked to end.
constexpr std::chrono::milliseconds kLastWordsLimit{2000};

} // namespace

Announcer::Announcer(Speech& speech, Codec& codec, const ScreenReaderStatus& screenReader)
    : speech_(speech), codec_(codec), screenReader_(screenReader)
{
}

void Announcer::say(const char* utf8, SpeechPriority priority) { saySjis(codec_.toSjis(utf8), priority); }

void Announcer::saySjis(const std::string& textSjis, SpeechPriority priority)
{
    if (!enabled_)
        return;
    // Given at once; the utterance is said once the event is handled.
    if (!open_)
        QTimer::singleShot(0, &loop_, [this] { endUtterance(); });
    speech_.say(textSjis, priority, true);
    open_ = true;
    openPriority_ = std::max(openPriority_, priority);
}

void Announcer::prompt(const char* utf8)
{
    if (!screenReaderRuns())
        say(utf8);
}

bool Announcer::screenReaderRuns() const { return screenReader_.running(); }

void Announcer::stop()
{
    open_ = false;
    openPriority_ = SpeechPriority::Text;
    if (enabled_)
        speech_.stop();
}

void Announcer::finish()
{
    endUtterance();
    if (enabled_)
        speech_.finish(kLastWordsLimit);
}

void Announcer::endUtterance()
{
    if (open_ && enabled_)
        speech_.say({}, openPriority_, false);
    open_ = false;
    openPriority_ = SpeechPriority::Text;
}

} // namespace sorelume
