// SPDX-License-Identifier: LGPL-2.1-or-later
// The text formats of sorelume-cli.
#pragma once

#include "engine/Cell.h"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace sorelume {

// A stream that keeps its first failure (a full disk, an I/O error, a
// closed descriptor, a reader gone away while SIGPIPE is ignored): nothing
// written after it is tried, and finish() says whether everything arrived.
// Writes go to the file's descriptor whole, waiting while a non-blocking
// descriptor is full; callers write in blocks.
class CheckedOutput {
public:
    explicit CheckedOutput(std::FILE* file) : file_(file) {}

    // False once any write has failed.
    bool write(std::string_view bytes);
    // Flushes what stdio still holds; false when this or any earlier write
    // failed.
    bool finish();
    bool failed() const { return error_ != 0; }
    // The system's error code of the first failure.
    int error() const { return error_; }

private:
    std::FILE* file_;
    int error_ = 0;
};

class BrailleLines;

// One line per cell: "DD C XXXX" (dot byte, class letter, code bytes).
void appendCells(std::span<const Cell> cells, std::string& out);
// Every line: "line N", then its cells.
void appendStoredLines(const BrailleLines& lines, std::string& out);
// CR LF to LF.
std::string toLf(const std::string& text);

} // namespace sorelume
