// SPDX-License-Identifier: LGPL-2.1-or-later
// Whole documents: every line of a UTF-8 text converted into all of its
// Braille lines, written as Unicode Braille.
#pragma once

#include "convert/Pipeline.h"
#include "layout/Layout.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sorelume {

// What one document line gave, for checks of the document mode: the line
// as the Braille system read it (Kantenji: Shift-JIS), its conversion, its
// Braille lines and the Unicode Braille written for them.
struct DocumentLine {
    std::string_view sjis;
    const ConvertedText& translation;
    const BrailleLines& lines;
    std::string_view written;
};

class DocumentConverter {
public:
    // converter: the pipeline of the chosen system (its state carries from
    // line to line); width: the cells of a Braille line.
    DocumentConverter(TextConverter& converter, int width);

    // Called with the line number and each report of the line, in order.
    std::function<void(long line, const Report& report)> onReport;
    // Called after each line (for checks; keeps the line's Braille lines).
    std::function<void(const DocumentLine&)> onLine;
    // Called whenever out has grown past a block while a long line is
    // written; it writes out and empties it.
    std::function<void(std::string& out)> drain;
    static constexpr std::size_t kDrainAt = 1 << 16;

    // Converts one line of the document (UTF-8, without its line end) as
    // one translation, and appends its Braille lines to out, one per text
    // line, none wider than the width: the first indented by two blanks, a
    // page end made a form feed in front of the line after it. An empty
    // line of the document is an empty line. A continuation is a further
    // piece of a line too long to convert at once: its Braille lines follow
    // the piece before, without an indentation.
    void convertLine(std::string_view utf8, long lineNumber, std::string& out, bool continuation = false);
    // Whether the next line is the first of the document (no empty line
    // before its Braille): for converting a document in parts.
    void setFirstLine(bool first) { firstLine_ = first; }
    // Writes the lines as cell bytes (appendDocumentCells) for a formatter
    // of pages and files, instead of Unicode Braille.
    void writeCellBytes() { cellBytes_ = true; }

    TextConverter& converter() { return converter_; }

private:
    TextConverter& converter_;
    int width_;
    DotLayout layout_; // how the converter's system draws its cells
    bool firstLine_ = true;
    bool cellBytes_ = false;
    std::vector<Cell> line_;
    std::vector<Cell> indented_;
    BrailleLines lines_;
};

// A report as sorelume-cli says it: "U+1F600 has no code page 932 form; 〓
// stands in its place", "外字変換エラー: FBFC".
std::string reportText(const Report& report);
// A report of the document mode as sorelume-cli writes it on standard
// error: "sorelume-cli: line N: ...".
std::string documentReport(long line, const Report& report);

} // namespace sorelume
