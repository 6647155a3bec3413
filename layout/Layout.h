// SPDX-License-Identifier: LGPL-2.1-or-later
// Braille lines: breaking the cells of a translation into lines of a given
// width, and drawing lines as dot art, clipboard text or Unicode Braille.
// Everything here is a function of cells and a width.
#pragma once

#include "engine/Cell.h"
#include "engine/Translator.h"

#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sorelume {

// The window's lines: 20 cells, two of them shown.
inline constexpr int kWindowCellsPerLine = 20;
inline constexpr int kWindowShownLines = 2;
// Shown lines for a caller that shows every line of a conversion.
inline constexpr int kAllLines = 1 << 30;

// Breaks the cells of one translation into lines, one at a time.
//
// A line takes `width` cells, and one more when that cell is a blank, the
// line end or a page end. Cells tied to their neighbours (class letters
// 'T' and 'H') are not split across lines, as long as at least four or five
// cells stay on the line (six at most go back). Blanks made from spaces
// stay at the end of a line; other blanks do not start one. A line that
// starts with a group marked in the upper row gets the line-start mark in
// front, and a number broken across two lines repeats its numeric
// indicator, also where it breaks at its comma or decimal point (which then
// stays at the end of the line). A line never holds only such marks.
//
// Any width from 1 up works. When no break point leaves a cell of the
// text on the line (a unit of tied cells, say a kanji of three cells, is
// wider than the line), the line is cut at the width and the unit goes on
// in the next line: every cell is kept, and every line carries at least one
// cell of the text, so breaking always ends. The marks the breaker adds
// need a width of at least 2; at width 1 they are left out (and a blank
// is not made the line-start mark).
class LineBreaker {
public:
    // keepUnfinished: keep the last piece also when it holds no line end
    // (the window drops it: its text was cut off at the cell limit).
    // The most cells one breaker takes: its positions are ints (the
    // document mode breaks pieces of a line, far below this).
    static constexpr std::size_t kMaxCells = static_cast<std::size_t>(std::numeric_limits<int>::max()) - 2;

    LineBreaker(std::span<const Cell> cells, int width, bool keepUnfinished = false);

    // Puts the cells of the next line into line; false when none is left.
    bool next(std::vector<Cell>& line);
    // The same without a copy where the breaker adds no mark: line then
    // views the cells given, and only a line with a mark is put together
    // in scratch (line views scratch, until its next use).
    bool next(std::span<const Cell>& line, std::vector<Cell>& scratch);

private:
    static constexpr Cell kLineStartMark{0x01, kTiedNext, {'*', 'h'}};

    // Defined here, in the class, so that the compiler may inline them
    // (the library is built position-independent, where it does not inline
    // a function defined out of line): the breaker looks at every line's
    // first cells through them.
    int count() const { return head_ + static_cast<int>(cells_.size()) - position_; }
    // Cell i of the rest, with the mark in front and the blank that became
    // the line-start mark.
    Cell at(int i) const
    {
        if (i < head_)
            return headCell_;
        const int real = position_ + i - head_;
        return real == marked_ ? kLineStartMark : cells_[static_cast<std::size_t>(real)];
    }
    std::uint8_t dotsAt(int i) const { return i < count() ? at(i).dots : 0; }
    // Any blank but the typed blank "*B".
    bool isBlankAtBreak(int i) const
    {
        const Cell c = at(i);
        return c.dots == 0 && c.code[1] != 'B';
    }
    void markLineStart();
    int breakPoint() const;
    // Whether the first k cells of the rest are all marks.
    bool onlyMarks(int k) const;
    // Whether cell i of the rest is the comma or decimal point of a number.
    bool separatesDigits(int i) const;
    std::span<const Cell> take(int k, std::vector<Cell>& scratch) const;

    std::span<const Cell> cells_;
    int width_;
    bool keepUnfinished_;
    int position_ = 0;     // first cell of the rest
    int head_ = 0;         // 1 when a mark stands in front of the rest
    Cell headCell_{};
    int marked_ = -1;      // a blank that became the line-start mark
    int lastLineEnd_ = -1; // the last line-end cell
    bool done_ = false;
};

