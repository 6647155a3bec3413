// SPDX-License-Identifier: LGPL-2.1-or-later
#include "speech/Speech.h"

#include "speech/Soundp.h"

#include <dlfcn.h>

namespace sorelume {

namespace {

constexpr const char* kEntryNames[SoundLibrary::EntryCount] = {
    "SoundMessage", "SoundMessageEx", "SoundStatus", "SoundPause", "SoundModifyMode", "SoundStop",
};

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
    // POSIX guarantees that a data pointer from dlsym converts to a function
    // pointer.
    const auto soundMessage = reinterpret_cast<SoundMessageFn>(entries_[Message]);
    soundMessage(textSjis, kSoundMessageMode);
}

} // namespace sorelume
