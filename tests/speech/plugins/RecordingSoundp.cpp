// SPDX-License-Identifier: LGPL-2.1-or-later
// A libSoundp.so for tests: it records every call instead of speaking. The
// test reads the record through the extra Recorder* entries, found with
// dlsym on the handle of the library that the program loaded. Built three
// ways: with every entry, without SoundMessage, and with SoundMessage only
// (a plug-in that knows nothing of priorities).

#include "speech/Soundp.h"

#include <string>
#include <vector>

#define SOUNDP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A text with how it came: through SoundMessage (mode, priority -1) or
// through SoundSpeak (mode -1, its priority and whether more follow). A
// cancel is recorded as a call with no text, mode and priority -1.
struct Call {
    std::string text;
    int mode;
    int priority;
    int more;
};

std::vector<Call>& calls()
{
    static std::vector<Call> record;
    return record;
}

int& finishCalls()
{
    static int count = 0;
    return count;
}

} // namespace

#ifndef SOUNDP_WITHOUT_MESSAGE
SOUNDP_EXPORT int SoundMessage(const char* text, int mode)
{
    calls().push_back({text, mode, -1, 0});
    return 0;
}
#endif

SOUNDP_EXPORT int SoundMessageEx(const char*, int, int) { return 0; }
SOUNDP_EXPORT int SoundStatus() { return 0; }
SOUNDP_EXPORT int SoundPause(int) { return 0; }
SOUNDP_EXPORT int SoundModifyMode(int) { return 0; }
SOUNDP_EXPORT int SoundStop() { return 0; }

#ifndef SOUNDP_MESSAGE_ONLY
SOUNDP_EXPORT int SoundSpeak(const char* text, int priority, int more)
{
    calls().push_back({text, -1, priority, more});
    return 0;
}
SOUNDP_EXPORT int SoundCancel()
{
    calls().push_back({std::string(), -1, -1, 0});
    return 0;
}
SOUNDP_EXPORT int SoundFinish(int)
{
    ++finishCalls();
    return 0;
}
#endif

SOUNDP_EXPORT int RecorderCount() { return static_cast<int>(calls().size()); }
SOUNDP_EXPORT const char* RecorderText(int i) { return calls().at(static_cast<std::size_t>(i)).text.c_str(); }
SOUNDP_EXPORT int RecorderMode(int i) { return calls().at(static_cast<std::size_t>(i)).mode; }
SOUNDP_EXPORT int RecorderPriority(int i) { return calls().at(static_cast<std::size_t>(i)).priority; }
SOUNDP_EXPORT int RecorderMore(int i) { return calls().at(static_cast<std::size_t>(i)).more; }
SOUNDP_EXPORT int RecorderFinishCalls() { return finishCalls(); }
SOUNDP_EXPORT void RecorderClear()
{
    calls().clear();
    finishCalls() = 0;
}
