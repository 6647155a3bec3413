// SPDX-License-Identifier: LGPL-2.1-or-later
// The document mode: how long lines are split, what is written, and that
// every character of a document reaches the Braille.
#include "cli/Document.h"
#include "engine/Sjis.h"
#include "engine/Translator.h"
#include "format/BrailleFile.h"
#include "layout/Layout.h"
#include "text/Codec.h"
#include "text/DocumentText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sorelume {
namespace {

std::string repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// ---------------------------------------------------------------------------
// Accounting: a check of each document line that the document mode converts.
//
// A character of a line can be lost in four places, and each is checked:
// 1. the translation stops before the end of the line: it must be complete;
// 2. the line breaker leaves cells out: every cell of the translation must
//    be found, in order, in the Braille lines; only blank cells may be
//    missing (dropped at a line start, or turned into the line-start mark),
//    and only line-start and repeated numeric indicator marks may be added;
// 3. the drawing leaves cells out: the Unicode Braille written must be the
//    cells of the lines, one character a cell, up to the line end, and
//    nothing but Braille, line feeds and a form feed for each page end;
//    blanks may only be left out at the end of a line, and no line is wider
//    than the width;
// 4. the translation skips a character: every non-blank character of the
//    line must be the code of a cell, in order. The converters write the
//    character they render as the code of its (first) cell, so a character
//    that produced no cell has no cell with its code. A few characters are
//    legitimately read as part of the one before them (a half-width voiced
//    mark) or rendered under another code (a kanji numeral after a digit);
//    these are counted as unmatched and reported, and must stay rare.
// ---------------------------------------------------------------------------
struct Audit {
    Codec codec;
    long lines = 0;
    long characters = 0;
    long unmatched = 0;
    std::vector<std::string> failures;
    std::vector<std::string> unmatchedSamples;
    std::map<std::string, long> unmatchedCharacters;
    int width = 0; // of the document's lines

    static bool isBlank(const Cell& c) { return c.dots == 0 && c.code[1] != 'B'; }
    static bool isMark(const Cell& c) { return c.code[0] == '*' && (c.code[1] == 'h' || c.code[1] == 'n'); }

    void check(const DocumentLine& r)
    {
        ++lines;
        const std::span<const Cell> t = r.translation.cells;
        const std::string line(r.sjis);
        const std::string shown = codec.toUtf8(line);
        if (!r.translation.complete)
            failures.push_back("translation stopped early: " + shown);

        // 2. The Braille lines as one sequence.
        std::vector<Cell> stored;
        for (int l = 0; l < r.lines.size(); ++l)
            for (const Cell& c : r.lines.line(l))
                stored.push_back(c);
        // The paragraph's indentation comes first.
        std::size_t p = 0;
        while (p < stored.size() && stored[p].codeIs('*', 'B'))
            ++p;
        for (std::size_t i = 0; i < t.size(); ++i) {
            for (;;) {
                if (p < stored.size() && stored[p] == t[i]) {
                    ++p;
                    break;
                }
                // The blank just before a marked group becomes the
                // line-start mark; other blanks may be dropped.
                if (t[i].dots == 0 && i + 1 < t.size() && t[i + 1].dots != 0 && p < stored.size() &&
                    stored[p].codeIs('*', 'h')) {
                    ++p;
                    break;
                }
                if (isBlank(t[i]))
                    break;
                if (p < stored.size() && isMark(stored[p])) {
                    ++p;
                    continue;
                }
                failures.push_back("cell " + std::to_string(i) + " not in the lines: " + shown);
                return;
            }
        }

        // 3. What is drawn: each line's cells up to its line end, page ends
        // as form feeds; the cells with dots compared in order.
        std::string expected;
        long pageEnds = 0;
        for (int l = 0; l < r.lines.size(); ++l) {
            const std::span<const Cell> cells = r.lines.line(l);
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (cells[i].dots == kLineEndDots) {
                    if (!cells[i].isLineEnd() || i + 1 != cells.size())
                        failures.push_back("a cell after a line end is not drawn: " + shown);
                    break;
                }
                if (cells[i].dots == kPageEndDots)
                    ++pageEnds;
                else if (cells[i].dots != 0)
                    appendUnicodeCell(cells[i].dots, expected);
            }
        }
        std::string inked;
        const std::string blank = "\xE2\xA0\x80";
        for (std::size_t b = 0; b < r.written.size();) {
            if (r.written[b] == '\n' || r.written[b] == '\f') {
                ++b;
                continue;
            }
            if (r.written.compare(b, 3, blank) != 0)
                inked.append(r.written, b, 3);
            b += 3;
        }
        if (inked != expected)
            failures.push_back("drawn Braille differs from the lines: " + shown);
        if (std::count(r.written.begin(), r.written.end(), '\f') != pageEnds)
            failures.push_back("a page end is not a form feed: " + shown);
        std::size_t start = 0;
        for (std::size_t end; (end = r.written.find('\n', start)) != std::string_view::npos; start = end + 1) {
            std::string_view text = r.written.substr(start, end - start);
            while (!text.empty() && text.front() == '\f')
                text.remove_prefix(1);
            if (width > 0 && text.size() > 3 * static_cast<std::size_t>(width))
                failures.push_back("a line wider than " + std::to_string(width) + " cells: " + shown);
            if (text.size() >= 3 && text.substr(text.size() - 3) == blank)
                failures.push_back("a line ends with a blank: " + shown);
        }
        for (std::size_t b = 0; b < r.written.size();) {
            if (r.written[b] == '\n' || r.written[b] == '\f') {
                ++b;
                continue;
            }
            // U+2800..U+28FF: E2 A0..A3 xx
            if (b + 2 >= r.written.size() || static_cast<std::uint8_t>(r.written[b]) != 0xE2 ||
                (static_cast<std::uint8_t>(r.written[b + 1]) & 0xFC) != 0xA0) {
                failures.push_back("not Braille in the output: " + shown);
                break;
            }
            b += 3;
        }

