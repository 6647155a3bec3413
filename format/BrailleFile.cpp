// SPDX-License-Identifier: LGPL-2.1-or-later
#include "format/BrailleFile.h"

#include "engine/Cell.h"
#include "layout/Layout.h"

#include <cstring>

namespace sorelume {

namespace {

// The six Braille dots of a dot byte as a pattern of ASCII Braille and of
// BES (bit 0 dot 1 ... bit 5 dot 6), and back.
constexpr std::uint8_t asciiBraillePattern(std::uint8_t dots)
{
    return static_cast<std::uint8_t>(((dots >> 6) & 1) | ((dots >> 4) & 2) | ((dots >> 2) & 4) |
                                     ((dots << 1) & 8) | ((dots << 3) & 16) | ((dots << 5) & 32));
}
constexpr std::uint8_t dotsOfSixDotPattern(std::uint8_t pattern)
{
    return static_cast<std::uint8_t>(((pattern & 1) << 6) | ((pattern & 2) << 4) | ((pattern & 4) << 2) |
                                     ((pattern & 8) >> 1) | ((pattern & 16) >> 3) | ((pattern & 32) >> 5));
}

// North American ASCII Braille: the character of each 6-dot pattern.
constexpr char kBrfCharacters[] = " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";
static_assert(sizeof kBrfCharacters == 65);

struct BrfCells {
    // 0xFF: not one of the 64 characters.
    std::uint8_t dots[256];
    constexpr BrfCells() : dots()
    {
        for (auto& d : dots)
            d = 0xFF;
        for (unsigned p = 0; p < 64; ++p)
            dots[static_cast<unsigned char>(kBrfCharacters[p])] = dotsOfSixDotPattern(static_cast<std::uint8_t>(p));
    }
};
constexpr BrfCells kBrfCells;

// The byte of every 6-dot dot byte in BRF and in BES.
struct FileBytes {
    char brf[256];
    char bes[256];
    constexpr FileBytes() : brf(), bes()
    {
        for (unsigned d = 0; d < 256; ++d) {
            const std::uint8_t pattern = asciiBraillePattern(static_cast<std::uint8_t>(d));
            brf[d] = kBrfCharacters[pattern];
            bes[d] = static_cast<char>(0xA0 + pattern);
        }
    }
};
constexpr FileBytes kFileBytes;

// The UTF-8 bytes of the Unicode Braille character of every dot byte, in
// either layout.
struct UnicodeBytes {
    char bytes[2][256][3];
    constexpr UnicodeBytes() : bytes()
    {
        for (int layout = 0; layout < 2; ++layout) {
            for (unsigned d = 0; d < 256; ++d) {
                const auto dots = static_cast<std::uint8_t>(d);
                const unsigned codePoint =
                    0x2800u + (layout == 0 ? eightDotPattern(dots) : sixDotPattern(dots));
                bytes[layout][d][0] = static_cast<char>(0xE0 | (codePoint >> 12));
                bytes[layout][d][1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
                bytes[layout][d][2] = static_cast<char>(0x80 | (codePoint & 0x3F));
            }
        }
    }
};
constexpr UnicodeBytes kUnicodeBytes;

// The dot byte of each Unicode Braille pattern as the document mode writes
// it in either layout (the inverse of unicodePattern).
struct PatternDots {
    std::uint8_t dots[2][256];
    constexpr PatternDots() : dots()
    {
        for (unsigned d = 0; d < 256; ++d) {
            dots[0][eightDotPattern(static_cast<std::uint8_t>(d))] = static_cast<std::uint8_t>(d);
            dots[1][sixDotPattern(static_cast<std::uint8_t>(d))] = static_cast<std::uint8_t>(d);
        }
    }
};
constexpr PatternDots kPatternDots;

// BES: a cell is 0xA0 plus its 6-dot pattern; a line ends with 0xFE.
constexpr unsigned char kBesFirstCell = 0xA0;
constexpr unsigned char kBesLineEnd = 0xFE;
constexpr unsigned char kBesIgnored = 0x0D;

constexpr std::uint8_t kNumericIndicator = 0x17; // dots 3-4-5-6
// Digits 0 to 9: the letters j, a ... i (dots 2-4-5, 1, 1-2, ...).
constexpr std::uint8_t kDigitDots[10] = {0x26, 0x40, 0x60, 0x44, 0x46, 0x42, 0x64, 0x66, 0x62, 0x24};

bool parseWhole(std::string_view text, int& value)
{
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    value = 0;
    for (char c : text)
        value = value * 10 + (c - '0');
    return true;
}

std::string hexByte(unsigned char byte)
{
    static const char kHex[] = "0123456789ABCDEF";
    return std::string("0x") + kHex[byte >> 4] + kHex[byte & 15];
}

} // namespace

bool parsePageSize(std::string_view text, PageSize& size, std::string& problem)
{
    const std::size_t x = text.find('x');
    int columns = 0;
    int lines = 0;
    if (x == std::string_view::npos || !parseWhole(text.substr(0, x), columns) ||
        !parseWhole(text.substr(x + 1), lines)) {
        problem = "a page size is COLSxLINES, such as 32x22 or 32x18: " + std::string(text);
        return false;
    }
    if (columns < kMinPageColumns || columns > kMaxPageColumns || lines < kMinPageLines || lines > kMaxPageLines) {
        problem = "a page has " + std::to_string(kMinPageColumns) + " to " + std::to_string(kMaxPageColumns) +
                  " cells a line and " + std::to_string(kMinPageLines) + " to " + std::to_string(kMaxPageLines) +
                  " lines: " + std::string(text);
        return false;
    }
    size = PageSize{columns, lines};
    return true;
}

bool parseBrailleFormat(std::string_view name, BrailleFormat& format)
{
    for (BrailleFormat f : {BrailleFormat::Unicode, BrailleFormat::Brf, BrailleFormat::Bes}) {
        if (name == formatName(f)) {
            format = f;
            return true;
        }
    }
    return false;
}

const char* formatName(BrailleFormat format)
{
    switch (format) {
    case BrailleFormat::Unicode: return "unicode";
    case BrailleFormat::Brf: return "brf";
    case BrailleFormat::Bes: return "bes";
    }
    return "";
}

void appendPageNumberCells(long number, std::vector<std::uint8_t>& cells)
{
    char digits[24];
    int n = 0;
    unsigned long rest = number < 0 ? 0 : static_cast<unsigned long>(number);
    do {
        digits[n++] = static_cast<char>(rest % 10);
        rest /= 10;
    } while (rest != 0);
    cells.push_back(kNumericIndicator);
    while (n > 0)
        cells.push_back(kDigitDots[static_cast<int>(digits[--n])]);
}

BrailleWriter::BrailleWriter(BrailleFormat format, PageSize page, DotLayout layout)
    : format_(format), page_(page), layout_(layout)
{
    if (format_ == BrailleFormat::Bes && !page_.paged())
        page_ = kTwoSidedPage;
}

void BrailleWriter::begin(std::string& out)
{
    if (begun_)
        return;
    begun_ = true;
    // What a BES header holds is not publicly described; it is left empty.
    if (format_ == BrailleFormat::Bes)
        out.append(kBesHeaderBytes, '\0');
}

void BrailleWriter::put(std::span<const std::uint8_t> dots, std::string& out)
{
    switch (format_) {
    case BrailleFormat::Unicode: {
        const auto& bytes = kUnicodeBytes.bytes[layout_ == DotLayout::Kantenji ? 0 : 1];
        const std::size_t at = out.size();
        out.resize(at + 3 * dots.size() + 1);
        char* to = out.data() + at;
        for (std::uint8_t d : dots) {
            std::memcpy(to, bytes[d], 3);
            to += 3;
        }
        *to = '\n';
        break;
    }
    case BrailleFormat::Brf:
    case BrailleFormat::Bes: {
        const bool brf = format_ == BrailleFormat::Brf;
        const char* const bytes = brf ? kFileBytes.brf : kFileBytes.bes;
        const std::size_t at = out.size();
        out.resize(at + dots.size() + (brf ? 2 : 1));
        char* to = out.data() + at;
        for (std::uint8_t d : dots)
            *to++ = bytes[d];
        if (brf) {
            to[0] = '\r';
            to[1] = '\n';
        } else {
            to[0] = static_cast<char>(kBesLineEnd);
        }
        break;
    }
    }
}

void BrailleWriter::startPage(std::string& out)
{
    if (pages_ > 0 && format_ != BrailleFormat::Bes)
        out += '\f';
    ++pages_;
    pageLine_.clear();
    appendPageNumberCells(pages_, pageLine_);
    const std::size_t number = pageLine_.size();
    const std::size_t columns = static_cast<std::size_t>(page_.columns);
    if (number < columns)
        pageLine_.insert(pageLine_.begin(), columns - number, 0);
    put(pageLine_, out);
    used_ = 1;
    pageOpen_ = true;
}

void BrailleWriter::endPage(std::string& out)
{
    if (format_ == BrailleFormat::Bes)
        for (; used_ < page_.lines; ++used_)
            put({}, out);
    pageOpen_ = false;
    pendingEmpty_ = 0;
}

BrailleWriter::Status BrailleWriter::line(std::span<const std::uint8_t> dots, std::string& out)
{
    if (format_ != BrailleFormat::Unicode) {
        std::uint8_t upperRow = 0;
        for (std::uint8_t d : dots)
            upperRow |= d;
        if (!isSixDotCell(upperRow))
            return Status::EightDotCell;
    }
    // On a page, blanks at the end of a line are left out: they would only
    // push it past the page's width.
    if (page_.paged())
        while (!dots.empty() && dots.back() == 0)
            dots = dots.first(dots.size() - 1);
    return place(dots.size(), out, [&] { put(dots, out); });
}

BrailleWriter::Status BrailleWriter::unicodeLine(std::string_view text, std::string& out)
{
    // The text is the line as it is written: only its place is decided.
    constexpr std::string_view kBlank = "\u2800";
    if (page_.paged())
        while (text.size() >= 3 && text.substr(text.size() - 3) == kBlank)
            text.remove_suffix(3);
    return place(text.size() / 3, out, [&] {
        out.append(text);
        out += '\n';
    });
}

template <class Put>
BrailleWriter::Status BrailleWriter::place(std::size_t cells, std::string& out, const Put& put)
{
    if (page_.paged() && cells > static_cast<std::size_t>(page_.columns))
        return Status::TooWide;
    begin(out);
    if (!page_.paged()) {
        put();
        return Status::Written;
    }
    if (cells == 0) {
        // Kept until a text line follows on the same page.
        if (pageOpen_ && used_ > 1)
            ++pendingEmpty_;
        return Status::Written;
    }
    if (pageOpen_ && used_ + pendingEmpty_ + 1 > page_.lines)
        endPage(out); // the empty lines fall at the page break
    if (!pageOpen_)
        startPage(out);
    for (; pendingEmpty_ > 0; --pendingEmpty_, ++used_)
        this->put({}, out);
    put();
    ++used_;
    if (used_ >= page_.lines)
        endPage(out);
    return Status::Written;
}

void BrailleWriter::pageBreak(std::string& out)
{
    begin(out);
    if (!page_.paged()) {
        out += '\f';
        return;
    }
    if (pageOpen_ && used_ > 1)
        endPage(out);
    pendingEmpty_ = 0;
}

void BrailleWriter::finish(std::string& out)
{
    begin(out);
    pendingEmpty_ = 0;
}

bool isUnicodeBraille(std::string_view line)
{
    // E2 A0..A3 80..BF: each character read as one 32-bit word with the
    // byte after it, masked (the last one byte by byte).
    if (line.size() % 3 != 0)
        return false;
    if (line.empty())
        return true;
    const char* bytes = line.data();
    const char* const last = bytes + line.size() - 3;
    std::uint32_t wrong = 0;
    for (; bytes < last; bytes += 3) {
        std::uint32_t word;
        std::memcpy(&word, bytes, 4);
        wrong |= (word & 0x00C0FCFFu) ^ 0x0080A0E2u;
    }
    const auto* end = reinterpret_cast<const unsigned char*>(last);
    wrong |= (end[0] ^ 0xE2u) | ((end[1] & 0xFCu) ^ 0xA0u) | ((end[2] & 0xC0u) ^ 0x80u);
    return wrong == 0;
}

bool unicodeLineCells(std::string_view line, std::vector<std::uint8_t>& cells, DotLayout layout)
{
    const std::uint8_t* const dots = kPatternDots.dots[layout == DotLayout::Kantenji ? 0 : 1];
    // U+2800 to U+28FF: E2 A0..A3 80..BF.
    cells.resize(line.size() / 3);
    if (line.size() % 3 != 0)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    unsigned wrong = 0;
    for (std::size_t i = 0; i < cells.size(); ++i, bytes += 3) {
        wrong |= (bytes[0] ^ 0xE2u) | ((bytes[1] & 0xFCu) ^ 0xA0u) | ((bytes[2] & 0xC0u) ^ 0x80u);
        cells[i] = dots[((bytes[1] & 3u) << 6) | (bytes[2] & 0x3Fu)];
    }
    return wrong == 0;
}

namespace {

// The dot bytes of a line of cell bytes (appendDocumentCells).
void cellBytesToCells(std::string_view line, std::vector<std::uint8_t>& cells)
{
    cells.resize(line.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        auto byte = static_cast<std::uint8_t>(line[i]);
        if (byte == static_cast<std::uint8_t>(kCellEscape) && i + 1 < line.size())
            byte = static_cast<std::uint8_t>(line[++i] ^ 0x80);
        cells[n++] = byte;
    }
    cells.resize(n);
}

} // namespace

bool DocumentFormatter::takeLine(std::string_view line, bool ended, std::string& out)
{
    while (!line.empty() && line.front() == '\f') {
        writer_.pageBreak(out);
        line.remove_prefix(1);
    }
    if (!ended && line.empty())
        return true;
    ++lines_;
    if (cellBytes_) {
        // Most lines hold no escaped byte: their bytes are their cells.
        std::span<const std::uint8_t> cells(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
        if (std::memchr(line.data(), kCellEscape, line.size())) {
            cellBytesToCells(line, cells_);
            cells = cells_;
        }
        status_ = writer_.line(cells, out);
        return status_ == BrailleWriter::Status::Written;
    }
    if (writer_.format() == BrailleFormat::Unicode && (!checkText_ || isUnicodeBraille(line))) {
        status_ = writer_.unicodeLine(line, out);
        return status_ == BrailleWriter::Status::Written;
    }
    if (!unicodeLineCells(line, cells_, writer_.layout())) {
        status_ = BrailleWriter::Status::TooWide;
        notBraille_ = true;
        return false;
    }
    status_ = writer_.line(cells_, out);
    return status_ == BrailleWriter::Status::Written;
}

bool DocumentFormatter::feed(std::string_view text, std::string& out)
{
    if (status_ != BrailleWriter::Status::Written)
        return false;
    std::size_t pos = 0;
    if (!carry_.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            carry_.append(text);
            return true;
        }
        carry_.append(text.substr(0, end));
        if (!takeLine(carry_, true, out))
            return false;
        carry_.clear();
        pos = end + 1;
    }
    while (pos < text.size()) {
        const void* found = std::memchr(text.data() + pos, '\n', text.size() - pos);
        if (!found) {
            carry_.assign(text.substr(pos));
            break;
        }
        const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        if (!takeLine(text.substr(pos, end - pos), true, out))
            return false;
        pos = end + 1;
    }
    return true;
}

bool DocumentFormatter::finish(std::string& out)
{
    if (status_ != BrailleWriter::Status::Written)
        return false;
    if (!carry_.empty() && !takeLine(carry_, false, out))
        return false;
    carry_.clear();
    writer_.finish(out);
    return true;
}

std::string DocumentFormatter::problem() const
{
    const std::string line = "Braille line " + std::to_string(lines_);
    if (notBraille_)
        return line + " holds a character that is no Braille cell";
    switch (status_) {
    case BrailleWriter::Status::EightDotCell:
        return line + " has cells of 8 dots" + (writer_.layout() == DotLayout::Kantenji ? " (Kantenji)" : "") +
               ", which a " +
               (writer_.format() == BrailleFormat::Brf ? std::string("BRF") : std::string("BES")) +
               " file cannot hold (6-dot cells only); nothing from that line on is written";
    case BrailleWriter::Status::TooWide:
        return line + " is wider than the page's " + std::to_string(writer_.page().columns) + " cells";
    case BrailleWriter::Status::Written: break;
    }
    return "";
}

namespace {

// Page breaks and lines into Unicode Braille text, as the document mode
// writes them.
class UnicodePages {
public:
    UnicodePages(std::string& out, DotLayout layout) : out_(out), writer_(BrailleFormat::Unicode, PageSize{}, layout) {}
    void line(std::span<const std::uint8_t> cells) { writer_.line(cells, out_); }
    void pageBreak() { writer_.pageBreak(out_); }

private:
    std::string& out_;
    BrailleWriter writer_;
};

std::string where(long line, std::size_t column)
{
    return "line " + std::to_string(line) + ", character " + std::to_string(column);
}

} // namespace

bool readBrf(std::string_view bytes, std::string& unicode, std::string& problem, DotLayout layout)
{
    unicode.clear();
    UnicodePages pages(unicode, layout);
    std::vector<std::uint8_t> cells;
    long line = 1;
    std::size_t column = 1;
    bool open = false; // cells or a line started since the last line end
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\r' || byte == '\n') {
            if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            pages.line(cells);
            cells.clear();
            open = false;
            ++line;
            column = 1;
            continue;
        }
        if (byte == '\f') {
            if (open)
                pages.line(cells);
            cells.clear();
            open = false;
            pages.pageBreak();
            ++column;
            continue;
        }
        const std::uint8_t dots = kBrfCells.dots[byte];
        if (dots == 0xFF) {
            if (byte >= 'a' && byte <= 'z')
                problem = "the BRF file has a lower-case letter (" + std::string(1, static_cast<char>(byte)) +
                          ") at " + where(line, column) + ": BRF holds only upper-case ASCII Braille";
            else
                problem = "the BRF file has a byte that is none of the 64 characters of ASCII Braille (" +
                          hexByte(byte) + ") at " + where(line, column);
            return false;
        }
        cells.push_back(dots);
        open = true;
        ++column;
    }
    if (open)
        pages.line(cells);
    return true;
}

