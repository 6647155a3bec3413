// SPDX-License-Identifier: LGPL-2.1-or-later
#include "cli/Input.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorelume {

namespace {

// A named FILE is a regular file or a pipe (such as a shell's process
// substitution); a device there (/dev/zero never ends) is refused.
// Standard input is taken as the user gave it, unless it is a folder.
int unusableType(mode_t mode, bool named)
{
    if (S_ISDIR(mode))
        return EISDIR;
    if (named && !S_ISREG(mode) && !S_ISFIFO(mode))
        return EINVAL;
    return 0;
}

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

} // namespace

InputFile::InputFile(const std::string& path) : name_(path.empty() || path == "-" ? "standard input" : path)
{
    int fd = STDIN_FILENO;
    if (path.empty() || path == "-") {
        file_ = stdin;
    } else {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            refuse(errno);
            return;
        }
        file_ = ::fdopen(fd, "rb");
        if (!file_) {
            const int error = errno;
            ::close(fd);
            refuse(error);
            return;
        }
        owned_ = true;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        refuse(errno);
    else if (const int error = unusableType(info.st_mode, owned_))
        refuse(error);
}

InputFile::~InputFile()
{
    if (owned_ && file_)
        std::fclose(file_);
}

void InputFile::refuse(int error)
{
    if (owned_ && file_)
        std::fclose(file_);
    file_ = nullptr;
    owned_ = false;
    problem_ = "cannot read " + name_ + ": " +
               (error == EINVAL ? std::string("not a regular file or a pipe") : std::strerror(error));
}

bool InputFile::readToTheEnd()
{
    if (!file_ || !std::ferror(file_))
        return file_ != nullptr;
    refuse(errno != 0 ? errno : EIO);
    return false;
}

bool standardOutputOpen()
{
    for (int fd : {STDIN_FILENO, STDERR_FILENO}) {
        if (isOpen(fd))
            continue;
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
    return isOpen(STDOUT_FILENO);
}

} // namespace sorelume