        // 4. Characters against cell codes, counted per code.
        std::map<std::string, long> codes;
        for (const Cell& c : t)
            ++codes[std::string(c.code, 2)];
        for (std::size_t b = 0; b < line.size();) {
            const auto b0 = static_cast<std::uint8_t>(line[b]);
            const std::size_t length = isLeadByte(b0) && b + 1 < line.size() ? 2 : 1;
            const std::string character = line.substr(b, length);
            b += length;
            if (character == " " || character == "\t" || character == "\x81\x40")
                continue;
            ++characters;
            long& cells = codes[length == 2 ? character : character + '\0'];
            if (cells > 0) {
                --cells;
            } else {
                ++unmatched;
                ++unmatchedCharacters[character];
                if (unmatchedSamples.size() < 20)
                    unmatchedSamples.push_back(codec.toUtf8(character) + " in " + shown);
            }
        }
    }
};

// ---------------------------------------------------------------------------

std::unique_ptr<Tables> loadedTables()
{
    std::unique_ptr<Tables> tables = Tables::load(SORELUME_DATA_DIR);
    EXPECT_TRUE(tables->loaded());
    return tables;
}

class DocumentTest : public ::testing::Test {
protected:
    explicit DocumentTest(int width = kWindowCellsPerLine)
        : tables(loadedTables()), system(openSystem(BrailleSystem::Kantenji, *tables).data),
          translator(system->newConverter())
    {
        converter = makeConverter(width);
    }

    std::unique_ptr<DocumentConverter> makeConverter(int width)
    {
        auto c = std::make_unique<DocumentConverter>(*translator, width);
        audit.width = width;
        c->onReport = [this](long line, const Report& r) {
            if (r.kind == Report::Kind::NoBraille)
                errors.emplace_back(line, r.text);
            else
                reports.emplace_back(line, r.code);
        };
        c->onLine = [this](const DocumentLine& r) {
            audit.check(r);
            translations.push_back(static_cast<int>(r.translation.cells.size()));
        };
        return c;
    }

    // The document's Braille, lines given in UTF-8.
    std::string convert(const std::vector<std::string>& lines)
    {
        std::string out;
        long number = 0;
        for (const std::string& line : lines)
            converter->convertLine(line, ++number, out);
        return out;
    }

    void expectAllAccounted()
    {
        EXPECT_TRUE(audit.failures.empty()) << audit.failures.front();
        EXPECT_EQ(audit.unmatched, 0) << audit.unmatchedSamples.front();
    }