bool readBes(std::string_view bytes, PageSize page, std::string& unicode, std::string& problem, DotLayout layout)
{
    unicode.clear();
    if (!page.paged())
        page = kTwoSidedPage;
    if (bytes.size() < kBesHeaderBytes) {
        problem = "the BES file is shorter than its header (" + std::to_string(bytes.size()) + " of " +
                  std::to_string(kBesHeaderBytes) + " bytes): it is cut off, or no BES file";
        return false;
    }
    UnicodePages pages(unicode, layout);
    // The lines of the page being read; the empty lines that end it fill it.
    std::vector<std::vector<std::uint8_t>> lines;
    std::vector<std::uint8_t> cells;
    bool open = false;
    bool firstPage = true;
    const auto endPage = [&] {
        std::size_t used = lines.size();
        while (used > 0 && lines[used - 1].empty())
            --used;
        if (!firstPage)
            pages.pageBreak();
        firstPage = false;
        for (std::size_t i = 0; i < used; ++i)
            pages.line(lines[i]);
        lines.clear();
    };
    long line = 1;
    for (std::size_t i = kBesHeaderBytes; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == kBesLineEnd) {
            lines.push_back(cells);
            cells.clear();
            open = false;
            ++line;
            if (lines.size() == static_cast<std::size_t>(page.lines))
                endPage();
        } else if (byte >= kBesFirstCell && byte < kBesFirstCell + 64) {
            cells.push_back(dotsOfSixDotPattern(static_cast<std::uint8_t>(byte - kBesFirstCell)));
            open = true;
        } else if (byte != kBesIgnored) {
            problem = "the BES file has a byte that is no cell and no line end (" + hexByte(byte) + ") at byte " +
                      std::to_string(i) + ", line " + std::to_string(line) + ": it is damaged";
            return false;
        }
    }
    if (open) {
        problem = "the BES file ends inside line " + std::to_string(line) + ": it is cut off";
        return false;
    }
    if (!lines.empty())
        endPage();
    return true;
}

