// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/PinDisplayQueue.h"

namespace sorelume {

PinDisplayQueue::PinDisplayQueue(SerialPort& port, DeviceLog* log) : output_(port, log), writer_([this] { run(); }) {}

PinDisplayQueue::~PinDisplayQueue()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    changed_.notify_all();
    writer_.join();
}

int PinDisplayQueue::initialise(const Settings& settings)
{
    push(settings);
    return 0;
}

void PinDisplayQueue::sendLine(const PinFrame& frame) { push(frame); }

void PinDisplayQueue::push(Job job)
{
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
}

void PinDisplayQueue::waitUntilSent()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void PinDisplayQueue::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_)
            return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        if (const Settings* settings = std::get_if<Settings>(&job))
            output_.initialise(*settings);
        else
            output_.sendLine(std::get<PinFrame>(job));
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

} // namespace sorelume
