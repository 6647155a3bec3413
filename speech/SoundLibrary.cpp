// SPDX-License-Identifier: LGPL-2.1-or-later
#include "speech/Speech.h"

#include "speech/Soundp.h"

#include <dlfcn.h>

#include <algorithm>
#include <climits>

namespace sorelume {

namespace {

constexpr const char* kEntryNames[SoundLibrary::EntryCount] = {
    "SoundMessage", "SoundMessageEx", "SoundStatus", "SoundPause",  "SoundModifyMode",
    "SoundStop",    "SoundSpeak",     "SoundCancel", "SoundFinish",
};

// POSIX guarantees that a data pointer from dlsym converts to a function
// pointer.
template <typename Function>
Function entryAs(void* entry)
{
    return reinterpret_cast<Function>(entry);
}

int pluginPriority(SpeechPriority priority)
{
    switch (priority) {
    case SpeechPriority::Text: return kSoundPriorityText;
    case SpeechPriority::Message: return kSoundPriorityMessage;
    case SpeechPriority::Important: return kSoundPriorityImportant;
    }
    return kSoundPriorityMessage;
}

} // namespace

SoundLibrary::SoundLibrary(const std::string& folder)
{
    const std::string besideProgram = folder + kSoundLibraryName;
    handle_ = ::dlopen(besideProgram.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        handle_ = ::dlopen(kSoundLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* error = ::dlerror();
        problem_ = error ? error : "libSoundp.so not found";
        return;
    }
    for (int i = 0; i < EntryCount; ++i)
        entries_[i] = ::dlsym(handle_, kEntryNames[i]);
    if (!entries_[Message])
        problem_ = "libSoundp.so has no SoundMessage entry; speech is off";
}

bool SoundLibrary::available() const { return entries_[Message] != nullptr; }

void SoundLibrary::announce(const char* textSjis)
{
    if (!available() || !textSjis)
        return;
    entryAs<SoundMessageFn>(entries_[Message])(textSjis, kSoundMessageMode);
}

void SoundLibrary::say(const std::string& textSjis, SpeechPriority priority, bool more)
{
    if (!available())
        return;
    // The optional entries count only beside SoundMessage: a library that
    // cannot speak the plain way is no speech at all. Without SoundSpeak
    // each part is said at once and in full; an empty closing part is no
    // text.
    if (!entries_[Speak]) {
        if (!textSjis.empty() || more)
            announce(textSjis.c_str());
        return;
    }
    entryAs<SoundSpeakFn>(entries_[Speak])(textSjis.c_str(), pluginPriority(priority), more ? 1 : 0);
}

void SoundLibrary::stop()
{
    if (available() && entries_[Cancel])
        entryAs<SoundCancelFn>(entries_[Cancel])();
}

void SoundLibrary::finish(std::chrono::milliseconds limit)
{
    if (!available() || !entries_[Finish])
        return;
    const auto milliseconds = std::clamp<std::chrono::milliseconds::rep>(limit.count(), 0, INT_MAX);
    entryAs<SoundFinishFn>(entries_[Finish])(static_cast<int>(milliseconds));
}

} // namespace sorelume