std::span<const Cell> indentParagraph(std::span<const Cell> cells, int width, std::vector<Cell>& scratch)
{
    constexpr std::size_t kIndent = 2;
    if (width < kParagraphIndentWidth)
        return cells;
    std::size_t blanks = 0;
    while (blanks < kIndent && blanks < cells.size() && cells[blanks].dots == 0)
        ++blanks;
    if (blanks == kIndent)
        return cells;
    // A typed blank: one that may begin a line and that the breaker keeps.
    constexpr Cell kIndentCell{0, kFree, {'*', 'B'}};
    scratch.assign(kIndent - blanks, kIndentCell);
    scratch.insert(scratch.end(), cells.begin(), cells.end());
    return scratch;
}

namespace {

// The dot bytes that cell bytes escape: line feed, form feed, the escape.
struct EscapedBytes {
    bool escaped[256];
    constexpr EscapedBytes() : escaped()
    {
        escaped[static_cast<unsigned char>('\n')] = true;
        escaped[static_cast<unsigned char>('\f')] = true;
        escaped[static_cast<unsigned char>(kCellEscape)] = true;
    }
};
constexpr EscapedBytes kEscapedBytes;

// The drawn lines of one Braille line of the document mode, each given to
// put, a page break between them where a page end was.
template <class Put>
void splitDocumentLine(std::span<const Cell> line, std::string& out, const Put& put)
{
    // The drawn cells end at a line end; page ends split them. Both are
    // control cells, with the upper row's two dots.
    std::span<const Cell> rest = line;
    bool brokeAPage = false;
    for (;;) {
        std::size_t end = 0;
        while (end < rest.size() && (rest[end].dots & 0x88) != 0x88)
            ++end;
        while (end < rest.size() && rest[end].dots != kPageEndDots && rest[end].dots != kLineEndDots)
            for (++end; end < rest.size() && (rest[end].dots & 0x88) != 0x88;)
                ++end;
        if (end < rest.size() && rest[end].dots == kLineEndDots)
            rest = rest.first(end);
        std::size_t drawn = end;
        while (drawn > 0 && rest[drawn - 1].dots == 0)
            --drawn;
        const bool last = end == rest.size();
        // A page end alone leaves no empty line behind it, or in front.
        if (drawn > 0 || (last && !brokeAPage))
            put(rest.first(drawn));
        if (last)
            return;
        out += '\f';
        brokeAPage = true;
        rest = rest.subspan(end + 1);
    }
}

} // namespace

