// SPDX-License-Identifier: LGPL-2.1-or-later
// Whole documents: every line of a UTF-8 text converted into all of its
// Braille lines, written as Unicode Braille.
#pragma once

#include "engine/Translator.h"
#include "layout/Layout.h"
#include "text/DocumentText.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sorelume {

class Codec;

// What one document line gave, for checks of the document mode: the line
// (Shift-JIS, as translated), its translation, its Braille lines and the
// Unicode Braille written for them.
struct DocumentLine {
    std::string_view sjis;
    const Translation& translation;
    const BrailleLines& lines;
    std::string_view written;
};

class DocumentConverter {
public:
    // width: the cells of a Braille line.
    DocumentConverter(Translator& translator, Codec& codec, int width);
    // The same with a reading of the text shared with other converters (it
    // is read-only, also across threads).
    DocumentConverter(Translator& translator, Codec& codec, const DocumentText& text, int width);

    // Called with the line number and code point of each character that
    // code page 932 cannot hold.
    std::function<void(long line, char32_t codePoint)> onUnconvertible;
    // Called with the line number of each conversion error of the engine.
    std::function<void(long line, const Diagnostic& error)> onConversionError;
    // Called after each line (for checks; keeps the line's Braille lines).
    std::function<void(const DocumentLine&)> onLine;
    // Called whenever out has grown past a block while a long line is
    // written; it writes out and empties it.
    std::function<void(std::string& out)> drain;
    static constexpr std::size_t kDrainAt = 1 << 16;

    // Converts one line of the document (UTF-8, without its line end) as
    // one translation, and appends its Braille lines to out, one per text
    // line; an empty line separates the Braille of two document lines.
    void convertLine(std::string_view utf8, long lineNumber, std::string& out);
    // Whether the next line is the first of the document (no empty line
    // before its Braille): for converting a document in parts.
    void setFirstLine(bool first) { firstLine_ = first; }

private:
    Translator& translator_;
    Codec& codec_;
    int width_;
    bool firstLine_ = true;
    std::unique_ptr<DocumentText> ownText_;
    const DocumentText& text_;
    std::string sjis_;
    std::string prepared_;
    std::vector<char32_t> unconvertible_;
    std::vector<Cell> line_;
    BrailleLines lines_;
};

} // namespace sorelume
