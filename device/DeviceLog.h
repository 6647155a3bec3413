// SPDX-License-Identifier: LGPL-2.1-or-later
// A log of every byte sent to a pin display, for debugging a display: one
// line per frame with the local time, the direction and the bytes in hex,
// as BRLTTY logs its packets. Asked for with SORELUME_DEVICE_LOG=FILE.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <span>
#include <string>

namespace sorelume {

class DeviceLog {
public:
    // Appends to path; none when the file cannot be opened (said on stderr).
    static std::unique_ptr<DeviceLog> open(const std::string& path);
    // The log that SORELUME_DEVICE_LOG names; none when it is unset or empty.
    static std::unique_ptr<DeviceLog> fromEnvironment();

    ~DeviceLog();
    DeviceLog(const DeviceLog&) = delete;
    DeviceLog& operator=(const DeviceLog&) = delete;

    // The link was opened (or could not be) on port at speed.
    void opened(const std::string& port, const std::string& speed, bool usable);
    // A frame was written: the first passed of its bytes went out; error is
    // 0, or the code of the failed write that ended it early.
    void output(std::span<const std::uint8_t> frame, std::size_t passed, int error);

private:
    explicit DeviceLog(std::FILE* file) : file_(file) {}
    void line(const std::string& text);

    std::mutex mutex_; // the writer thread and the window may both log
    std::FILE* file_;
};

} // namespace sorelume
