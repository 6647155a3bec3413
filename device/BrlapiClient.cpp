// SPDX-License-Identifier: LGPL-2.1-or-later
// The client of the installed libbrlapi. Its calls block until BRLTTY
// answers, with no time-out of their own, so they run on a thread of the
// client (the caller) and a watchdog thread shuts the connection's socket
// down when one takes too long: the blocked call then fails as a lost
// connection and the caller reconnects.
#include "device/BrlapiDisplay.h"
#include "layout/UnicodeBraille.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <brlapi.h>
#include <pthread.h>
#include <sys/socket.h>

namespace sorelume {

namespace {

using Clock = std::chrono::steady_clock;

// What one call came to, filled on the caller thread.
struct Outcome {
    bool done = false;
    bool ok = false;
    int value = 0;            // the descriptor of an open, the result of a key read
    std::uint64_t code = 0;   // the key read
    BrlapiClient::Error error = BrlapiClient::Error::None;
    std::string errorText;
    bool notify = false;      // the caller stopped waiting: tell it when done
};

struct Job {
    std::function<void(brlapi_handle_t*, Outcome&)> run;
    std::shared_ptr<Outcome> outcome;
    std::chrono::milliseconds limit{0}; // 0: no watchdog (closing never blocks)
    bool connecting = false;
};

// Everything the two threads use. They hold it by a shared pointer, so that
// a thread still blocked in the library when the client goes (a remote host
// that never completes a connect) finds it intact; it is released when the
// last of them ends.
struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;
    bool stopping = false;
    bool calling = false;        // a job runs in the library
    std::uint64_t callNumber = 0;
    Clock::time_point deadline;  // of the job that runs
    bool overdue = false;        // the job that runs passed its deadline
    std::function<void()> settled;
    Outcome* current = nullptr;  // the running job's outcome (caller thread only)
    brlapi_handle_t* handle = nullptr;

    ~Shared() { std::free(handle); }
};

BrlapiClient::Error classify(const brlapi_error_t& error, bool opening)
{
    switch (error.brlerrno) {
    case BRLAPI_ERROR_CONNREFUSED:
        return BrlapiClient::Error::NotRunning;
    case BRLAPI_ERROR_AUTHENTICATION:
        return BrlapiClient::Error::NotAllowed;
    case BRLAPI_ERROR_LIBCERR:
        // A socket or key file that this user may not open.
        if (error.libcerrno == EACCES || error.libcerrno == EPERM)
            return BrlapiClient::Error::NotAllowed;
        [[fallthrough]];
    case BRLAPI_ERROR_EOF:
        // No server at the socket or the address, or the connection broke.
        return opening ? BrlapiClient::Error::NotRunning : BrlapiClient::Error::Lost;
    case BRLAPI_ERROR_PROTOCOL_VERSION:
        return opening ? BrlapiClient::Error::NoAnswer : BrlapiClient::Error::Other;
    default:
        return BrlapiClient::Error::Other;
    }
}

// Notes the library's error of the failed call (its error is per thread, so
// this runs on the caller thread).
void noteFailure(Outcome& outcome, bool opening)
{
    const brlapi_error_t error = brlapi_error;
    char text[256];
    brlapi_strerror_r(&error, text, sizeof text);
    outcome.ok = false;
    outcome.error = classify(error, opening);
    outcome.errorText = text;
}

class LibraryClient final : public BrlapiClient {
public:
    LibraryClient() : shared_(std::make_shared<Shared>())
    {
        shared_->handle = static_cast<brlapi_handle_t*>(std::calloc(1, brlapi_getHandleSize()));
        caller_ = std::thread([shared = shared_] { callLibrary(*shared); });
        watchdog_ = std::thread([shared = shared_] { watch(*shared); });
    }

    ~LibraryClient() override
    {
        close();
        std::unique_lock lock(shared_->mutex);
        shared_->settled = nullptr;
        shared_->stopping = true;
        shared_->changed.notify_all();
        // The close is queued last; a call stuck past its deadline (and past
        // the socket's shutdown) is not waited for.
        const bool finished = shared_->changed.wait_for(lock, kAnswerTimeout, [this] {
            return shared_->jobs.empty() && !shared_->calling;
        });
        lock.unlock();
        if (finished) {
            caller_.join();
            watchdog_.join();
        } else {
            std::fprintf(stderr, "sorelume: BrlAPI: a call to BRLTTY never returned; left behind\n");
            caller_.detach();
            watchdog_.detach();
        }
    }
    LibraryClient(const LibraryClient&) = delete;
    LibraryClient& operator=(const LibraryClient&) = delete;

