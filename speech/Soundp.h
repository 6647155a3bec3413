// SPDX-License-Identifier: LGPL-2.1-or-later
// The entries of the speech plug-in libSoundp.so, looked up by name. Only
// SoundMessage is called by the program; the other five are part of the
// plug-in's interface for other users.
#pragma once

extern "C" {

// Speaks a zero-terminated Shift-JIS text. The program always passes 128 as
// mode. The text is only read during the call; the result is not examined.
using SoundMessageFn = int (*)(const char* text, int mode);
using SoundMessageExFn = int (*)(const char* text, int mode, int flags);
using SoundStatusFn = int (*)();
using SoundPauseFn = int (*)(int pause);
using SoundModifyModeFn = int (*)(int mode);
using SoundStopFn = int (*)();

} // extern "C"

namespace sorelume {

inline constexpr char kSoundLibraryName[] = "libSoundp.so";
// The mode passed with every announcement.
inline constexpr int kSoundMessageMode = 128;

} // namespace sorelume