// The lines of one conversion, stored one after another.
class BrailleLines {
public:
    void clear()
    {
        cells_.clear();
        ends_.clear();
    }
    void add(std::span<const Cell> line)
    {
        cells_.insert(cells_.end(), line.begin(), line.end());
        ends_.push_back(static_cast<int>(cells_.size()));
    }
    int size() const { return static_cast<int>(ends_.size()); }
    std::span<const Cell> line(int i) const
    {
        const int begin = i == 0 ? 0 : ends_[static_cast<std::size_t>(i - 1)];
        return std::span<const Cell>(cells_).subspan(static_cast<std::size_t>(begin),
                                                     static_cast<std::size_t>(ends_[static_cast<std::size_t>(i)] - begin));
    }

private:
    std::vector<Cell> cells_;
    std::vector<int> ends_;
};

// All lines of cells at width into lines (replacing what it held).
void breakLines(std::span<const Cell> cells, int width, bool keepUnfinished, BrailleLines& lines);

// The cells of a line that are drawn: up to its first line end (also a
// forced one); the cells after it are still sent to a pin display.
std::span<const Cell> drawnCells(std::span<const Cell> line);

// The dot views and the clipboard text (Shift-JIS, CR LF line ends).
struct Views {
    std::string raised;   // four rows of "●"/"－" per line, then an empty line
    std::string recessed; // the mirror image with "○", seen from the back
    std::string clipboard; // the raised rows folded after every 78 bytes
};

// Draws lines 0 .. count-1; a row is filled with blanks to width cells.
void render(const BrailleLines& lines, int count, int width, Views& views);

// A cell as a Unicode Braille character (UTF-8): the upper row as dots 1
// and 4, the Braille dots below it, as the dot art shows them.
void appendUnicodeCell(std::uint8_t dots, std::string& out);
// The drawn cells of a line as one text line of Unicode Braille.
void appendUnicodeLine(std::span<const Cell> line, std::string& out);
// The same in a system's dot layout (the kana system's cells are 6-dot
// Braille, dot 1 at U+2801).
void appendUnicodeLine(std::span<const Cell> line, std::string& out, DotLayout layout);

// What the window holds after Enter.
struct Conversion {
    BrailleLines lines; // every line of the last conversion
    int shown = 0;      // the line count: lines shown (and reached by the line keys)
    int current = 0;    // the line the pin display shows
    Views views;
    bool drawn = false; // the last Enter drew new views

    // The current line (empty before the first line is stored).
    std::span<const Cell> currentLine() const
    {
        return current >= 0 && current < lines.size() ? lines.line(current) : std::span<const Cell>();
    }
    // The Ctrl+Alt up and down arrows: to the previous line, or to the next
    // line shown; false when there is none.
    bool lineUp()
    {
        if (current <= 0)
            return false;
        --current;
        return true;
    }
    bool lineDown()
    {
        if (current >= shown - 1)
            return false;
        ++current;
        return true;
    }
};

// Shows the cells of an input box's conversion (from the pipeline in
// convert/): breaks them into lines of width cells and draws the first two;
// drops an unfinished last piece (the translation stopped at the cell
// limit). No cells (an empty text) draw nothing: drawn stays false.
void showConversion(std::span<const Cell> cells, Conversion& conversion, int width = kWindowCellsPerLine,
                    int shownLines = kWindowShownLines);

// The Convert command of the window: text is the input box's text in
// Shift-JIS. An empty text changes nothing but the current line (drawn
// stays false). Otherwise translates at most 120 characters with the cell
// limit, breaks into lines of width cells (20 in the window), draws the
// first shownLines of them (two by default; the window shows all). The
// translation's cells and conversion errors are returned, for the caller
// to report.
Translation convert(Translator& translator, std::string_view text, Conversion& conversion,
                    int width = kWindowCellsPerLine, int shownLines = kWindowShownLines);

} // namespace sorelume