    int open(std::chrono::milliseconds wait) override
    {
        if (!opening_) {
            close();
            if (stuck()) {
                error_ = Error::NoAnswer;
                errorText_ = "BRLTTY does not answer";
                return -1;
            }
            opening_ = post(
                [](brlapi_handle_t* handle, Outcome& outcome) {
                    // Null settings: the library reads BRLAPI_HOST and
                    // BRLAPI_AUTH and otherwise uses the local socket and
                    // the system's key file.
                    const int fd = brlapi__openConnection(handle, nullptr, nullptr);
                    if (fd < 0) {
                        noteFailure(outcome, true);
                        return;
                    }
                    // The library's own handler ends the program on any
                    // error reported by the server; a display that goes
                    // wrong must never do that.
                    brlapi__setExceptionHandler(handle, &LibraryClient::onException);
                    outcome.ok = true;
                    outcome.value = fd;
                },
                kConnectTimeout, true);
        }
        {
            std::unique_lock lock(shared_->mutex);
            if (!shared_->changed.wait_for(lock, wait, [this] { return opening_->done; })) {
                // Checked and marked in one step with the caller thread's
                // finishing, so the settled handler cannot be missed.
                opening_->notify = true;
                error_ = Error::Pending;
                errorText_ = "connecting";
                return -1;
            }
        }
        const Outcome outcome = *opening_;
        opening_.reset();
        if (!outcome.ok) {
            // An attempt cut short by the watchdog: something took the
            // connection but never answered as BRLTTY does.
            takeError(outcome, Error::NotRunning);
            return -1;
        }
        open_ = true;
        error_ = Error::None;
        errorText_.clear();
        return outcome.value;
    }

    void close() override
    {
        // Queued after everything before it, never waited for.
        if (!open_ && !opening_)
            return;
        post([](brlapi_handle_t* handle, Outcome&) {
            if (brlapi__getFileDescriptor(handle) != BRLAPI_INVALID_FILE_DESCRIPTOR)
                brlapi__closeConnection(handle);
        }, std::chrono::milliseconds(0));
        open_ = false;
        opening_.reset();
        told_.clear();
        failed_.reset();
    }

    void setSettledHandler(std::function<void()> handler) override
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->settled = std::move(handler);
    }

    bool displaySize(unsigned& columns, unsigned& rows) override
    {
        unsigned size[2] = {0, 0};
        const bool ok = ask([&size](brlapi_handle_t* handle, Outcome& outcome) {
            outcome.ok = brlapi__getDisplaySize(handle, &size[0], &size[1]) == 0;
            if (!outcome.ok)
                noteFailure(outcome, false);
        });
        if (ok) {
            columns = size[0];
            rows = size[1];
        }
        return ok;
    }

    bool enterTtyMode(const std::vector<int>& path) override
    {
        return tell([path](brlapi_handle_t* handle, Outcome& outcome) {
            if (brlapi__enterTtyModeWithPath(handle, path.data(), static_cast<int>(path.size()), nullptr) != 0) {
                noteFailure(outcome, false);
                return;
            }
            // Only the line and pan commands, with any flags; every other
            // key stays with BRLTTY.
            brlapi__ignoreAllKeys(handle);
            const brlapi_keyCode_t commands[] = {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNUP,
                                                 BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNDN,
                                                 BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINLT,
                                                 BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINRT};
            outcome.ok = brlapi__acceptKeys(handle, brlapi_rangeType_key, commands, std::size(commands)) == 0;
            if (!outcome.ok)
                noteFailure(outcome, false);
        });
    }

    bool leaveTtyMode() override
    {
        return tell([](brlapi_handle_t* handle, Outcome& outcome) {
            // An empty write first uncovers what the screen reader shows
            // below this window (BrlAPI's documented way to clear a
            // client's output).
            const brlapi_writeArguments_t nothing = BRLAPI_WRITEARGUMENTS_INITIALIZER;
            outcome.ok = brlapi__write(handle, &nothing) == 0 && brlapi__leaveTtyMode(handle) == 0;
            if (!outcome.ok)
                noteFailure(outcome, false);
        });
    }

