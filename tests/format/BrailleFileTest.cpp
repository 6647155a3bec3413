// SPDX-License-Identifier: LGPL-2.1-or-later
// Braille pages and files: the page layout, BRF against liblouis' own
// table, round trips through every format, and files that cannot be read.
#include "format/BrailleFile.h"
#include "layout/Layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace sorelume {
namespace {

using Status = BrailleWriter::Status;

// Dot bytes from dot numbers, "136" -> dots 1, 3 and 6.
std::uint8_t dotsOf(const std::string& numbers)
{
    // Each dot number indexes its bit, so dots 1 to 3 are 0x40, 0x20 and 0x10 and dots 4 to 6 are
    // 0x04, 0x02 and 0x01; "136" gives 0x40 | 0x10 | 0x01 = 0x51. The input must hold only the
    // digits 1 to 6.
    static const std::uint8_t kBit[] = {0, 0x40, 0x20, 0x10, 0x04, 0x02, 0x01};
    std::uint8_t dots = 0;
    for (char n : numbers)
        dots = static_cast<std::uint8_t>(dots | kBit[n - '0']);
    return dots;
}

// Appends one Unicode Braille character per cell byte, so an empty vector gives an empty string.
std::string unicodeOf(const std::vector<std::uint8_t>& cells)
{
    std::string out;
    for (std::uint8_t c : cells)
        appendUnicodeCell(c, out);
    return out;
}

// getline drops each separator and makes no empty piece after a trailing one, so "a\nb\n" gives
// two lines and "" gives none; with '\f' it splits the text into pages.
std::vector<std::string> linesOf(const std::string& text, char end = '\n')
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line, end);)
        lines.push_back(line);
    return lines;
}

// Writes Unicode Braille text (the document mode's) in a format.
std::string format(const std::string& unicode, BrailleFormat f, PageSize page, Status expected = Status::Written)
{
    // The && skips finish once feed has failed, and both the returned flag and status() must agree
    // with the expected status.
    DocumentFormatter formatter(f, page);
    std::string out;
    const bool written = formatter.feed(unicode, out) && formatter.finish(out);
    EXPECT_EQ(written, expected == Status::Written);
    EXPECT_EQ(formatter.status(), expected);
    return out;
}

TEST(BrfCells, AreTheCellsOfLiblouisOwnBrfTable)
{
    // The test is skipped, not failed, on a machine without the table, since its cells are
    // compared with an outside reference.
    const char* path = "/usr/share/liblouis/tables/en-us-brf.dis";
    std::ifstream table(path);
    if (!table)
        GTEST_SKIP() << path << " is not installed (Debian package liblouis-data)";
    int seen = 0;
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string opcode, character, numbers;
        // Only lines with at least three fields whose opcode is "display" name a character and its
        // dots; all others are passed over.
        if (!(fields >> opcode >> character >> numbers) || opcode != "display")
            continue;
        // The table writes space and backslash as escapes; they are turned back into the
        // characters the BRF writer puts out.
        if (character == "\\s")
            character = " ";
        else if (character == "\\\\")
            character = "\\";
        const std::uint8_t dots = numbers == "0" ? 0 : dotsOf(numbers);
        std::string out;
        BrailleWriter writer(BrailleFormat::Brf, PageSize{});
        // A one-cell line in BRF is the cell's character followed by CR LF.
        ASSERT_EQ(writer.line(std::vector<std::uint8_t>{dots}, out), Status::Written);
        EXPECT_EQ(out, character + "\r\n") << "dots " << numbers;
        std::string unicode, problem;
        ASSERT_TRUE(readBrf(character, unicode, problem)) << problem;
        // Reading that one character back gives the same cell as Unicode Braille, ended by a line
        // feed.
        EXPECT_EQ(unicode, unicodeOf({dots}) + "\n") << character;
        ++seen;
    }
    // 64 is every pattern of six dots, blank included, so no display line may be missing or
    // doubled.
    EXPECT_EQ(seen, 64);
}

