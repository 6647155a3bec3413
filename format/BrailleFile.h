// SPDX-License-Identifier: LGPL-2.1-or-later
// Braille pages and files: lines of cells laid out on pages with their page
// numbers, and written as Unicode Braille, BRF or BES; BRF and BES files
// read back. Everything here is a function of cells, page sizes and bytes.
#pragma once

#include "engine/Cell.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sorelume {

// Cells a line and lines a page. No lines: no pages, one stream of lines.
struct PageSize {
    int columns = 0;
    int lines = 0;
    bool paged() const { return lines > 0; }
    bool operator==(const PageSize&) const = default;
};

// The Braille papers of Japanese books: one-sided and two-sided.
inline constexpr PageSize kOneSidedPage{32, 22};
inline constexpr PageSize kTwoSidedPage{32, 18};
// A page holds its page number and at least two lines of text.
inline constexpr int kMinPageColumns = 12;
inline constexpr int kMaxPageColumns = 100;
inline constexpr int kMinPageLines = 3;
inline constexpr int kMaxPageLines = 100;

// "COLSxLINES" within the limits above; otherwise problem says why.
bool parsePageSize(std::string_view text, PageSize& size, std::string& problem);

enum class BrailleFormat { Unicode, Brf, Bes };
bool parseBrailleFormat(std::string_view name, BrailleFormat& format);
const char* formatName(BrailleFormat format);

// A cell without dots in the upper row: what BRF and BES hold.
constexpr bool isSixDotCell(std::uint8_t dots) { return (dots & 0x88) == 0; }

// The cells of a page number: the numeric indicator and the digits.
void appendPageNumberCells(long number, std::vector<std::uint8_t>& cells);

// The bytes in front of the cells of a BES file.
inline constexpr std::size_t kBesHeaderBytes = 1029;

// Writes lines of cells (dot bytes) in a format, on pages when the page size
// has lines.
//
// On pages, every page begins with its page line: the page number at its
// right end, in Braille digits after the numeric indicator; the text lines
// follow it. No page begins or ends with an empty line and no page is empty:
// empty lines there are left out, and a page break on a page without text
// is ignored. Unicode and BRF put a form feed in front of every page but the
// first; BES fills every page but the last to its full length with empty
// lines, which is how a BES reader finds the pages.
//
// Without pages, lines and page breaks (a form feed before the line that
// follows) are written as they come.
class BrailleWriter {
public:
    enum class Status { Written, EightDotCell, TooWide };

    // A BES file is always in pages: two-sided pages unless page says.
    // layout: how Unicode Braille draws the cells (Kantenji's eight dots,
    // or standard 6-dot Braille).
    BrailleWriter(BrailleFormat format, PageSize page, DotLayout layout = DotLayout::Kantenji);

    // One line (on a page, without the blanks at its end); nothing is
    // written when it cannot be (a cell with dots in the upper row in BRF
    // or BES, a line wider than the page).
    Status line(std::span<const std::uint8_t> dots, std::string& out);
    // The same for a Unicode file, given the line as Unicode Braille text
    // in the writer's layout (written as it is).
    Status unicodeLine(std::string_view text, std::string& out);
    void pageBreak(std::string& out);
    // Ends the file (a BES file that holds no line still gets its header).
    void finish(std::string& out);

    BrailleFormat format() const { return format_; }
    DotLayout layout() const { return layout_; }
    PageSize page() const { return page_; }
    long pages() const { return pages_; }

private:
    void begin(std::string& out);
    void startPage(std::string& out);
    void endPage(std::string& out);
    void put(std::span<const std::uint8_t> dots, std::string& out);
    // Places a line of cells on the page and writes it with put().
    template <class Put>
    Status place(std::size_t cells, std::string& out, const Put& put);

    BrailleFormat format_;
    PageSize page_;
    DotLayout layout_;
    bool begun_ = false;
    bool pageOpen_ = false;
    long pages_ = 0;         // pages started
    int used_ = 0;           // lines of the open page, its page line among them
    int pendingEmpty_ = 0;   // empty lines waiting for a text line on the page
    std::vector<std::uint8_t> pageLine_;
};

