// SPDX-License-Identifier: LGPL-2.1-or-later
// libSoundp.so that speaks through speech-dispatcher.
//
// SoundMessage only converts the text to UTF-8 and queues it; a thread of
// the plug-in connects to speech-dispatcher and hands the texts over. The
// caller (the window's one thread) therefore never waits for the speech
// service, whether it runs, starts slowly or is not there at all.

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

    void say(std::string text)
    {
        {
            std::lock_guard lock(mutex_);
            if (queue_.size() >= kQueueLimit)
                queue_.pop_front();
            queue_.push_back(std::move(text));
        }
        wake_.notify_one();
    }

    void stop()
    {
        {
            std::lock_guard lock(mutex_);
            queue_.clear();
            stopRequested_ = true;
        }
        wake_.notify_one();
    }

    bool busy()
    {
        std::lock_guard lock(mutex_);
        return !queue_.empty() || speaking_;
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
            std::string text;
            bool cancel = false;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !queue_.empty() || stopRequested_; });
                cancel = stopRequested_;
                stopRequested_ = false;
                if (!queue_.empty()) {
                    text = std::move(queue_.front());
                    queue_.pop_front();
                    speaking_ = true;
                }
            }
            if (cancel && connection_)
                spd_cancel(connection_);
            if (!text.empty() && connect())
                speak(text);
            std::lock_guard lock(mutex_);
            speaking_ = false;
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
        connection_ = spd_open2("sorelume", "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
        std::free(error);
        if (connection_) {
            spd_set_language(connection_, "ja");
            retryInterval_ = kFirstRetryInterval;
        }
        return connection_ != nullptr;
    }

    void speak(const std::string& text)
    {
        // Announcements are queued one after the other, none cuts another.
        if (spd_say(connection_, SPD_MESSAGE, text.c_str()) < 0) {
            spd_close(connection_);
            connection_ = nullptr;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    bool stopRequested_ = false;
    bool speaking_ = false;
    // Used by the speaking thread only.
    SPDConnection* connection_ = nullptr;
    bool triedBefore_ = false;
    Clock::time_point nextAttempt_{};
    Clock::duration retryInterval_ = kFirstRetryInterval;
};

} // namespace

SOUNDP_EXPORT int SoundMessage(const char* text, int /*mode*/)
{
    if (!text)
        return -1;
    std::string utf8 = toUtf8(text);
    if (utf8.empty())
        return 0;
    Speaker::instance().say(std::move(utf8));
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