    Codec codec;
    std::unique_ptr<Tables> tables;
    std::unique_ptr<SystemData> system;
    std::unique_ptr<TextConverter> translator;
    std::unique_ptr<DocumentConverter> converter;
    std::vector<std::pair<long, char32_t>> reports;
    std::vector<std::pair<long, std::string>> errors;
    std::vector<int> translations; // cells of each line's translation
    Audit audit;
};

// The window's unicode view of one conversion, for comparison.
std::string unicodeView(const std::string& utf8)
{
    Codec codec;
    const std::unique_ptr<Tables> tables = loadedTables();
    Translator translator(*tables);
    Conversion conversion;
    convert(translator, codec.toSjis(utf8), conversion);
    std::string out;
    for (int line = 0; line < conversion.lines.size(); ++line)
        appendUnicodeLine(conversion.lines.line(line), out);
    return out;
}

// A paragraph as the document mode writes it: the window's lines of the
// text behind two blanks, without the blanks at their ends.
std::string paragraphView(const std::string& utf8)
{
    std::string out;
    std::string view = unicodeView("\u3000\u3000" + utf8);
    const std::string blank = "\u2800";
    std::size_t start = 0;
    for (std::size_t end; (end = view.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = view.substr(start, end - start);
        while (line.size() >= 3 && line.compare(line.size() - 3, 3, blank) == 0)
            line.resize(line.size() - 3);
        out += line + "\n";
    }
    return out;
}

TEST_F(DocumentTest, ALineIsWrittenAsTheWindowConvertsItAsAParagraph)
{
    const std::string line = "点字の表示は、漢字とかなで「ＯＫ」です。２０２４年";
    EXPECT_EQ(convert({line}), paragraphView(line));
    expectAllAccounted();
}

TEST_F(DocumentTest, AsciiIsReadAsTextNotAsTypedCells)
{
    // Half-width digits and the letters a..f would be cells typed in
    // hexadecimal in the input box; in a document they are text.
    EXPECT_EQ(convert({"ls -la 2024 @a *B \\1"}), paragraphView("ｌｓ　－ｌａ　２０２４　＠ａ　＊Ｂ　￥１"));
    expectAllAccounted();
}

TEST_F(DocumentTest, AnEmptyLineIsAnEmptyBrailleLineAndAParagraphIsIndented)
{
    const std::string out = convert({"あ", "", "い", "　　　う", "\u3000え"});
    EXPECT_EQ(out, paragraphView("あ") + "\n" + paragraphView("い") + unicodeView("　　　う") + paragraphView("え"));
    // Lines too narrow for an indentation get none.
    converter = makeConverter(kParagraphIndentWidth - 1);
    EXPECT_EQ(convert({"あ", "", "い"}), unicodeView("あ") + "\n" + unicodeView("い"));
}

// No Braille line is wider than the width: a blank that would be its
// extra cell is left out, and not carried into the next line.
TEST_F(DocumentTest, NoLineIsWiderThanTheWidthAndNoneEndsWithABlank)
{
    for (int width : {20, 32}) {
        converter = makeConverter(width);
        for (int n = width - 4; n <= width + 2; ++n) {
            const std::string out = convert({repeat("あ", n) + "！ ", "い", repeat("あ", n) + "　　　い"});
            EXPECT_EQ(out.find("\u2800\n"), std::string::npos) << width << " " << n;
        }
    }
    expectAllAccounted(); // the audit checks every line's width
}

TEST_F(DocumentTest, APageEndIsAPageBreakNotACell)
{
    struct Case {
        std::vector<std::string> lines;
        std::string out;
    } cases[] = {
        {{"あ\fい"}, paragraphView("あ") + "\f" + unicodeView("い")},
        {{"あ\u333bい"}, paragraphView("あ") + "\f" + unicodeView("い")},
        {{"あ\u333b", "い"}, paragraphView("あ") + "\f" + paragraphView("い")},
        {{"\f", "い"}, "\f" + paragraphView("い")},
    };
    for (const Case& c : cases) {
        translator = system->newConverter();
        converter = makeConverter(kWindowCellsPerLine);
        EXPECT_EQ(convert(c.lines), c.out) << c.lines[0];
    }
    EXPECT_TRUE(audit.failures.empty()) << audit.failures.front();
}

TEST_F(DocumentTest, CarriageReturnAndZeroByteInsideALineAreBlanks)
{
    EXPECT_EQ(convert({std::string("あ\rい", 7)}), paragraphView("あ　い"));
    converter = makeConverter(kWindowCellsPerLine);
    EXPECT_EQ(convert({std::string("あ\0い", 7)}), paragraphView("あ　い"));
}

TEST_F(DocumentTest, ALineEndingInAPageEndKeepsItsLastLine)
{
    // The page end uses up the line end; the window would drop the line.
    const std::string out = convert({"あいう㌻"});
    EXPECT_EQ(out.substr(0, 15), paragraphView("あいう").substr(0, 15));
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    EXPECT_TRUE(audit.failures.empty());
}

TEST_F(DocumentTest, UnconvertibleCharactersAreReportedOnceWithTheirLine)
{
    const std::string out = convert({"あ", "い😀う🎉", "え"});
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], std::make_pair(2L, char32_t{0x1F600}));
    EXPECT_EQ(reports[1], std::make_pair(2L, char32_t{0x1F389}));
    EXPECT_NE(out.find(unicodeView("い〓う〓")), std::string::npos);
}

