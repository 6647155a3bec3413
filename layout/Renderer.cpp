// SPDX-License-Identifier: LGPL-2.1-or-later
// Draws Braille lines as four rows of full-width marks: the raised side
// that is read, its mirror image for the recessed side, and the clipboard;
// and as Unicode Braille.
#include "layout/Layout.h"
#include "layout/UnicodeBraille.h"

#include <algorithm>
#include <cstring>

namespace sorelume {

namespace {

constexpr char kRaisedDot[] = "\x81\x9c";   // ●
constexpr char kFlat[] = "\x81\x7c";        // －
constexpr char kRecessedDot[] = "\x81\x9b"; // ○
constexpr char kSpace[] = "\x81\x40";       // 　
constexpr std::size_t kClipboardFold = 78;

// One row of a line: "　", then per cell its left and right mark and "　",
// then "　" up to 3 x width + 1 characters. Every mark has two bytes.
void buildRow(std::span<const Cell> cells, int row, int width, std::string& out)
{
    out.clear();
    out.append(kSpace, 2);
    const int leftBit = 8 - row;
    const int rightBit = 4 - row;
    for (const Cell& c : cells) {
        out.append((c.dots >> leftBit) & 1 ? kRaisedDot : kFlat, 2);
        out.append((c.dots >> rightBit) & 1 ? kRaisedDot : kFlat, 2);
        out.append(kSpace, 2);
    }
    const std::size_t full = 2 * (3 * static_cast<std::size_t>(width) + 1);
    while (out.size() < full)
        out.append(kSpace, 2);
}

// The recessed side: the row read backwards from its second-to-last
// character, behind one leading space, with dots drawn hollow.
void appendMirror(const std::string& row, std::string& out)
{
    out.append(kSpace, 2);
    for (std::size_t i = row.size() / 2 - 1; i-- > 0;) {
        const char* c = row.data() + 2 * i;
        out.append(c[0] == kRaisedDot[0] && c[1] == kRaisedDot[1] ? kRecessedDot : c, 2);
    }
}

// The UTF-8 bytes of the Unicode Braille character of every dot byte, in
// four bytes of room so that a cell is copied with one four-byte store.
struct UnicodeCells {
    char bytes[256][4];
    constexpr explicit UnicodeCells(DotLayout layout) : bytes()
    {
        for (unsigned dot = 0; dot < 256; ++dot) {
            const auto utf8 = unicodeBrailleBytes(unicodePattern(static_cast<std::uint8_t>(dot), layout));
            for (std::size_t i = 0; i < utf8.size(); ++i)
                bytes[dot][i] = utf8[i];
        }
    }
};

constexpr UnicodeCells kUnicodeCells(DotLayout::Kantenji);
constexpr UnicodeCells kSixDotUnicodeCells(DotLayout::SixDot);

// The four rows of a line (each with its line end) folded after every 78
// bytes: the first part of each row, then the second parts, and so on, at
// least two blocks, each block followed by an empty line. A part that is
// not a row's last gets a line end of its own.
void appendClipboard(const std::string (&rows)[4], std::string& out)
{
    const std::size_t blocks = std::max<std::size_t>(2, (rows[0].size() + kClipboardFold - 1) / kClipboardFold);
    for (std::size_t block = 0; block < blocks; ++block) {
        const std::size_t from = block * kClipboardFold;
        for (const std::string& row : rows) {
            if (from < row.size())
                out.append(row, from, kClipboardFold);
            if (block + 1 < blocks)
                out += "\r\n";
        }
        out += "\r\n";
    }
}

} // namespace

std::span<const Cell> drawnCells(std::span<const Cell> line)
{
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i].dots == kLineEndDots)
            return line.first(i);
    return line;
}

void render(const BrailleLines& lines, int count, int width, Views& views)
{
    views.raised.clear();
    views.recessed.clear();
    views.clipboard.clear();
    std::string row;
    std::string rows[4];
    for (int n = 0; n < count && n < lines.size(); ++n) {
        const std::span<const Cell> drawn = drawnCells(lines.line(n));
        for (int r = 1; r <= 4; ++r) {
            buildRow(drawn, r, width, row);
            views.raised += row;
            views.raised += "\r\n";
            appendMirror(row, views.recessed);
            views.recessed += "\r\n";
            rows[r - 1] = row + "\r\n";
        }
        appendClipboard(rows, views.clipboard);
        views.raised += "\r\n";
        views.recessed += "\r\n";
    }
}

void appendUnicodeCell(std::uint8_t dots, std::string& out) { out.append(kUnicodeCells.bytes[dots], 3); }

namespace {

void appendUnicodeLine(std::span<const Cell> line, std::string& out, const UnicodeCells& drawn)
{
    // The drawn cells are found on the way, in the one pass that writes
    // them. Each cell stores four bytes and moves on by three; the room of
    // the line's end takes the spare byte of the last cell. Cells go four
    // at a time, with one test for a line end among them, while four are
    // left.
    const std::size_t at = out.size();
    out.resize(at + 3 * line.size() + 1);
    char* const begin = out.data() + at;
    char* to = begin;
    const Cell* c = line.data();
    const Cell* const end = c + line.size();
    const auto put = [&](const Cell& cell) {
        std::memcpy(to, drawn.bytes[cell.dots], 4);
        to += 3;
    };
    for (; end - c >= 4; c += 4) {
        if ((c[0].dots == kLineEndDots) | (c[1].dots == kLineEndDots) | (c[2].dots == kLineEndDots) |
            (c[3].dots == kLineEndDots))
            break;
        put(c[0]);
        put(c[1]);
        put(c[2]);
        put(c[3]);
    }
    for (; c < end && c->dots != kLineEndDots; ++c)
        put(*c);
    *to = '\n';
    out.resize(at + static_cast<std::size_t>(to - begin) + 1);
}

} // namespace

void appendUnicodeLine(std::span<const Cell> line, std::string& out)
{
    appendUnicodeLine(line, out, kUnicodeCells);
}

void appendUnicodeLine(std::span<const Cell> line, std::string& out, DotLayout layout)
{
    appendUnicodeLine(line, out, layout == DotLayout::Kantenji ? kUnicodeCells : kSixDotUnicodeCells);
}

} // namespace sorelume
