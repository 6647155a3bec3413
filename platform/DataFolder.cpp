// SPDX-License-Identifier: LGPL-2.1-or-later
#include "platform/DataFolder.h"

#include "engine/Translator.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorelume {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

DataFolder::DataFolder(std::string folder) : folder_(std::move(folder))
{
    if (!folder_.empty() && folder_.back() != '/')
        folder_ += '/';
}

bool DataFolder::read(const char* name, std::size_t limit, std::string& bytes)
{
    bytes.clear();
    // O_NONBLOCK: opening a FIFO waits for a writer otherwise. What was
    // opened is checked, not the name, which may have changed since.
    const Descriptor file(::open((folder_ + name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        return false;
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // The buffer starts at the file's size (one byte more, to see its end
    // without growing) and grows only if the file does, up to limit: a
    // limit sized for the largest file allowed is not claimed for each.
    const auto fileSize = static_cast<std::size_t>(std::max<off_t>(status.st_size, 0));
    bytes.resize(std::min(limit, fileSize + 1));
    std::size_t got = 0;
    while (got < limit) {
        if (got == bytes.size())
            bytes.resize(std::min(limit, 2 * bytes.size() + 4096));
        const ssize_t n = ::read(file.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            bytes.clear();
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return true;
}

LoadResult loadDictionaries(Dictionary& dictionary, const std::string& folder)
{
    DataFolder files(folder);
    return loadDictionaries(dictionary, files);
}

std::unique_ptr<Tables> Tables::load(const std::string& folder)
{
    DataFolder files(folder);
    return load(files);
}

} // namespace sorelume
