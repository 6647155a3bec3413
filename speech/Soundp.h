// SPDX-License-Identifier: LGPL-2.1-or-later
// The entries of the speech plug-in libSoundp.so, looked up by name.
//
// SoundMessage is the one entry every plug-in has; a library with only
// SoundMessage is enough for the program to speak. SoundMessageEx,
// SoundStatus, SoundPause, SoundModifyMode and SoundStop are part of the
// plug-in's interface for other users; the program does not call them.
//
// SoundSpeak, SoundCancel and SoundFinish are optional. A plug-in that has
// them lets the program's speech give way: prompts and echoes can be cut
// short by newer ones and by a screen reader, the user can stop them, and
// the last words are heard before the program ends. Without them every text
// goes through SoundMessage, spoken in full in the order given.
#pragma once

extern "C" {

// Speaks a zero-terminated Shift-JIS text. The program always passes 128 as
// mode. The text is only read during the call; the result is not examined.
// The bundled plug-in speaks it at speech-dispatcher's "message" priority:
// queued behind what is being said and never cut short.
using SoundMessageFn = int (*)(const char* text, int mode);
using SoundMessageExFn = int (*)(const char* text, int mode, int flags);
using SoundStatusFn = int (*)();
using SoundPauseFn = int (*)(int pause);
using SoundModifyModeFn = int (*)(int mode);
using SoundStopFn = int (*)();

// Speaks a zero-terminated Shift-JIS text at priority (a SoundPriority).
// Texts given with more set are held and spoken, in order, together with the
// next text given with more cleared (which may be empty, only to end the
// utterance): one utterance, whose parts do not cut each other short, said
// at the highest priority among them. The text is only read during the
// call. Returns 0, or -1 for a null text or an unknown priority (nothing is
// held then).
using SoundSpeakFn = int (*)(const char* text, int priority, int more);
// Stops what the program is saying and drops what it has still to say, of
// every priority. Returns 0.
using SoundCancelFn = int (*)();
// Waits until everything given so far has been said, or for timeoutMs
// milliseconds at most. Returns 0 when all was said, 1 on timeout.
using SoundFinishFn = int (*)(int timeoutMs);

// Priorities of SoundSpeak, in rising order.
enum SoundPriority {
    // Gives way: cut short by the next text of this priority and by any
    // message (a screen reader's words among them). Prompts and echoes.
    kSoundPriorityText = 0,
    // Said in full: waits for what is being said, cuts short "text" speech.
    // Notices of what the program did to the user's text, message boxes.
    kSoundPriorityMessage = 1,
    // Said at once, before anything else waiting, and never cut short.
    kSoundPriorityImportant = 2,
};

} // extern "C"

namespace sorelume {

inline constexpr char kSoundLibraryName[] = "libSoundp.so";
// The mode passed with every announcement through SoundMessage.
inline constexpr int kSoundMessageMode = 128;

} // namespace sorelume
