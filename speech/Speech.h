// SPDX-License-Identifier: LGPL-2.1-or-later
// Spoken announcements. The window speaks through Speech, so that tests can
// record what is said; SoundLibrary is the real one, bound to the plug-in
// libSoundp.so at run time.
#pragma once

#include <string>

namespace sorelume {

class Speech {
public:
    virtual ~Speech() = default;
    // True when announce() reaches a speech service.
    virtual bool available() const = 0;
    // Speaks a zero-terminated Shift-JIS text; returns at once.
    virtual void announce(const char* textSjis) = 0;
};

class SoundLibrary final : public Speech {
public:
    // The six entries, in the order they are looked up.
    enum Entry { Message, MessageEx, Status, Pause, ModifyMode, Stop, EntryCount };

    // Opens libSoundp.so from folder (ending with '/') first, then through
    // the system's library search path, and looks up the six entries. A
    // missing library or entry leaves its slot empty. The library stays
    // loaded for the rest of the process.
    explicit SoundLibrary(const std::string& folder);

    SoundLibrary(const SoundLibrary&) = delete;
    SoundLibrary& operator=(const SoundLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    // A library without SoundMessage is loaded but cannot speak.
    bool available() const override;
    void announce(const char* textSjis) override;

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
};

} // namespace sorelume
