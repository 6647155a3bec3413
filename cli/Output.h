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

// The file of --output: written whole or not at all. The bytes go to a
// new file beside it, which takes the file's name only once everything is
// written and on the disk; until then, and after a failure, the file keeps
// what it held. A path that names something other than a regular file (a
// device, a FIFO) is written directly. A symbolic link keeps pointing to
// the file it names, which is replaced.
class OutputFile {
public:
    explicit OutputFile(std::string path);
    ~OutputFile(); // removes the new file unless it was committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens the new file; false with error set when it cannot be made.
    bool open();
    std::FILE* file() const { return file_; }
    // Whether the file of the path is the open file fd (the input): an
    // existing file only.
    bool isTheFileOf(int fd) const;
    // Flushes, syncs and closes the new file and gives it the file's name;
    // false with error set when any of it fails (the new file is removed).
    bool commit();
    // The system's error code of the failure.
    int error() const { return error_; }
    const std::string& path() const { return path_; }

private:
    bool fail(int error);

    std::string path_;   // as given
    std::string target_; // the file replaced (the one a link names)
    std::string temporary_;
    std::FILE* file_ = nullptr;
    bool direct_ = false; // written in place: not a regular file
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