    bool writeDots(const std::vector<std::uint8_t>& patterns) override
    {
        if (patterns.empty())
            return true;
        return tell([patterns](brlapi_handle_t* handle, Outcome& outcome) {
            // As brlapi_writeDots, but with the region's size given, padded
            // or cut by BRLTTY, so that a display that changed its size
            // meanwhile never makes the library read past the cells. The
            // text is the same cells as Unicode Braille, for whatever reads
            // the display's text.
            std::string text;
            text.reserve(3 * patterns.size());
            for (std::uint8_t pattern : patterns)
                appendUnicodeBraille(pattern, text);
            const std::vector<unsigned char> noDots(patterns.size(), 0);
            brlapi_writeArguments_t arguments = BRLAPI_WRITEARGUMENTS_INITIALIZER;
            arguments.regionBegin = 1;
            arguments.regionSize = -static_cast<int>(patterns.size());
            arguments.text = text.c_str();
            arguments.textSize = static_cast<int>(text.size());
            arguments.charset = "UTF-8";
            arguments.andMask = noDots.data();
            arguments.orMask = patterns.data();
            outcome.ok = brlapi__write(handle, &arguments) == 0;
            if (!outcome.ok)
                noteFailure(outcome, false);
        });
    }

    int readKey(std::uint64_t& code) override
    {
        Outcome result;
        const bool ok = ask([](brlapi_handle_t* handle, Outcome& outcome) {
            brlapi_keyCode_t key = 0;
            const int got = brlapi__readKey(handle, 0, &key);
            if (got < 0) {
                noteFailure(outcome, false);
                return;
            }
            outcome.ok = true;
            outcome.value = got;
            outcome.code = key;
        }, &result);
        if (!ok)
            return -1;
        code = result.code;
        return result.value;
    }

    Error error() const override { return error_; }
    std::string errorText() const override { return errorText_; }

private:
    static void BRLAPI_STDCALL onException(brlapi_handle_t* handle, int error, brlapi_packetType_t type,
                                           const void* packet, size_t size)
    {
        char text[256];
        brlapi__strexception(handle, text, sizeof text, error, type, packet, size);
        // Runs on the caller thread, inside the job whose outcome is current.
        if (auto* outcome = static_cast<Outcome*>(brlapi__getClientData(handle))) {
            outcome->error = Error::Other;
            outcome->errorText = text;
        }
        std::fprintf(stderr, "sorelume: BrlAPI: %s\n", text);
    }

    // The caller thread: runs the jobs in order.
    static void callLibrary(Shared& shared)
    {
        // A write to a connection that BRLTTY closed (or the watchdog shut
        // down) must fail with EPIPE, not end the program.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

        std::unique_lock lock(shared.mutex);
        for (;;) {
            shared.changed.wait(lock, [&] { return shared.stopping || !shared.jobs.empty(); });
            if (shared.jobs.empty())
                return;
            Job job = std::move(shared.jobs.front());
            shared.jobs.pop_front();
            shared.calling = true;
            shared.overdue = false;
            ++shared.callNumber;
            shared.deadline = job.limit.count() > 0 ? Clock::now() + job.limit : Clock::time_point::max();
            shared.changed.notify_all();
            lock.unlock();

            Outcome outcome;
            brlapi__setClientData(shared.handle, &outcome);
            job.run(shared.handle, outcome);
            brlapi__setClientData(shared.handle, nullptr);

            lock.lock();
            if (shared.overdue && !outcome.ok) {
                outcome.error = job.connecting ? Error::NoAnswer : Error::Lost;
                outcome.errorText = "no answer within " + std::to_string(job.limit.count()) + " ms";
            }
            outcome.done = true;
            outcome.notify = job.outcome->notify;
            *job.outcome = std::move(outcome);
            shared.calling = false;
            shared.overdue = false;
            if (job.outcome->notify && shared.settled)
                shared.settled();
            shared.changed.notify_all();
        }
    }

    // The watchdog: a call past its deadline has its socket shut down, which
    // ends any read or write of the library on it.
    static void watch(Shared& shared)
    {
        std::unique_lock lock(shared.mutex);
        while (!(shared.stopping && shared.jobs.empty() && !shared.calling)) {
            if (!shared.calling || shared.overdue || shared.deadline == Clock::time_point::max()) {
                shared.changed.wait(lock);
                continue;
            }
            const std::uint64_t call = shared.callNumber;
            const Clock::time_point deadline = shared.deadline;
            shared.changed.wait_until(lock, deadline);
            if (shared.calling && shared.callNumber == call && Clock::now() >= deadline) {
                shared.overdue = true;
                // Set by the library as soon as it has a socket, while it
                // waits for the server's first packet too.
                const int fd = brlapi__getFileDescriptor(shared.handle);
                if (fd >= 0)
                    ::shutdown(fd, SHUT_RDWR);
                shared.changed.notify_all();
            }
        }
    }