TEST_F(DocumentTest, ConversionErrorsCarryTheirLineNumber)
{
    // 髙, 﨑 and ⅲ lie beyond the user-defined area of code page 932.
    convert({"あ", "髙い", "う﨑ⅲ"});
    EXPECT_EQ(errors, (std::vector<std::pair<long, std::string>>{{2, "FBFC"}, {3, "FAB1"}, {3, "FA42"}}));
    EXPECT_TRUE(reports.empty());
}

struct LongLine {
    const char* name;
    std::string text;
};

class LongLineTest : public DocumentTest, public ::testing::WithParamInterface<std::tuple<LongLine, int>> {
protected:
    LongLineTest() : DocumentTest(std::get<1>(GetParam())) {}
};

TEST_P(LongLineTest, IsOneTranslationAndLosesNoCharacter)
{
    convert({std::get<0>(GetParam()).text});
    ASSERT_EQ(translations.size(), 1u);
    EXPECT_GT(translations[0], Translator::kInputBoxCells);
    expectAllAccounted();
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, LongLineTest,
    ::testing::Combine(
        ::testing::Values(
            // More cells than one conversion of the window holds: kanji of
            // three cells each.
            LongLine{"Kanji", repeat("鬱蒼躊躇", 60)},
            LongLine{"Sentences", repeat("漢字とかなの文章は、読点で区切られる。", 20)},
            LongLine{"Words", repeat("ことば ", 100)},
            LongLine{"Digits", repeat("１２３４５６７８９０", 30)},
            LongLine{"Mixed", repeat("Linux カーネル 5.10 の「設定」（config）を読み込む；", 10)}),
        ::testing::Values(1, 2, 3, 20, 32, 40, 1000)),
    [](const auto& param) {
        return std::string(std::get<0>(param.param).name) + "_width" + std::to_string(std::get<1>(param.param));
    });

TEST_F(DocumentTest, TheStateCarriesOverFromLineToLine)
{
    // The passage switch written as text does nothing in a document, but the
    // state that carries over does: a translator used for two lines gives
    // the same as one translator per line for plain text.
    const std::string two = convert({"カナ", "かな"});
    EXPECT_EQ(two, paragraphView("カナ") + paragraphView("かな"));
}

TEST(DocumentText, AsciiBecomesTheFullWidthFormsOfTheEngine)
{
    Codec codec;
    DocumentText text(codec);
    std::string prepared;
    std::vector<int> starts;
    text.prepare(codec.toSjis("a1\\~\"' ｶ"), prepared, &starts);
    EXPECT_EQ(prepared, codec.toSjis("ａ１￥￣”’ ｶ"));
    EXPECT_EQ(starts, (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 13, 14}));
}

