// SPDX-License-Identifier: LGPL-2.1-or-later
#include "cli/Output.h"

#include "layout/Layout.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorelume {

bool CheckedOutput::write(std::string_view bytes)
{
    if (error_ != 0)
        return false;
    // Straight to the descriptor, after anything stdio still holds: a
    // descriptor the reader made non-blocking then says "not now" (EAGAIN),
    // and the output waits until it can take more instead of failing.
    errno = 0;
    if (std::fflush(file_) != 0) {
        error_ = errno != 0 ? errno : EIO;
        return false;
    }
    const int fd = fileno(file_);
    if (fd < 0) {
        // A stream of the program's own, without a descriptor (the one that
        // lays the document out in pages and formats): through stdio.
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
            error_ = errno != 0 ? errno : EIO;
            return false;
        }
        return true;
    }
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{fd, POLLOUT, 0};
            ::poll(&ready, 1, -1);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            error_ = written < 0 && errno != 0 ? errno : EIO;
            return false;
        }
    }
    return true;
}

bool CheckedOutput::finish()
{
    if (error_ != 0)
        return false;
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_))
        error_ = errno != 0 ? errno : EIO;
    return error_ == 0;
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)), target_(path_) {}

OutputFile::~OutputFile()
{
    if (file_)
        std::fclose(file_);
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
}

bool OutputFile::fail(int error)
{
    error_ = error != 0 ? error : EIO;
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
    return false;
}

bool OutputFile::open()
{
    struct stat info {};
    if (::stat(path_.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return fail(EISDIR);
        if (!S_ISREG(info.st_mode)) {
            // A device or FIFO: written as it is, never replaced.
            direct_ = true;
            const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
            if (fd < 0 || !(file_ = ::fdopen(fd, "wb"))) {
                const int error = errno;
                if (fd >= 0)
                    ::close(fd);
                return fail(error);
            }
            return true;
        }
        // A link is kept: the file it names is the one replaced.
        char resolved[PATH_MAX];
        if (::realpath(path_.c_str(), resolved))
            target_ = resolved;
    }
    const std::size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    temporary_ = pattern;
    // The permissions the file has, or those a new file gets.
    mode_t mode = 0;
    if (::stat(target_.c_str(), &info) == 0) {
        mode = info.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        const int error = errno;
        ::close(fd);
        return fail(error);
    }
    return true;
}

bool OutputFile::isTheFileOf(int fd) const
{
    struct stat output {};
    struct stat input {};
    return ::stat(path_.c_str(), &output) == 0 && ::fstat(fd, &input) == 0 && output.st_dev == input.st_dev &&
           output.st_ino == input.st_ino;
}

bool OutputFile::commit()
{
    if (!file_)
        return false;
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_))
        return fail(errno);
    if (!direct_ && ::fsync(fileno(file_)) != 0)
        return fail(errno);
    std::FILE* const file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0)
        return fail(errno);
    if (direct_)
        return true;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        return fail(errno);
    temporary_.clear();
    return true;
}

void appendCells(std::span<const Cell> cells, std::string& out)
{
    char line[16];
    for (const Cell& c : cells) {
        std::snprintf(line, sizeof line, "%02X %c %02X%02X\n", c.dots, c.kind, static_cast<unsigned char>(c.code[0]),
                      static_cast<unsigned char>(c.code[1]));
        out += line;
    }
}

void appendStoredLines(const BrailleLines& lines, std::string& out)
{
    for (int n = 0; n < lines.size(); ++n) {
        out += "line " + std::to_string(n) + "\n";
        appendCells(lines.line(n), out);
    }
}

std::string toLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

} // namespace sorelume
