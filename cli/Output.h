// The text formats of sorelume-cli.
#pragma once

#include "engine/Cell.h"

#include <span>
#include <string>

namespace sorelume {

class BrailleLines;

// One line per cell: "DD C XXXX" (dot byte, class letter, code bytes).
void appendCells(std::span<const Cell> cells, std::string& out);
// Every line: "line N", then its cells.
void appendStoredLines(const BrailleLines& lines, std::string& out);
// CR LF to LF.
std::string toLf(const std::string& text);

} // namespace sorelume