TEST(DocumentText, TheTableGivesWhatTheCodecGivesForEveryCharacter)
{
    Codec codec;
    DocumentText text(codec);
    std::string fromTable;
    std::string fromCodec;
    std::vector<int> tableStarts;
    std::vector<int> codecStarts;
    std::vector<char32_t> unconvertible;
    long byTable = 0;
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        std::string character;
        if (c < 0x80) {
            character += static_cast<char>(c);
        } else if (c < 0x800) {
            character += static_cast<char>(0xC0 | (c >> 6));
            character += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            character += static_cast<char>(0xE0 | (c >> 12));
            character += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            character += static_cast<char>(0x80 | (c & 0x3F));
        }
        // The character inside a line and at its end, where fewer bytes
        // are left than a character may take.
        const std::string utf8 = character + "\xE3\x81\x82" + character; // あ between
        if (!text.prepareUtf8(utf8, fromTable, &tableStarts))
            continue;
        ++byTable;
        unconvertible.clear();
        text.prepare(codec.toSjis(utf8, &unconvertible), fromCodec, &codecStarts);
        ASSERT_TRUE(unconvertible.empty()) << std::hex << static_cast<unsigned>(c);
        ASSERT_EQ(fromTable, fromCodec) << std::hex << static_cast<unsigned>(c);
        ASSERT_EQ(tableStarts, codecStarts) << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_GT(byTable, 7000);
    // Not code page 932, or not UTF-8: left to the codec.
    EXPECT_FALSE(text.prepareUtf8("\xF0\x9F\x98\x80", fromTable, &tableStarts)); // U+1F600
    EXPECT_FALSE(text.prepareUtf8("\xE3\x81", fromTable, &tableStarts));
    EXPECT_FALSE(text.prepareUtf8("\xC0\xAF", fromTable, &tableStarts));
    // Also inside a line, with or without the starts: surrogates, overlong
    // and cut three-byte forms, stray continuation bytes.
    for (const char* line : {"\xE3\x81\x82\xED\xA0\x80", "\xED\xBF\xBF\xE3\x81\x82", "a\xE0\x81\x81", "a\xE0\x9F\xBF",
                             "\xE3\x81\x82\xE3\x81", "\xE3\x81\x82\xE3", "\x80\xE3\x81\x82", "\xE3\x81\xC2\x80"}) {
        EXPECT_FALSE(text.prepareUtf8(line, fromTable, &tableStarts)) << line;
        EXPECT_FALSE(text.prepareUtf8(line, fromTable)) << line;
    }
}

TEST(DocumentText, EveryCharacterTheCodecConvertsIsInTheTable)
{
    Codec codec;
    DocumentText text(codec);
    std::string utf8;
    std::string sjis;
    std::string back;
    std::string prepared;
    std::vector<char32_t> unconvertible;
    const auto isCode = [](std::string_view s) {
        const auto b0 = static_cast<std::uint8_t>(s[0]);
        if (s.size() == 1)
            return b0 >= 0x01 && b0 <= 0xDF && !isLeadByte(b0);
        const auto b1 = static_cast<std::uint8_t>(s[1]);
        return s.size() == 2 && b0 >= 0x81 && b0 <= 0xFC && isLeadByte(b0) && b1 >= 0x40 && b1 <= 0xFC && b1 != 0x7F;
    };
    long both = 0;
    long oneWay = 0;
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        utf8.clear();
        appendUtf8(c, utf8);
        unconvertible.clear();
        codec.toSjis(utf8, sjis, &unconvertible);
        if (!unconvertible.empty() || sjis.empty() || !isCode(sjis))
            continue;
        codec.toUtf8(sjis, back);
        if (back == utf8)
            ++both;
        else
            ++oneWay; // ¢ comes back as ￠, 〜 as ～
        EXPECT_TRUE(text.prepareUtf8(utf8, prepared)) << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_GT(both, 7000);
    EXPECT_GT(oneWay, 0);
}

