// SPDX-License-Identifier: LGPL-2.1-or-later
// Spoken announcements. The window speaks through Speech, so that tests can
// record what is said; SoundLibrary is the real one, bound to the plug-in
// libSoundp.so at run time.
#pragma once

#include <chrono>
#include <string>

namespace sorelume {

// How an utterance meets other speech, in rising order.
enum class SpeechPriority {
    Text,       // gives way to newer speech and to a screen reader
    Message,    // said in full, after what is being said
    Important,  // said at once, never cut short
};

class Speech {
public:
    virtual ~Speech() = default;
    // True when announce() reaches a speech service.
    virtual bool available() const = 0;
    // Speaks a zero-terminated Shift-JIS text, in full; returns at once.
    virtual void announce(const char* textSjis) = 0;
    // Speaks a Shift-JIS text as part of an utterance; returns at once. With
    // more set, further parts follow and the utterance is said once a part
    // comes without it (an empty text may end it); its parts are said one
    // after the other, at the highest priority among them.
    virtual void say(const std::string& textSjis, SpeechPriority priority, bool more) = 0;
    // Stops what this program is saying and drops what it has still to say.
    virtual void stop() = 0;
    // Waits until what was given has been said, for limit at most.
    virtual void finish(std::chrono::milliseconds limit) = 0;
};

class SoundLibrary final : public Speech {
public:
    // The entries, in the order they are looked up. The first six are those
    // of every plug-in; the last three are optional (speech/Soundp.h).
    enum Entry { Message, MessageEx, Status, Pause, ModifyMode, Stop, Speak, Cancel, Finish, EntryCount };

    // Opens libSoundp.so from folder (ending with '/') first, then through
    // the system's library search path, and looks up the entries. A missing
    // library or entry leaves its slot empty. The library stays loaded for
    // the rest of the process.
    explicit SoundLibrary(const std::string& folder);

    SoundLibrary(const SoundLibrary&) = delete;
    SoundLibrary& operator=(const SoundLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    // A library without SoundMessage is loaded but cannot speak.
    bool available() const override;
    void announce(const char* textSjis) override;
    // Through SoundSpeak when the plug-in has it, else each text through
    // SoundMessage.
    void say(const std::string& textSjis, SpeechPriority priority, bool more) override;
    // Through SoundCancel and SoundFinish; nothing without them.
    void stop() override;
    void finish(std::chrono::milliseconds limit) override;

    void* entry(Entry which) const { return entries_[which]; }
    // Why speech is off, for a note on the terminal; empty when available.
    const std::string& problem() const { return problem_; }

private:
    void* handle_ = nullptr;
    void* entries_[EntryCount] = {};
    std::string problem_;
};

// Speaks nothing: for the command line and for runs without the plug-in.
class Silence final : public Speech {
public:
    bool available() const override { return false; }
    void announce(const char*) override {}
    void say(const std::string&, SpeechPriority, bool) override {}
    void stop() override {}
    void finish(std::chrono::milliseconds) override {}
};

} // namespace sorelume
