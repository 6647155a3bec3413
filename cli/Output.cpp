// SPDX-License-Identifier: LGPL-2.1-or-later
#include "cli/Output.h"

#include "layout/Layout.h"

#include <cerrno>
#include <cstdio>

namespace sorelume {

bool CheckedOutput::write(std::string_view bytes)
{
    if (error_ != 0)
        return false;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::ferror(file_))
        error_ = errno != 0 ? errno : EIO;
    return error_ == 0;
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