// The real text: every line of the Japanese manual pages.
TEST(DocumentCorpus, EveryCharacterOfTheManualPagesIsAccountedFor)
{
    const char* path = std::getenv("SORELUME_CORPUS");
    std::ifstream corpus(path ? path : "");
    std::string line;
    if (!corpus || corpus.peek() == std::ifstream::traits_type::eof())
        GTEST_SKIP() << "no corpus (package manpages-ja)";
    Codec codec;
    const std::unique_ptr<Tables> tables = loadedTables();
    const std::unique_ptr<SystemData> system = openSystem(BrailleSystem::Kantenji, *tables).data;
    const std::unique_ptr<TextConverter> converter8 = system->newConverter();
    Translator translator(*tables);
    DocumentConverter converter(*converter8, 32);
    Audit audit;
    audit.width = 32;
    long reports = 0;
    converter.onReport = [&](long, const Report& r) { reports += r.kind == Report::Kind::NoBraille ? 0 : 1; };
    converter.onLine = [&](const DocumentLine& r) { audit.check(r); };
    std::string out;
    long number = 0;
    while (std::getline(corpus, line)) {
        converter.convertLine(line, ++number, out);
        out.clear();
    }
    EXPECT_GT(number, 1000);
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(audit.failures.empty()) << audit.failures.size() << " failures, first: " << audit.failures.front();
    // A character without a cell of its own must be one that the tables give
    // none between two kana in a single conversion either (a symbol without
    // a symbol word becomes a blank cell or nothing).
    for (const auto& [character, count] : audit.unmatchedCharacters) {
        const std::string text = codec.toSjis("あ") + character + codec.toSjis("い");
        bool ownCell = false;
        for (const Cell& c : translator.translate(text).cells)
            ownCell = ownCell || std::string(c.code, character.size()) == character;
        EXPECT_FALSE(ownCell) << codec.toUtf8(character) << " lost " << count << " times";
    }
    std::vector<std::pair<long, std::string>> common;
    for (const auto& [character, count] : audit.unmatchedCharacters)
        common.emplace_back(count, codec.toUtf8(character));
    std::sort(common.rbegin(), common.rend());
    for (std::size_t i = 0; i < common.size() && i < 30; ++i)
        std::printf("unmatched %s: %ld\n", common[i].second.c_str(), common[i].first);
    std::printf("corpus: %ld lines, %ld translations, %ld non-blank characters, %ld unmatched\n", number,
                audit.lines, audit.characters, audit.unmatched);
}

// The real text on pages, in every format and back: the same cells. BRF
// and BES hold 6-dot cells, so they take the lines without Kantenji.
TEST(DocumentCorpus, PagesAndBrailleFilesReadBackAsTheSameCells)
{
    const char* path = std::getenv("SORELUME_CORPUS");
    std::ifstream corpus(path ? path : "");
    if (!corpus || corpus.peek() == std::ifstream::traits_type::eof())
        GTEST_SKIP() << "no corpus (package manpages-ja)";
    const std::unique_ptr<Tables> tables = loadedTables();
    const std::unique_ptr<SystemData> system = openSystem(BrailleSystem::Kantenji, *tables).data;
    const std::unique_ptr<TextConverter> kantenji = system->newConverter();
    DocumentConverter converter(*kantenji, 32);
    std::string braille;
    long number = 0;
    for (std::string line; std::getline(corpus, line);)
        converter.convertLine(line, ++number, braille);
    std::string sixDot;
    std::vector<std::uint8_t> cells;
    long kept = 0;
    std::size_t start = 0;
    for (std::size_t end; (end = braille.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string_view line = std::string_view(braille).substr(start, end - start);
        while (!line.empty() && line.front() == '\f') {
            sixDot += '\f';
            line.remove_prefix(1);
        }
        ASSERT_TRUE(unicodeLineCells(line, cells));
        if (std::all_of(cells.begin(), cells.end(), isSixDotCell)) {
            sixDot.append(line);
            sixDot += '\n';
            ++kept;
        }
    }
    EXPECT_GT(kept, 10000);
    const auto write = [](const std::string& text, BrailleFormat format, PageSize page) {
        DocumentFormatter formatter(format, page);
        std::string out;
        EXPECT_TRUE(formatter.feed(text, out) && formatter.finish(out)) << formatter.problem();
        return out;
    };
    for (const PageSize page : {kOneSidedPage, kTwoSidedPage}) {
        // Kantenji and all on Unicode pages; the lines of 6-dot cells in
        // every format.
        const std::string unicodePages = write(braille, BrailleFormat::Unicode, page);
        EXPECT_GT(std::count(unicodePages.begin(), unicodePages.end(), '\f'), 1000);
        const std::string expected = write(sixDot, BrailleFormat::Unicode, page);
        std::string read, problem;
        ASSERT_TRUE(readBrf(write(sixDot, BrailleFormat::Brf, page), read, problem)) << problem;
        EXPECT_TRUE(read == expected) << "BRF " << page.lines;
        ASSERT_TRUE(readBes(write(sixDot, BrailleFormat::Bes, page), page, read, problem)) << problem;
        EXPECT_TRUE(read == expected) << "BES " << page.lines;
    }
    std::string read, problem;
    ASSERT_TRUE(readBrf(write(sixDot, BrailleFormat::Brf, PageSize{}), read, problem)) << problem;
    EXPECT_TRUE(read == sixDot);
}

} // namespace
} // namespace sorelume
