// Whole documents: every line of a UTF-8 text converted into all of its
// Braille lines, written as Unicode Braille.
#pragma once

#include "engine/Translator.h"
#include "layout/Layout.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sorelume {

class Codec;

// A document is text, not keys typed into the input box: its printable
// ASCII characters are read in their full-width forms (the pairing the
// engine itself uses), so that digits and the letters A..F are not taken
// for cells typed in hexadecimal, and "@", "*B" and the backslash are not
// commands. A carriage return or zero byte inside a line, which would end
// the input box's text there, counts as a blank.
class DocumentText {
public:
    // Takes the full-width forms and the code page 932 form of every
    // character from the codec, so the text is exactly what the codec gives.
    explicit DocumentText(Codec& codec);

    // The Shift-JIS text of a line in this reading (out), and, when starts
    // is given, the byte offsets at which its characters start, with its
    // length as a final entry.
    void prepare(std::string_view sjis, std::string& out, std::vector<int>* starts = nullptr) const;
    // The same straight from UTF-8, by table; false (and out unusable) when
    // the line holds anything but characters of code page 932 in valid
    // UTF-8, which the codec then converts and reports.
    bool prepareUtf8(std::string_view utf8, std::string& out, std::vector<int>* starts = nullptr) const;

private:
    void appendSingle(char b, std::string& out, std::size_t& to) const;

    char wide_[0x7F - 0x21][2];
    std::vector<std::uint16_t> sjisOf_; // by code point below U+10000; 0: none
};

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

private:
    Translator& translator_;
    Codec& codec_;
    int width_;
    bool firstLine_ = true;
    DocumentText text_;
    std::string sjis_;
    std::string prepared_;
    std::vector<char32_t> unconvertible_;
    std::vector<Cell> line_;
    BrailleLines lines_;
};

} // namespace sorelume