void appendDocumentLine(std::span<const Cell> line, std::string& out, DotLayout layout)
{
    splitDocumentLine(line, out, [&](std::span<const Cell> drawn) { appendUnicodeLine(drawn, out, layout); });
}

void appendDocumentCells(std::span<const Cell> line, std::string& out)
{
    // As appendDocumentLine, in one pass that writes each byte as it reads
    // its cell. A cell takes at most two bytes, and so does a page end (a
    // line feed and a form feed), the last line feed the spare byte.
    const std::size_t at = out.size();
    out.resize(at + 2 * line.size() + 1);
    char* to = out.data() + at;
    char* lineStart = to;
    bool brokeAPage = false;
    const auto endLine = [&] {
        // Blanks at the end are left out; an escaped byte is never a zero.
        while (to > lineStart && to[-1] == 0)
            --to;
    };
    for (const Cell& cell : line) {
        const std::uint8_t dots = cell.dots;
        if ((dots & 0x88) == 0x88) {
            if (dots == kLineEndDots)
                break;
            if (dots == kPageEndDots) {
                // A page end alone leaves no empty line behind it.
                endLine();
                if (to > lineStart)
                    *to++ = '\n';
                *to++ = '\f';
                lineStart = to;
                brokeAPage = true;
                continue;
            }
        }
        if (kEscapedBytes.escaped[dots]) {
            *to++ = kCellEscape;
            *to++ = static_cast<char>(dots ^ 0x80);
        } else {
            *to++ = static_cast<char>(dots);
        }
    }
    endLine();
    // ... nor one in front of the line after it.
    if (to > lineStart || !brokeAPage)
        *to++ = '\n';
    out.resize(static_cast<std::size_t>(to - out.data()));
}

} // namespace sorelume
