// SPDX-License-Identifier: LGPL-2.1-or-later
// The line breaker and the Convert command of the window.
#include "layout/Layout.h"

#include <algorithm>

namespace sorelume {

namespace {

// The fewest cells a line keeps when tied cells reach back to its start.
constexpr int kLowerBound = 6;
constexpr Cell kNumericIndicator{0x17, kTiedNext, {'*', 'n'}};

bool isFullWidthDigit(const Cell& c)
{
    // ０..９ and the six code points after them.
    return static_cast<std::uint8_t>(c.code[0]) == 0x82 && static_cast<std::uint8_t>(c.code[1]) >= 0x4F &&
           static_cast<std::uint8_t>(c.code[1]) <= 0x5E;
}

// The comma (dot 3) or decimal point (dot 2) inside a number: "，" and
// "．" of the text, or the separator the kana system writes.
bool isNumberSeparator(const Cell& c)
{
    return (c.dots == 0x10 || c.dots == 0x20) &&
           (c.codeIs('\x81', '\x43') || c.codeIs('\x81', '\x44') || c.codeIs('*', 's'));
}

// The marks a line starts with, which the breaker writes again in front
// of the next line: the numeric indicator and the line-start mark.
bool isLeadingMark(const Cell& c) { return c.codeIs('*', 'n') || c.codeIs('*', 'h'); }

} // namespace

LineBreaker::LineBreaker(std::span<const Cell> cells, int width, bool keepUnfinished)
    : cells_(cells), width_(width < 1 ? 1 : width), keepUnfinished_(keepUnfinished)
{
    for (int i = static_cast<int>(cells.size()) - 1; i >= 0; --i) {
        if (cells[static_cast<std::size_t>(i)].isLineEnd()) {
            lastLineEnd_ = i;
            break;
        }
    }
}

// A group of cells marked in the upper row that starts the line gets the
// line-start mark, unless it shows dot 3 or dot 6: it replaces the blank
// before the group, or stands in front of it.
void LineBreaker::markLineStart()
{
    // A line of one cell has no room for a mark in front of the text.
    if (width_ < 2)
        return;
    const int n = count();
    int first = 0;
    while (first < n && at(first).dots == 0)
        ++first;
    if (first == n)
        return;
    const std::uint8_t dots = at(first).dots;
    if (dots == kPageEndDots || !(dots & 0x80))
        return;
    int end = -1;
    for (int i = first; i <= first + 2; ++i) {
        if (dotsAt(i) & 0x08) {
            end = i;
            break;
        }
    }
    if (end < 0)
        return;
    for (int i = first; i <= end; ++i)
        if (dotsAt(i) & 0x11)
            return;
    if (first > 0) {
        marked_ = position_ + first - 1 - head_;
    } else {
        head_ = 1;
        headCell_ = kLineStartMark;
    }
}

// How many cells stay on a line that does not hold the rest.
int LineBreaker::breakPoint() const
{
    const int w = width_;
    const int n = count();
    const Cell o = at(w);
    if (isBlankAtBreak(w) || o.isLineEnd() || o.isPageEnd())
        return w + 1;
    const int lowerBound = std::min(kLowerBound, w);
    int k = w;
    if (o.kind == kTiedPrevious) {
        // The run of 'H' cells and the cell they are tied to go on.
        while (at(k - 1).kind == kTiedPrevious && k > lowerBound)
            --k;
        --k;
    }
    if (k >= 1 && at(k - 1).kind == kTiedNext) {
        // A line does not end with tied cells.
        --k;
        while (k >= 1 && at(k - 1).kind == kTiedNext && k > lowerBound)
            --k;
    }
    // A unit wider than the line, or a line that would hold only marks
    // (the next line begins with the same marks again): cut at the width.
    if (k < 1 + head_ || onlyMarks(k))
        k = w;
    // A number broken at its comma or decimal point: the separator stays at
    // the end of this line, and the next goes on with the numeric indicator
    // and the digits. Without room for it, the last digit goes along.
    if (k < n && separatesDigits(k)) {
        if (k < w)
            ++k;
        else if (k - 1 >= 1 + head_ && !onlyMarks(k - 1))
            --k;
    }
    // Blanks made from spaces stay at the end of this line.
    while (k < n && at(k).codeIs('\x81', '\x40'))
        ++k;
    return k;
}

bool LineBreaker::onlyMarks(int k) const
{
    for (int i = 0; i < k; ++i)
        if (!isLeadingMark(at(i)))
            return false;
    return true;
}

bool LineBreaker::separatesDigits(int i) const
{
    return i >= 1 && i + 1 < count() && isNumberSeparator(at(i)) && isFullWidthDigit(at(i - 1)) &&
           isFullWidthDigit(at(i + 1));
}

// The first k cells of the rest: a view of them, or, with a mark in front
// or a blank that became the line-start mark, a copy with the marks.
std::span<const Cell> LineBreaker::take(int k, std::vector<Cell>& scratch) const
{
    const std::span<const Cell> rest =
        cells_.subspan(static_cast<std::size_t>(position_), static_cast<std::size_t>(k - head_));
    const bool marked = marked_ >= position_ && marked_ < position_ + k - head_;
    if (!head_ && !marked)
        return rest;
    scratch.clear();
    if (head_)
        scratch.push_back(headCell_);
    const std::size_t at = scratch.size();
    scratch.insert(scratch.end(), rest.begin(), rest.end());
    if (marked)
        scratch[at + static_cast<std::size_t>(marked_ - position_)] = kLineStartMark;
    return scratch;
}

bool LineBreaker::next(std::vector<Cell>& line)
{
    std::span<const Cell> cells;
    const bool more = next(cells, line);
    if (cells.data() != line.data() || !more)
        line.assign(cells.begin(), cells.end());
    return more;
}

bool LineBreaker::next(std::span<const Cell>& line, std::vector<Cell>& scratch)
{
    line = {};
    if (done_ || count() == 0) {
        done_ = true;
        return false;
    }
    markLineStart();
    const int n = count();
    if (n <= width_) {
        // The last line: the window keeps it only when it was translated
        // to its end.
        done_ = true;
        if (!keepUnfinished_ && lastLineEnd_ < position_)
            return false;
        line = take(n, scratch);
        return true;
    }
    const int k = breakPoint();
    line = take(k, scratch);
    position_ += k - head_;
    head_ = 0;
    // A new line never begins with a blank other than "*B".
    while (count() > 0 && isBlankAtBreak(0))
        ++position_;
    // A number goes on with its numeric indicator, also where the line
    // breaks right before its comma or decimal point (at a width too
    // narrow to keep them apart).
    const int before = position_ - 1;
    if (count() > 0 && width_ >= 2 &&
        (isFullWidthDigit(at(0)) ||
         (before >= 0 && isNumberSeparator(at(0)) && count() > 1 && isFullWidthDigit(at(1)) &&
          isFullWidthDigit(cells_[static_cast<std::size_t>(before)])))) {
        head_ = 1;
        headCell_ = kNumericIndicator;
    }
    return true;
}

void breakLines(std::span<const Cell> cells, int width, bool keepUnfinished, BrailleLines& lines)
{
    lines.clear();
    LineBreaker breaker(cells, width, keepUnfinished);
    std::vector<Cell> line;
    while (breaker.next(line))
        lines.add(line);
}

void showConversion(std::span<const Cell> cells, Conversion& conversion, int width, int shownLines)
{
    conversion.drawn = false;
    conversion.current = 0;
    if (cells.empty())
        return;
    breakLines(cells, width, false, conversion.lines);
    conversion.shown = std::min(conversion.lines.size(), shownLines);
    render(conversion.lines, conversion.shown, width, conversion.views);
    conversion.drawn = true;
}

Translation convert(Translator& translator, std::string_view text, Conversion& conversion, int width,
                    int shownLines)
{
    if (text.empty() || text[0] == 0) {
        showConversion({}, conversion, width, shownLines);
        return {{}, true, {}};
    }
    const Translation translation = translator.translate(text, Translator::kInputBox);
    showConversion(translation.cells, conversion, width, shownLines);
    return translation;
}

} // namespace sorelume