TEST(Pages, EachPageBeginsWithItsNumberAtTheRightEndOfItsFirstLine)
{
    // 40 lines of text on 32x18 pages: 17 lines of text a page.
    std::string text;
    // 40 lines at 17 a page fill pages of 17, 17 and 6 lines, plus the number line on each: 18, 18
    // and 7 lines.
    for (int i = 0; i < 40; ++i)
        text += unicodeOf({dotsOf("1")}) + "\n";
    const std::vector<std::string> pages = linesOf(format(text, BrailleFormat::Unicode, kTwoSidedPage), '\f');
    ASSERT_EQ(pages.size(), 3u);
    for (int p = 0; p < 3; ++p) {
        const std::vector<std::string> lines = linesOf(pages[p]);
        EXPECT_EQ(lines.size(), p < 2 ? 18u : 7u);
        std::vector<std::uint8_t> number;
        appendPageNumberCells(p + 1, number);
        // The number line is blanks up to 32 columns, then the number's cells at the right end.
        std::vector<std::uint8_t> pageLine(32 - number.size(), 0);
        pageLine.insert(pageLine.end(), number.begin(), number.end());
        EXPECT_EQ(lines[0], unicodeOf(pageLine)) << "page " << p + 1;
    }
    std::vector<std::uint8_t> twelve;
    appendPageNumberCells(12, twelve);
    // 12 is the numeric indicator (dots 3-4-5-6) followed by the cells of 1 and 2 (a and b).
    EXPECT_EQ(twelve, (std::vector<std::uint8_t>{dotsOf("3456"), dotsOf("1"), dotsOf("12")}));
}

TEST(Pages, NoPageBeginsOrEndsWithAnEmptyLineAndNoPageIsEmpty)
{
    const std::string a = unicodeOf({dotsOf("1")});
    // On a 12-column page the number line is 10 blanks, the numeric indicator and one digit cell.
    const std::string pageLineOne = unicodeOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, dotsOf("3456"), dotsOf("1")});
    const std::string pageLineTwo = unicodeOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, dotsOf("3456"), dotsOf("12")});
    // Four lines a page leave three lines of text after the number line. In the third case the
    // empty line falls at the end of page 1 and is dropped, so page 2 starts with the last a.
    const PageSize page{12, 4};
    struct Case {
        std::string text;
        std::string paged;
    } cases[] = {
        {"\n\n" + a + "\n", pageLineOne + "\n" + a + "\n"},                     // empty lines at the top
        {a + "\n\n" + a + "\n", pageLineOne + "\n" + a + "\n\n" + a + "\n"},    // kept inside a page
        {a + "\n" + a + "\n\n" + a + "\n", pageLineOne + "\n" + a + "\n" + a + "\n\f" + pageLineTwo + "\n" + a + "\n"},
        {a + "\n\n\n", pageLineOne + "\n" + a + "\n"},                            // at the end
        {a + "\n\f\f" + a + "\n", pageLineOne + "\n" + a + "\n\f" + pageLineTwo + "\n" + a + "\n"},
        {"\f" + a + "\n\f", pageLineOne + "\n" + a + "\n"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format(c.text, BrailleFormat::Unicode, page), c.paged) << c.text;
}

TEST(Formats, EightDotCellsAndLinesWiderThanThePageAreRefused)
{
    // A cell with bit 0x80 set is outside six dots: BRF and BES refuse it, while Unicode Braille
    // keeps it as it is.
    const std::string kanji = unicodeOf({dotsOf("1"), static_cast<std::uint8_t>(0x80 | dotsOf("2"))}) + "\n";
    format(kanji, BrailleFormat::Brf, PageSize{}, Status::EightDotCell);
    format(kanji, BrailleFormat::Bes, PageSize{}, Status::EightDotCell);
    EXPECT_EQ(format(kanji, BrailleFormat::Unicode, PageSize{}), kanji);
    // 13 cells do not fit a 12-column page, so BRF writing stops with TooWide.
    const std::string wide = unicodeOf(std::vector<std::uint8_t>(13, dotsOf("1"))) + "\n";
    format(wide, BrailleFormat::Brf, PageSize{12, 5}, Status::TooWide);
    DocumentFormatter formatter(BrailleFormat::Brf, PageSize{});
    std::string out;
    EXPECT_FALSE(formatter.feed("\n" + kanji, out));
    EXPECT_NE(formatter.problem().find("Braille line 2 has cells of 8 dots"), std::string::npos) << formatter.problem();
}

