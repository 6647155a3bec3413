// Whole documents: every line of a UTF-8 text converted into all of its
// Braille lines, written as Unicode Braille.
#pragma once

#include "engine/Messages.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sorelume {

class Codec;
class Engine;
struct CellStream;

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

    // The Shift-JIS text of a line in this reading (out), and the byte
    // offsets at which its characters start, with its length as a final
    // entry (starts).
    void prepare(std::string_view sjis, std::string& out, std::vector<int>& starts) const;
    // The same straight from UTF-8, by table; false (and out unusable) when
    // the line holds anything but characters of code page 932 in valid
    // UTF-8, which the codec then converts and reports.
    bool prepareUtf8(std::string_view utf8, std::string& out, std::vector<int>& starts) const;

private:
    void appendSingle(char b, std::string& out, std::size_t& to) const;

    char wide_[0x7F - 0x21][2];
    std::vector<std::uint16_t> sjisOf_; // by code point below U+10000; 0: none
};

// Where the piece of a prepared line that starts at character `start` ends
// (an index into its starts, exclusive), taking at most `limit` characters: the whole rest
// when it fits, else after the last blank, "、" or "。" near the limit, else
// at the limit but not before a character that belongs to the one before it
// (small kana, prolonged sound mark, voiced marks).
int pieceEnd(std::string_view sjis, const std::vector<int>& starts, int start, int limit);

// Holds the engine's messages during a conversion that may be retried, so a
// message is shown once, for the attempt that is kept.
class HeldMessages final : public MessageBox {
public:
    explicit HeldMessages(MessageBox& target) : target_(target) {}
    void show(const char* text, const char* caption) override;
    void hold() { holding_ = true; }
    void release();
    void discard() { held_.clear(); }

private:
    MessageBox& target_;
    bool holding_ = false;
    std::vector<std::pair<std::string, std::string>> held_;
};

// What one conversion of a document piece gave, for checks of the document
// mode: the piece (Shift-JIS), the whole cell stream of its translation and
// the engine with the lines stored from it.
struct PieceResult {
    std::string_view sjis;
    const CellStream& translated;
    const Engine& engine;
};

class DocumentConverter {
public:
    // The engine's message box must be held when messages is given, so
    // that a piece retried in smaller parts reports its messages once.
    DocumentConverter(Engine& engine, Codec& codec, HeldMessages* messages = nullptr);

    // Called with the line number and code point of each character that
    // code page 932 cannot hold.
    std::function<void(long line, char32_t codePoint)> onUnconvertible;
    // Called after each conversion (for checks; slower).
    std::function<void(const PieceResult&)> onPiece;

    // Converts one line of the document (UTF-8, without its line end) and
    // appends its Braille lines to out, one per text line; an empty line
    // separates the Braille of two document lines.
    void convertLine(std::string_view utf8, long lineNumber, std::string& out);

private:
    bool convertPiece(int start, int end, std::string& out);

    Engine& engine_;
    Codec& codec_;
    HeldMessages* messages_;
    bool firstLine_ = true;
    DocumentText text_;
    std::string sjis_;
    std::string prepared_;
    std::vector<char32_t> unconvertible_;
    std::vector<int> starts_;
};

} // namespace sorelume