// Lays out the Unicode Braille text of the document mode (lines ended by
// LF, a form feed in front of the line that begins a new page) in a format
// and on pages. The text may come in pieces of any size.
class DocumentFormatter {
public:
    DocumentFormatter(BrailleFormat format, PageSize page, DotLayout layout = DotLayout::Kantenji)
        : writer_(format, page, layout)
    {
    }

    // Text written by the document mode itself is Unicode Braille and
    // nothing else: for a Unicode file it is then taken as it is, unchecked.
    void takeTextUnchecked() { checkText_ = false; }
    // The text is the document mode's cell bytes (appendDocumentCells)
    // instead of Unicode Braille.
    void takeCellBytes() { cellBytes_ = true; }

    // False when a line cannot be written (see status()); nothing more is
    // then written.
    bool feed(std::string_view text, std::string& out);
    bool finish(std::string& out);

    BrailleWriter::Status status() const { return status_; }
    // The number of the Braille line that could not be written (from 1).
    long failedLine() const { return lines_; }
    // A message for a line that could not be written.
    std::string problem() const;
    // The text held a line that is no Unicode Braille.
    bool notBraille() const { return notBraille_; }
    const BrailleWriter& writer() const { return writer_; }

private:
    bool takeLine(std::string_view line, bool ended, std::string& out);

    BrailleWriter writer_;
    BrailleWriter::Status status_ = BrailleWriter::Status::Written;
    std::string carry_;
    std::vector<std::uint8_t> cells_;
    long lines_ = 0;
    bool notBraille_ = false;
    bool checkText_ = true;
    bool cellBytes_ = false;
};

// Whether a line is Unicode Braille text and nothing else.
bool isUnicodeBraille(std::string_view line);
// The dot bytes of one line of Unicode Braille text; false when it holds
// another character.
bool unicodeLineCells(std::string_view line, std::vector<std::uint8_t>& cells,
                      DotLayout layout = DotLayout::Kantenji);

// Reads a BRF file into Unicode Braille text (a form feed in front of the
// line that begins a new page). Lines end with CR LF, LF or CR; a form feed
// ends a page. Only the 64 characters of ASCII Braille are taken: a
// lower-case letter or any other byte makes the file unreadable, with a
// message in problem that says where.
bool readBrf(std::string_view bytes, std::string& unicode, std::string& problem,
             DotLayout layout = DotLayout::Kantenji);
// Reads a BES file: its header, then cells, each line ended by its line
// end; page.lines lines make a page, and the empty lines that fill a page
// to its length are left out.
bool readBes(std::string_view bytes, PageSize page, std::string& unicode, std::string& problem,
             DotLayout layout = DotLayout::Kantenji);


// The document mode's lines.
//
// A paragraph (a line of the text) begins with two blank cells, so that it
// stands apart from an empty line of the text (an empty Braille line) and
// from the lines that go on with it; a line that begins with two or more
// blanks keeps them. Narrower lines than kParagraphIndentWidth get no
// indentation. Returns the cells to break into lines: cells itself, or
// scratch holding them behind the blanks.
inline constexpr int kParagraphIndentWidth = 8;
std::span<const Cell> indentParagraph(std::span<const Cell> cells, int width, std::vector<Cell>& scratch);

// Writes one Braille line of the document mode as Unicode Braille text
// lines: the cells drawn (up to a line end), blanks at its end left out,
// and every page end made a page break (a form feed in front of the line
// that follows) instead of a cell.
void appendDocumentLine(std::span<const Cell> line, std::string& out, DotLayout layout = DotLayout::Kantenji);

// The same lines as cell bytes, for a DocumentFormatter that takes them
// (takeCellBytes): each cell its dot byte, with lines and page breaks as in
// Unicode Braille text. A dot byte that is a line feed, a form feed or
// kCellEscape is written as kCellEscape and the byte with its top bit
// flipped. A third of the bytes of Unicode Braille, and nothing to look up.
inline constexpr char kCellEscape = 0x1B;
void appendDocumentCells(std::span<const Cell> line, std::string& out);

} // namespace sorelume
