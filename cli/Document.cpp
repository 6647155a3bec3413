// SPDX-License-Identifier: LGPL-2.1-or-later
#include "cli/Document.h"

#include "format/BrailleFile.h"

#include <algorithm>

namespace sorelume {

DocumentConverter::DocumentConverter(TextConverter& converter, int width)
    : converter_(converter), width_(width), layout_(dotLayout(converter.system()))
{
}

void DocumentConverter::convertLine(std::string_view utf8, long lineNumber, std::string& out, bool continuation)
{
    firstLine_ = false;
    // An empty line of the text is an empty Braille line; a paragraph
    // begins with its indentation (a further piece of a line does not).
    if (utf8.empty()) {
        if (!continuation)
            out += '\n';
        return;
    }

    // The whole line in one translation, without the input box's limits;
    // the state carries over from the line before.
    const ConvertedText converted = converter_.convert(utf8, Reading::Text);
    if (onReport)
        for (const Report& report : converted.reports)
            onReport(lineNumber, report);

    // A text that ends with a page end has no line-end cell; a document
    // keeps its last line all the same.
    const std::size_t writtenFrom = out.size();
    if (onLine)
        lines_.clear();
    LineBreaker breaker(continuation ? converted.cells : indentParagraph(converted.cells, width_, indented_), width_,
                        true);
    std::span<const Cell> line;
    while (breaker.next(line, line_)) {
        if (onLine)
            lines_.add(line);
        if (cellBytes_)
            appendDocumentCells(line, out);
        else
            appendDocumentLine(line, out, layout_);
        if (drain && !onLine && out.size() >= kDrainAt)
            drain(out);
    }
    if (onLine)
        onLine(DocumentLine{converted.systemText, converted, lines_,
                            std::string_view(out).substr(std::min(writtenFrom, out.size()))});
}

std::string reportText(const Report& report)
{
    switch (report.kind) {
    case Report::Kind::NotInCodePage:
    case Report::Kind::InvalidUtf8: return report.text + "; \xE3\x80\x93 stands in its place";
    // The kana system's reports carry no caption: the text says it all.
    case Report::Kind::NoBraille: return report.caption.empty() ? report.text : report.caption + ": " + report.text;
    case Report::Kind::CellLimit: break;
    }
    return report.text;
}

std::string documentReport(long line, const Report& report)
{
    return "sorelume-cli: line " + std::to_string(line) + ": " + reportText(report) + "\n";
}

} // namespace sorelume