// Every 6-dot cell, empty lines and page breaks, in pieces of any size.
std::string sixDotText(unsigned seed, int lines)
{
    // A fixed seed makes the same text on every run.
    std::mt19937 random(seed);
    std::string text;
    for (int l = 0; l < lines; ++l) {
        // About one line in ten is empty, and about one in ten starts with a page break.
        const auto kind = random() % 10;
        if (kind == 0) {
            text += "\n";
            continue;
        }
        if (kind == 1)
            text += "\f";
        std::vector<std::uint8_t> cells;
        // At most kMinPageColumns cells, so any line fits the narrowest page that is accepted.
        for (auto n = 1 + random() % kMinPageColumns; n > 0; --n) {
            const auto pattern = static_cast<std::uint8_t>(random() % 64);
            // Moves the pattern's low three bits to 0x10 to 0x40 (dots 1 to 3) and its high three
            // to 0x01 to 0x04 (dots 4 to 6), so 0x08 and 0x80 are never set; pattern 9 gives 0x11,
            // dots 3 and 6.
            cells.push_back(static_cast<std::uint8_t>(((pattern & 7) << 4) | (pattern >> 3)));
        }
        text += unicodeOf(cells) + "\n";
    }
    return text;
}

std::string readBack(const std::string& file, BrailleFormat f, PageSize page)
{
    std::string unicode, problem;
    // Only the BES reader takes the page size.
    const bool read = f == BrailleFormat::Brf ? readBrf(file, unicode, problem) : readBes(file, page, unicode, problem);
    EXPECT_TRUE(read) << problem;
    return unicode;
}

TEST(Formats, WhatIsWrittenReadsBackAsTheSameCells)
{
    const std::string text = sixDotText(21, 400);
    // The default PageSize{} has no pages, and 12x3 leaves only two text lines on each page.
    for (const PageSize page : {PageSize{}, kOneSidedPage, kTwoSidedPage, PageSize{12, 3}}) {
        // Unicode Braille is what is read back; BES is always in pages.
        const std::string unicode = format(text, BrailleFormat::Unicode, page);
        EXPECT_EQ(readBack(format(text, BrailleFormat::Brf, page), BrailleFormat::Brf, page), unicode)
            << page.columns << "x" << page.lines;
        // BES is checked only with pages, since it is always written in pages.
        if (page.paged()) {
            EXPECT_EQ(readBack(format(text, BrailleFormat::Bes, page), BrailleFormat::Bes, page), unicode)
                << page.columns << "x" << page.lines;
        }
    }
    // Without pages, BRF is the document's text itself.
    EXPECT_EQ(readBack(format(text, BrailleFormat::Brf, PageSize{}), BrailleFormat::Brf, PageSize{}), text);
}

TEST(Formats, TheKanaSystemsCellsAreDrawnAsStandardSixDotBraille)
{
    // Dot 1 and dots 1-2-3-4-5-6: U+2801 and U+283F, "A" and "=" in BRF.
    const std::string unicode = "\u2801\u283F\n";
    // SixDot reads the text's cells as standard six-dot Braille, so U+2801 is dot 1 and is written
    // as A.
    DocumentFormatter brf(BrailleFormat::Brf, PageSize{}, DotLayout::SixDot);
    std::string file;
    ASSERT_TRUE(brf.feed(unicode, file) && brf.finish(file));
    EXPECT_EQ(file, "A=\r\n");
    std::string read, problem;
    ASSERT_TRUE(readBrf(file, read, problem, DotLayout::SixDot));
    EXPECT_EQ(read, unicode);
    // Without SixDot the same bytes are drawn in the default layout, which is the dotsOf bit
    // layout.
    ASSERT_TRUE(readBrf(file, read, problem));
    EXPECT_EQ(read, unicodeOf({dotsOf("1"), dotsOf("123456")}) + "\n");
}

