// SPDX-License-Identifier: LGPL-2.1-or-later
// A libSoundp.so for tests: it records every call instead of speaking. The
// test reads the record through the extra Recorder* entries, found with
// dlsym on the handle of the library that the program loaded.

#include "speech/Soundp.h"

#include <string>
#include <vector>

#define SOUNDP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Call {
    std::string text;
    int mode;
};

std::vector<Call>& calls()
{
    static std::vector<Call> record;
    return record;
}

} // namespace

#ifndef SOUNDP_WITHOUT_MESSAGE
SOUNDP_EXPORT int SoundMessage(const char* text, int mode)
{
    calls().push_back({text, mode});
    return 0;
}
#endif

SOUNDP_EXPORT int SoundMessageEx(const char*, int, int) { return 0; }
SOUNDP_EXPORT int SoundStatus() { return 0; }
SOUNDP_EXPORT int SoundPause(int) { return 0; }
SOUNDP_EXPORT int SoundModifyMode(int) { return 0; }
SOUNDP_EXPORT int SoundStop() { return 0; }

SOUNDP_EXPORT int RecorderCount() { return static_cast<int>(calls().size()); }
SOUNDP_EXPORT const char* RecorderText(int i) { return calls().at(static_cast<std::size_t>(i)).text.c_str(); }
SOUNDP_EXPORT int RecorderMode(int i) { return calls().at(static_cast<std::size_t>(i)).mode; }
SOUNDP_EXPORT void RecorderClear() { calls().clear(); }
