// SPDX-License-Identifier: LGPL-2.1-or-later
// libSoundp.so that speaks through speech-dispatcher.
//
// SoundMessage and SoundSpeak only convert the text to UTF-8 and queue it; a
// thread of the plug-in connects to speech-dispatcher and hands the texts
// over. The caller (the window's one thread) therefore never waits for the
// speech service, whether it runs, starts slowly or is not there at all;
// only SoundFinish waits, as long as its caller allows.

#include "speech/Soundp.h"

#include <libspeechd.h>

#include <iconv.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#define SOUNDP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Clock = std::chrono::steady_clock;

// Texts waiting beyond this many are stale: the oldest are dropped.
constexpr std::size_t kQueueLimit = 32;
// A failed connection is tried again no sooner than this.
// Waits between attempts to reach the speech service: short at first, so
// a service started a moment later is found soon, then longer (each failed
// attempt costs a little memory inside libspeechd that it never frees).
constexpr auto kFirstRetryInterval = std::chrono::seconds(3);
constexpr auto kLongestRetryInterval = std::chrono::seconds(60);

// Shift-JIS (code page 932) to UTF-8; bytes that are no character are left
// out.
std::string toUtf8(const char* sjis)
{
    std::string out;
    iconv_t cd = ::iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return out;
    std::size_t inLeft = std::strlen(sjis);
    char* in = const_cast<char*>(sjis);
    char buffer[256];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = ::iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            ++in;  // skip a byte that starts no character
            --inLeft;
        }
    }
    ::iconv_close(cd);
    return out;
}

// A text ends a sentence or clause already when it ends with one of these.
bool endsWithPause(const std::string& text)
{
    for (const char* mark : {"。", "、", "！", "？", ".", "!", "?", ","}) {
        const std::size_t length = std::strlen(mark);
        if (text.size() >= length && text.compare(text.size() - length, length, mark) == 0)
            return true;
    }
    return false;
}

// Appends a text to one line of speech, after a pause ("。") where the
// line so far does not end with one. Every line break becomes such a pause
// too: given a message of several lines, speech-dispatcher's generic
// output module now and then takes lines of its own protocol for text,
// saying settings and losing or repeating the texts around them.
void appendSpoken(std::string& line, const std::string& text)
{
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", from);
        if (end == std::string::npos)
            end = text.size();
        if (end > from) {
            if (!line.empty() && !endsWithPause(line))
                line += "。";
            line.append(text, from, end - from);
        }
        from = end + 1;
    }
}

// One utterance: its texts are said one after the other, as one message.
struct Utterance {
    std::string text;
    SPDPriority priority;
};

class Speaker {
public:
    static Speaker& instance()
    {
        // Never destroyed: the thread may still run while the process ends.
        static Speaker* speaker = [] {
            auto* created = new Speaker;
            std::thread(&Speaker::run, created).detach();
            return created;
        }();
        return *speaker;
    }

    void say(std::string text, SPDPriority priority)
    {
        {
            std::lock_guard lock(mutex_);
            if (queue_.size() >= kQueueLimit)
                queue_.pop_front();
            queue_.push_back({std::move(text), priority});
        }
        wake_.notify_all();
    }

    // The parts of an utterance are held here until its last one.
    void hold(const std::string& text, SPDPriority priority)
    {
        std::lock_guard lock(mutex_);
        appendSpoken(held_, text);
        // speech-dispatcher numbers its priorities from the highest.
        heldPriority_ = std::min(heldPriority_, priority);
    }
    Utterance takeHeld()
    {
        std::lock_guard lock(mutex_);
        Utterance utterance{std::move(held_), heldPriority_};
        held_.clear();
        heldPriority_ = SPD_TEXT;
        return utterance;
    }

    void stop()
    {
        {
            std::lock_guard lock(mutex_);
            queue_.clear();
            held_.clear();
            heldPriority_ = SPD_TEXT;
            stopRequested_ = true;
        }
        wake_.notify_all();
    }

    bool busy()
    {
        std::lock_guard lock(mutex_);
        return !queue_.empty() || speaking_ || !unfinished_.empty();
    }

    // True when everything given was said (or dropped) before the deadline.
    bool finish(Clock::duration limit)
    {
        std::unique_lock lock(mutex_);
        return done_.wait_for(lock, limit, [this] {
            return queue_.empty() && !speaking_ && !stopRequested_ && unfinished_.empty();
        });
    }

