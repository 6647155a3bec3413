// The text formats of sorelume-cli.
#pragma once

#include <string>

namespace sorelume {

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