    std::shared_ptr<Outcome> post(std::function<void(brlapi_handle_t*, Outcome&)> run,
                                  std::chrono::milliseconds limit, bool connecting = false)
    {
        auto outcome = std::make_shared<Outcome>();
        const std::lock_guard lock(shared_->mutex);
        shared_->jobs.push_back(Job{std::move(run), outcome, limit, connecting});
        shared_->changed.notify_all();
        return outcome;
    }

    bool await(const Outcome& outcome, std::chrono::milliseconds wait)
    {
        std::unique_lock lock(shared_->mutex);
        return shared_->changed.wait_for(lock, wait, [&] { return outcome.done; });
    }

    // A call still runs past its deadline: the connection is as good as lost.
    bool stuck()
    {
        const std::lock_guard lock(shared_->mutex);
        return shared_->calling && shared_->overdue;
    }

    void takeError(const Outcome& outcome, Error whenNone)
    {
        error_ = outcome.error == Error::None ? whenNone : outcome.error;
        errorText_ = outcome.errorText;
    }

    // A failure of a queued request, shown by this call.
    bool failedBefore()
    {
        if (!open_) {
            error_ = Error::Lost;
            errorText_ = "not connected";
            return true;
        }
        for (auto it = told_.begin(); it != told_.end();) {
            const std::shared_ptr<Outcome>& outcome = *it;
            if (!outcome->done) {
                ++it;
                continue;
            }
            if (!outcome->ok && !failed_)
                failed_ = outcome;
            it = told_.erase(it);
        }
        if (!failed_)
            return false;
        takeError(*failed_, Error::Lost);
        return true;
    }

    // Whether a request may go to the client thread: the connection has
    // not failed, and the thread is not held up by a request past its
    // deadline.
    bool mayPost()
    {
        {
            const std::lock_guard lock(shared_->mutex);
            if (failedBefore())
                return false;
        }
        if (stuck()) {
            error_ = Error::Lost;
            errorText_ = "BRLTTY does not answer";
            return false;
        }
        return true;
    }

    // A request whose answer the caller does not wait for.
    bool tell(std::function<void(brlapi_handle_t*, Outcome&)> run)
    {
        if (!mayPost())
            return false;
        told_.push_back(post(std::move(run), kAnswerTimeout));
        return true;
    }

    // A request whose answer the caller waits for, at most its deadline.
    bool ask(std::function<void(brlapi_handle_t*, Outcome&)> run, Outcome* result = nullptr)
    {
        if (!mayPost())
            return false;
        const std::shared_ptr<Outcome> outcome = post(std::move(run), kAnswerTimeout);
        // Queued requests before it count against the same wait: the caller
        // never waits longer than one answer's time-out (and a moment for
        // the shut-down call to return).
        if (!await(*outcome, kAnswerTimeout + std::chrono::milliseconds(200))) {
            error_ = Error::Lost;
            errorText_ = "BRLTTY does not answer";
            const std::lock_guard lock(shared_->mutex);
            if (shared_->calling && !shared_->overdue) {
                shared_->overdue = true;
                const int fd = brlapi__getFileDescriptor(shared_->handle);
                if (fd >= 0)
                    ::shutdown(fd, SHUT_RDWR);
            }
            return false;
        }
        if (!outcome->ok) {
            takeError(*outcome, Error::Lost);
            return false;
        }
        if (result)
            *result = *outcome;
        return true;
    }

    std::shared_ptr<Shared> shared_;
    std::thread caller_;
    std::thread watchdog_;
    // Caller's side (the thread that owns the client).
    std::shared_ptr<Outcome> opening_;            // an attempt to connect under way
    std::vector<std::shared_ptr<Outcome>> told_;  // requests not waited for
    std::shared_ptr<Outcome> failed_;             // the first of them that failed
    bool open_ = false;
    Error error_ = Error::None;
    std::string errorText_;
};

} // namespace

std::unique_ptr<BrlapiClient> makeBrlapiClient() { return std::make_unique<LibraryClient>(); }

} // namespace sorelume