    // speech-dispatcher's word that a message was said or cut short; called
    // on libspeechd's own thread.
    static void messageEnded(std::size_t id, std::size_t, SPDNotificationType)
    {
        Speaker& speaker = instance();
        {
            std::lock_guard lock(speaker.mutex_);
            if (!speaker.unfinished_.erase(id))
                speaker.endedEarly_.insert(id);
        }
        speaker.done_.notify_all();
    }

private:
    void run()
    {
        // A speech service that goes away must not end the program with
        // SIGPIPE: its writes fail with EPIPE on this thread instead.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

        for (;;) {
            Utterance utterance{};
            bool cancel = false;
            bool speak = false;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !queue_.empty() || stopRequested_; });
                cancel = stopRequested_;
                if (cancel)
                    unfinished_.clear();
                if (!queue_.empty()) {
                    utterance = std::move(queue_.front());
                    queue_.pop_front();
                    speak = true;
                }
                speaking_ = speak;
            }
            if (cancel && connection_)
                spd_cancel(connection_);
            if (speak && connect())
                this->speak(utterance);
            {
                std::lock_guard lock(mutex_);
                speaking_ = false;
                if (cancel)
                    stopRequested_ = false;
            }
            done_.notify_all();
        }
    }

    bool connect()
    {
        if (connection_)
            return true;
        const auto now = Clock::now();
        if (triedBefore_ && now < nextAttempt_)
            return false;
        triedBefore_ = true;
        nextAttempt_ = now + retryInterval_;
        retryInterval_ = std::min<Clock::duration>(2 * retryInterval_, kLongestRetryInterval);
        char* error = nullptr;
        // Threaded: speech-dispatcher's word that a message ended arrives on
        // libspeechd's own thread, so that the last words can be waited for.
        connection_ = spd_open2("sorelume", "main", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
        std::free(error);
        if (connection_) {
            connection_->callback_end = &Speaker::messageEnded;
            connection_->callback_cancel = &Speaker::messageEnded;
            spd_set_notification_on(connection_, SPD_END);
            spd_set_notification_on(connection_, SPD_CANCEL);
            spd_set_language(connection_, "ja");
            retryInterval_ = kFirstRetryInterval;
        }
        return connection_ != nullptr;
    }

    void speak(const Utterance& utterance)
    {
        int id = spd_say(connection_, utterance.priority, utterance.text.c_str());
        if (id < 0) {
            // The service went away or was restarted: one new connection at
            // once, so that the text is not lost.
            disconnect();
            triedBefore_ = false;
            if (connect())
                id = spd_say(connection_, utterance.priority, utterance.text.c_str());
            if (id < 0) {
                disconnect();
                return;
            }
        }
        std::lock_guard lock(mutex_);
        const auto messageId = static_cast<std::size_t>(id);
        if (!endedEarly_.erase(messageId))
            unfinished_.insert(messageId);
    }

    void disconnect()
    {
        if (connection_)
            spd_close(connection_);
        connection_ = nullptr;
        // Message numbers belong to one connection.
        std::lock_guard lock(mutex_);
        unfinished_.clear();
        endedEarly_.clear();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Utterance> queue_;
    std::string held_;
    SPDPriority heldPriority_ = SPD_TEXT;
    bool stopRequested_ = false;
    bool speaking_ = false;
    // Messages handed to speech-dispatcher and not yet said or cut short,
    // and those whose end came before spd_say returned their number.
    std::set<std::size_t> unfinished_;
    std::set<std::size_t> endedEarly_;
    // Used by the speaking thread only.
    SPDConnection* connection_ = nullptr;
    bool triedBefore_ = false;
    Clock::time_point nextAttempt_{};
    Clock::duration retryInterval_ = kFirstRetryInterval;
};

} // namespace

// Announcements through the plain entry are queued one after the other,
// none cuts another.
SOUNDP_EXPORT int SoundMessage(const char* text, int /*mode*/)
{
    if (!text)
        return -1;
    std::string utf8;
    appendSpoken(utf8, toUtf8(text));
    if (utf8.empty())
        return 0;
    Speaker::instance().say(std::move(utf8), SPD_MESSAGE);
    return 0;
}

SOUNDP_EXPORT int SoundMessageEx(const char* text, int mode, int /*flags*/)
{
    return SoundMessage(text, mode);
}

SOUNDP_EXPORT int SoundStatus() { return Speaker::instance().busy() ? 1 : 0; }

SOUNDP_EXPORT int SoundPause(int /*pause*/) { return 0; }

SOUNDP_EXPORT int SoundModifyMode(int /*mode*/) { return 0; }

SOUNDP_EXPORT int SoundStop()
{
    Speaker::instance().stop();
    return 0;
}

// The texts of one utterance go to speech-dispatcher as one message of one
// line, a pause between them: its priorities then act on the utterance as a
// whole, and its parts never cut each other short.
SOUNDP_EXPORT int SoundSpeak(const char* text, int priority, int more)
{
    SPDPriority level;
    switch (priority) {
    case kSoundPriorityText: level = SPD_TEXT; break;
    case kSoundPriorityMessage: level = SPD_MESSAGE; break;
    case kSoundPriorityImportant: level = SPD_IMPORTANT; break;
    default: return -1;
    }
    if (!text)
        return -1;
    Speaker& speaker = Speaker::instance();
    speaker.hold(toUtf8(text), level);
    if (!more) {
        Utterance utterance = speaker.takeHeld();
        if (!utterance.text.empty())
            speaker.say(std::move(utterance.text), utterance.priority);
    }
    return 0;
}

SOUNDP_EXPORT int SoundCancel()
{
    Speaker::instance().stop();
    return 0;
}

SOUNDP_EXPORT int SoundFinish(int timeoutMs)
{
    return Speaker::instance().finish(std::chrono::milliseconds(std::max(timeoutMs, 0))) ? 0 : 1;
}
