// The text formats of sorelume-cli.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace sorelume {

// A stream that keeps its first failure (a full disk, an I/O error, a
// closed descriptor, a reader gone away while SIGPIPE is ignored): nothing
// written after it is tried, and finish() says whether everything arrived.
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

class Engine;
struct CellStream;
struct StoredLine;

// One line per cell: "DD C XXXX" (dot byte, class letter, code bytes).
void appendCells(const char* codes, const char* classes, const unsigned char* dots, int count, std::string& out);
void appendCells(const CellStream& cells, std::string& out);
// Every line stored by the last conversion: "line N", then its cells.
void appendStoredLines(const Engine& engine, std::string& out);
// A cell as a Unicode Braille character (UTF-8), dots in the rows the dot
// art shows: the upper row as dots 1 and 4, the Braille dots below it.
void appendUnicodeCell(unsigned char dot, std::string& out);
// The drawn cells of a stored line as one text line of Unicode Braille.
void appendUnicodeLine(const Engine& engine, int line, std::string& out);
// CR LF to LF.
std::string toLf(const std::string& text);

} // namespace sorelume
