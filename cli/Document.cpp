// SPDX-License-Identifier: LGPL-2.1-or-later
#include "cli/Document.h"

#include "text/Codec.h"

#include <algorithm>

namespace sorelume {

DocumentConverter::DocumentConverter(Translator& translator, Codec& codec, int width)
    : translator_(translator), codec_(codec), width_(width), ownText_(std::make_unique<DocumentText>(codec)),
      text_(*ownText_)
{
}

DocumentConverter::DocumentConverter(Translator& translator, Codec& codec, const DocumentText& text, int width)
    : translator_(translator), codec_(codec), width_(width), text_(text)
{
}

void DocumentConverter::convertLine(std::string_view utf8, long lineNumber, std::string& out)
{
    if (!firstLine_)
        out += '\n';
    firstLine_ = false;
    // An empty line has no Braille line of its own: the separator is all.
    if (utf8.empty())
        return;

    if (!text_.prepareUtf8(utf8, prepared_)) {
        unconvertible_.clear();
        codec_.toSjis(utf8, sjis_, &unconvertible_);
        if (onUnconvertible)
            for (char32_t c : unconvertible_)
                onUnconvertible(lineNumber, c);
        text_.prepare(sjis_, prepared_);
    }
    // The whole line in one translation, without the input box's limits;
    // the state carries over from the line before.
    const Translation translation = translator_.translate(prepared_, Translator::kWhole);
    if (onConversionError)
        for (const Diagnostic& error : translation.diagnostics)
            onConversionError(lineNumber, error);

    // A text that ends with a page end has no line-end cell; a document
    // keeps its last line all the same.
    const std::size_t writtenFrom = out.size();
    if (onLine)
        lines_.clear();
    LineBreaker breaker(translation.cells, width_, true);
    std::span<const Cell> line;
    while (breaker.next(line, line_)) {
        if (onLine)
            lines_.add(line);
        appendUnicodeLine(line, out);
        if (drain && !onLine && out.size() >= kDrainAt)
            drain(out);
    }
    if (onLine)
        onLine(DocumentLine{prepared_, translation, lines_,
                            std::string_view(out).substr(std::min(writtenFrom, out.size()))});
}

} // namespace sorelume