TEST(Formats, TextInPiecesOfAnySizeIsWrittenAlike)
{
    const std::string text = sixDotText(7, 100);
    const std::string whole = format(text, BrailleFormat::Bes, kOneSidedPage);
    // A piece of 1 splits every three-byte UTF-8 character across feeds; 4096 holds whole lines.
    for (std::size_t piece : {1u, 2u, 3u, 5u, 4096u}) {
        DocumentFormatter formatter(BrailleFormat::Bes, kOneSidedPage);
        std::string out;
        for (std::size_t at = 0; at < text.size(); at += piece)
            ASSERT_TRUE(formatter.feed(std::string_view(text).substr(at, piece), out));
        ASSERT_TRUE(formatter.finish(out));
        EXPECT_EQ(out, whole) << piece;
    }
}

TEST(Formats, CellBytesGiveWhatUnicodeBrailleGives)
{
    // Every dot byte (those that are a line feed, a form feed or the escape
    // among them), lines broken at page ends and line ends, blanks at the
    // ends: the cell bytes of the document mode, laid out in any format and
    // fed in pieces of any size, give what its Unicode Braille gives.
    std::vector<std::vector<Cell>> lines;
    std::vector<Cell> every;
    // Every byte except the two marker values is a plain cell, including bytes equal to line feed,
    // form feed and kCellEscape.
    for (unsigned d = 0; d < 256; ++d)
        if (d != kLineEndDots && d != kPageEndDots)
            every.push_back(Cell{static_cast<std::uint8_t>(d), kFree, {'*', 'x'}});
    lines.push_back(every);
    const Cell pageEnd{kPageEndDots, kFree, {'\x87', '\x6E'}};
    const Cell lineEnd{kLineEndDots, kFree, {'\x98', '\x9E'}};
    const Cell blank{0, kFree, {'\x81', '\x40'}};
    const Cell feed{'\n', kFree, {'*', 'x'}};
    const Cell formFeed{'\f', kFree, {'*', 'x'}};
    const Cell escape{static_cast<std::uint8_t>(kCellEscape), kFree, {'*', 'x'}};
    lines.push_back({feed, formFeed, pageEnd, escape, blank, lineEnd});
    lines.push_back({pageEnd});
    lines.push_back({});
    lines.push_back({formFeed, blank, blank, pageEnd, pageEnd, feed, lineEnd, escape});
    // Lines of 40 equal cells, longer than the other lines here.
    for (std::uint8_t d : {std::uint8_t{0x40}, std::uint8_t{0x12}, std::uint8_t{0x3F}})
        lines.push_back(std::vector<Cell>(40, Cell{d, kFree, {'*', 'x'}}));

    std::string unicode;
    std::string cellBytes;
    for (const auto& line : lines) {
        appendDocumentLine(line, unicode);
        appendDocumentCells(line, cellBytes);
    }
    // Each Unicode Braille character takes three UTF-8 bytes, so cell bytes must take less than
    // half the room.
    EXPECT_LT(cellBytes.size(), unicode.size() / 2);
    for (const BrailleFormat f : {BrailleFormat::Unicode, BrailleFormat::Brf}) {
        for (const PageSize page : {PageSize{}, PageSize{100, 5}}) {
            DocumentFormatter fromUnicode(f, page);
            std::string expected;
            const bool written = fromUnicode.feed(unicode, expected) && fromUnicode.finish(expected);
            // 1 << 16 feeds all the cell bytes at once.
            for (std::size_t piece : {1u, 2u, 3u, 7u, 1u << 16}) {
                SCOPED_TRACE(std::string(formatName(f)) + " piece " + std::to_string(piece));
                DocumentFormatter fromCells(f, page);
                // Switches this formatter to cell-byte input; the expected output comes from the
                // Unicode input of the same lines.
                fromCells.takeCellBytes();
                std::string out;
                bool fed = true;
                // Stops feeding at the first refused piece, as a caller would, so status and
                // failedLine hold where it stopped.
                for (std::size_t at = 0; at < cellBytes.size() && fed; at += piece)
                    fed = fromCells.feed(std::string_view(cellBytes).substr(at, piece), out);
                EXPECT_EQ(fed && fromCells.finish(out), written);
                EXPECT_EQ(fromCells.status(), fromUnicode.status());
                EXPECT_EQ(fromCells.failedLine(), fromUnicode.failedLine());
                EXPECT_EQ(out, expected);
            }
        }
    }
}

