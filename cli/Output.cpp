// SPDX-License-Identifier: LGPL-2.1-or-later
#include "cli/Output.h"

#include "layout/Layout.h"

#include <cerrno>
#include <cstdio>
#include <poll.h>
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
