// SPDX-License-Identifier: LGPL-2.1-or-later
// What the window says, and how it meets other speech.
//
// Everything the window says while one event is handled (a key, a command,
// a focus change) is one utterance, ended when the event loop runs again: its parts are said one after the other and do
// not cut each other short, while the next utterance cuts the previous one
// short when both only give way (prompts, echoes, values). Texts the user
// must hear in full (notices, message boxes) raise the whole utterance to
// "message". Prompts are left to a screen reader while one runs.
#pragma once

#include "speech/Speech.h"

#include <QObject>

#include <string>

namespace sorelume {

class Codec;
class ScreenReaderStatus;

class Announcer {
public:
    Announcer(Speech& speech, Codec& codec, const ScreenReaderStatus& screenReader);
    Announcer(const Announcer&) = delete;
    Announcer& operator=(const Announcer&) = delete;

    // Off: nothing is said (no speech plug-in).
    void enable(bool on) { enabled_ = on; }

    void say(const char* utf8, SpeechPriority priority = SpeechPriority::Text);
    void saySjis(const std::string& textSjis, SpeechPriority priority = SpeechPriority::Text);
    // Says what was given so far (before a modal box waits for the user);
    // what follows starts a new utterance.
    void endUtterance();
    // What a control is and holds: left to a screen reader while one runs.
    void prompt(const char* utf8);
    bool screenReaderRuns() const;

    // Stops what the window says (the user pressed Ctrl alone).
    void stop();
    // Lets the last words be heard before the program ends, for at most
    // two seconds.
    void finish();

private:

    Speech& speech_;
    Codec& codec_;
    const ScreenReaderStatus& screenReader_;
    bool enabled_ = false;
    // Ends the open utterance from the event loop.
    QObject loop_;
    // Parts given to the speech that wait for the end of their utterance.
    bool open_ = false;
    SpeechPriority openPriority_ = SpeechPriority::Text;
};

} // namespace sorelume