TEST(Formats, TheBesLayout)
{
    // A header, cells as 0xA0 plus the dots (bit 0 dot 1 ... bit 5 dot 6), a
    // line end after each line (blanks at its end left out), pages filled to
    // their length but the last.
    BrailleWriter writer(BrailleFormat::Bes, PageSize{});
    // A BES writer made without a page size uses kTwoSidedPage, 32 columns by 18 lines.
    EXPECT_EQ(writer.page(), kTwoSidedPage);
    std::string out;
    writer.line(std::vector<std::uint8_t>{dotsOf("1"), dotsOf("36"), 0}, out);
    writer.pageBreak(out);
    writer.line(std::vector<std::uint8_t>{dotsOf("123456")}, out);
    writer.finish(out);
    ASSERT_GT(out.size(), kBesHeaderBytes);
    // Dot 1 is 0xA0 + 1 = 0xA1, and dots 3 and 6 are 0xA0 + 0x24 = 0xC4. The trailing blank is
    // left out, and 16 line ends fill page 1 to 18 lines.
    std::string page(32, '\xA0');
    page.replace(30, 2, "\xDC\xA1"); // page 1: the numeric indicator (dots 3-4-5-6), a
    std::string expected = page + "\xFE" "\xA1\xC4\xFE" + std::string(16, '\xFE');
    page.replace(30, 2, "\xDC\xA3"); // 2: b
    // The last page is not filled: its number line and one line of all six dots, 0xA0 + 0x3F =
    // 0xDF.
    expected += page + "\xFE" "\xDF\xFE";
    EXPECT_EQ(out.substr(kBesHeaderBytes), expected);
}

TEST(Readers, BadFilesAreRefusedWithAMessage)
{
    // A header of the right length in zero bytes; the cases then differ only in the bytes after
    // it.
    const std::string header(kBesHeaderBytes, '\0');
    struct Case {
        BrailleFormat format;
        std::string bytes;
        std::string message;
    } cases[] = {
        {BrailleFormat::Brf, "ABC\r\nabc\r\n", "lower-case letter (a) at line 2, character 1"},
        {BrailleFormat::Brf, "AB~C", "(0x7E) at line 1, character 3"},
        {BrailleFormat::Brf, "A\tB", "(0x09)"},
        {BrailleFormat::Brf, "\xE2\xA0\x81", "(0xE2)"},
        {BrailleFormat::Brf, std::string("A\0B", 3), "(0x00)"},
        {BrailleFormat::Bes, "", "shorter than its header (0 of 1029 bytes)"},
        {BrailleFormat::Bes, header.substr(0, 1000), "shorter than its header (1000 of 1029 bytes)"},
        {BrailleFormat::Bes, header + "\xA1\xFE\xA1", "ends inside line 2"},
        {BrailleFormat::Bes, header + "\xA1\x41\xFE", "(0x41) at byte 1030, line 1"},
        {BrailleFormat::Bes, header + "\xE0\xFE", "(0xE0)"},
    };
    for (const Case& c : cases) {
        std::string unicode, problem;
        const bool read = c.format == BrailleFormat::Brf ? readBrf(c.bytes, unicode, problem)
                                                         : readBes(c.bytes, kTwoSidedPage, unicode, problem);
        EXPECT_FALSE(read) << c.message;
        EXPECT_NE(problem.find(c.message), std::string::npos) << problem;
    }
}

TEST(PageSizes, OnlySizesThatHoldAPageAreTaken)
{
    PageSize size;
    std::string problem;
    // 32x22 gives the same size as kOneSidedPage.
    EXPECT_TRUE(parsePageSize("32x22", size, problem));
    EXPECT_EQ(size, kOneSidedPage);
    EXPECT_TRUE(parsePageSize("40x25", size, problem));
    // Refused are zero sizes, sizes too small or too large for a page, 11 columns, missing or
    // extra fields, signs, an upper-case X, decimals and the empty string, each with a message.
    for (const char* bad : {"0x0", "1x1", "10000x10000", "32x10000", "10000x22", "32x0", "0x22", "32x2", "11x22",
                            "32", "32x", "x22", "32x22x", "-32x22", "32X22", "", "3.2x22"}) {
        problem.clear();
        EXPECT_FALSE(parsePageSize(bad, size, problem)) << bad;
        EXPECT_FALSE(problem.empty()) << bad;
    }
}

} // namespace
} // namespace sorelume
