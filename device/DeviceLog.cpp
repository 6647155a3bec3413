// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/DeviceLog.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace sorelume {

std::unique_ptr<DeviceLog> DeviceLog::open(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "ae");
    if (!file) {
        std::fprintf(stderr, "sorelume: cannot open the device log %s: %s\n", path.c_str(), std::strerror(errno));
        return nullptr;
    }
    return std::unique_ptr<DeviceLog>(new DeviceLog(file));
}

std::unique_ptr<DeviceLog> DeviceLog::fromEnvironment()
{
    const char* path = std::getenv("SORELUME_DEVICE_LOG");
    if (!path || !*path)
        return nullptr;
    return open(path);
}

DeviceLog::~DeviceLog() { std::fclose(file_); }

void DeviceLog::opened(const std::string& port, const std::string& speed, bool usable)
{
    line((usable ? "open: " : "open failed: ") + port + " " + speed);
}

void DeviceLog::output(std::span<const std::uint8_t> frame, std::size_t passed, int error)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "output:";
    text.reserve(3 * frame.size() + 80);
    for (std::uint8_t byte : frame.first(std::min(passed, frame.size()))) {
        text += ' ';
        text += kHex[byte >> 4];
        text += kHex[byte & 0x0F];
    }
    if (error != 0)
        text += " (" + std::to_string(passed) + " of " + std::to_string(frame.size()) +
                " bytes, then: " + std::strerror(error) + ")";
    line(text);
}

void DeviceLog::line(const std::string& text)
{
    using Clock = std::chrono::system_clock;
    const Clock::time_point now = Clock::now();
    const std::time_t seconds = Clock::to_time_t(now);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);

    const std::lock_guard lock(mutex_);
    std::fprintf(file_, "%s.%03d %s\n", stamp, static_cast<int>(milliseconds), text.c_str());
    std::fflush(file_);
}

} // namespace sorelume
