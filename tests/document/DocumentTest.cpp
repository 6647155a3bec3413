// The document mode: how long lines are split, what is written, and that
// every character of a document reaches the Braille.
#include "cli/Document.h"
#include "cli/Output.h"
#include "engine/Engine.h"
#include "engine/Messages.h"
#include "layout/Layout.h"
#include "text/Codec.h"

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

class RecordingMessages final : public MessageBox {
public:
    void show(const char* text, const char*) override { shown.emplace_back(text); }
    std::vector<std::string> shown;
};

std::string repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// ---------------------------------------------------------------------------
// Accounting: a check of each conversion that the document mode makes.
//
// A character of a piece can be lost in three places, and each is checked:
// 1. the translation stops at the cell limit before the end of the piece:
//    the stream must end with the line-end cell or stay within the limit;
// 2. the line breaker leaves cells out: every cell of the translation must
//    be found, in order, in the stored lines; only blank cells may be
//    missing (dropped at a line start, or turned into the line-start mark),
//    and only line-start and repeated numeric indicator marks may be added;
// 3. the translation skips a character: every non-blank character of the
//    piece must be the code of a cell, in order. The converters write the
//    character they render as the code of its (first) cell, so a character
//    that produced no cell has no cell with its code. A few characters are
//    legitimately read as part of the one before them (a half-width voiced
//    mark) or rendered under another code (a kanji numeral after a digit);
//    these are counted as unmatched and reported, and must stay rare.
// ---------------------------------------------------------------------------
struct Audit {
    Codec codec;
    long pieces = 0;
    long characters = 0;
    long unmatched = 0;
    std::vector<std::string> failures;
    std::vector<std::string> unmatchedSamples;
    std::map<std::string, long> unmatchedCharacters;

    static bool isLineEnd(const char* code) { return code[0] == '\x98' && code[1] == '\x9E'; }
    static bool isBlank(std::uint8_t dot, const char* code) { return dot == 0 && code[1] != 'B'; }
    static bool isMark(const char* code) { return code[0] == '*' && (code[1] == 'h' || code[1] == 'n'); }

    void check(const PieceResult& r)
    {
        ++pieces;
        const CellStream& t = r.translated;
        const std::string piece(r.sjis);
        const std::string shown = codec.toUtf8(piece);
        if (t.count > CellStream::kStopAfter && !isLineEnd(t.codeAt(t.count - 1)))
            failures.push_back("translation stopped early: " + shown);

        // 2. The stored lines as one sequence.
        struct Cell {
            char code[2];
            std::uint8_t dot;
        };
        std::vector<Cell> stored;
        for (int l = 0; l < r.engine.lines.stored; ++l) {
            const StoredLine& line = r.engine.lines.lines[l];
            for (int i = 0; i < line.count; ++i)
                stored.push_back({{line.codes[2 * i], line.codes[2 * i + 1]}, line.dots[i]});
        }
        std::size_t p = 0;
        for (int i = 0; i < t.count; ++i) {
            const char* code = t.codeAt(i);
            for (;;) {
                if (p < stored.size() && stored[p].code[0] == code[0] && stored[p].code[1] == code[1] &&
                    stored[p].dot == t.dots[i]) {
                    ++p;
                    break;
                }
                if (isBlank(t.dots[i], code)) {
                    if (p < stored.size() && stored[p].code[0] == '*' && stored[p].code[1] == 'h')
                        ++p;
                    break;
                }
                if (p < stored.size() && isMark(stored[p].code)) {
                    ++p;
                    continue;
                }
                failures.push_back("cell " + std::to_string(i) + " not in the lines: " + shown);
                return;
            }
        }

        // 3. Characters against cell codes, counted per code.
        std::map<std::string, long> codes;
        for (int i = 0; i < t.count; ++i)
            ++codes[std::string(t.codeAt(i), 2)];
        for (std::size_t b = 0; b < piece.size();) {
            const auto b0 = static_cast<std::uint8_t>(piece[b]);
            const std::size_t length = isLeadByte(b0) && b + 1 < piece.size() ? 2 : 1;
            const std::string character = piece.substr(b, length);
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

class DocumentTest : public ::testing::Test {
protected:
    DocumentTest() : held(recorded), engine(std::make_unique<Engine>(held))
    {
        EXPECT_EQ(loadDictionaries(engine->dictionary, SORELUME_DATA_DIR, held), LoadResult::Loaded);
        converter = std::make_unique<DocumentConverter>(*engine, codec, &held);
        converter->onUnconvertible = [this](long line, char32_t c) { reports.emplace_back(line, c); };
        converter->onPiece = [this](const PieceResult& r) {
            audit.check(r);
            pieces.emplace_back(r.sjis);
        };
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
    RecordingMessages recorded;
    HeldMessages held;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<DocumentConverter> converter;
    std::vector<std::pair<long, char32_t>> reports;
    std::vector<std::string> pieces;
    Audit audit;
};

// The window's unicode view of one conversion, for comparison.
std::string unicodeView(const std::string& utf8)
{
    Codec codec;
    RecordingMessages messages;
    auto engine = std::make_unique<Engine>(messages);
    EXPECT_EQ(loadDictionaries(engine->dictionary, SORELUME_DATA_DIR, messages), LoadResult::Loaded);
    auto views = std::make_unique<Views>();
    const std::string sjis = codec.toSjis(utf8);
    convert(*engine, sjis.data(), sjis.size(), *views);
    std::string out;
    for (int line = 0; line < engine->lines.stored; ++line)
        appendUnicodeLine(*engine, line, out);
    return out;
}

TEST_F(DocumentTest, ALineThatFitsIsWrittenAsTheWindowConvertsIt)
{
    const std::string line = "点字の表示は、漢字とかなで「ＯＫ」です。２０２４年";
    EXPECT_EQ(convert({line}), unicodeView(line));
    expectAllAccounted();
}

TEST_F(DocumentTest, AsciiIsReadAsTextNotAsTypedCells)
{
    // Half-width digits and the letters a..f would be cells typed in
    // hexadecimal in the input box; in a document they are text.
    EXPECT_EQ(convert({"ls -la 2024 @a *B \\1"}), unicodeView("ｌｓ　－ｌａ　２０２４　＠ａ　＊Ｂ　￥１"));
    expectAllAccounted();
}

TEST_F(DocumentTest, AnEmptyLineSeparatesTheBrailleOfTwoLines)
{
    const std::string out = convert({"あ", "", "い"});
    EXPECT_EQ(out, unicodeView("あ") + "\n\n" + unicodeView("い"));
}

TEST_F(DocumentTest, CarriageReturnAndZeroByteInsideALineAreBlanks)
{
    EXPECT_EQ(convert({std::string("あ\rい", 7)}), unicodeView("あ　い"));
    converter = std::make_unique<DocumentConverter>(*engine, codec, &held);
    EXPECT_EQ(convert({std::string("あ\0い", 7)}), unicodeView("あ　い"));
}

TEST_F(DocumentTest, ALineEndingInAPageEndKeepsItsLastLine)
{
    // The page end uses up the line end; the window would drop the line.
    const std::string out = convert({"あいう㌻"});
    EXPECT_EQ(out.substr(0, 9), unicodeView("あいう").substr(0, 9));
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

struct LongLine {
    const char* name;
    std::string text;
};

class LongLineTest : public DocumentTest, public ::testing::WithParamInterface<LongLine> {};

TEST_P(LongLineTest, LosesNoCharacter)
{
    const std::string out = convert({GetParam().text});
    EXPECT_GT(audit.pieces, 1);
    expectAllAccounted();
    // Every piece fits the input box.
    for (const std::string& piece : pieces) {
        std::vector<int> starts;
        std::string prepared;
        DocumentText(codec).prepare(piece, prepared, starts);
        EXPECT_LE(static_cast<int>(starts.size()) - 1, InputBuffer::kMaxChars);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, LongLineTest,
    ::testing::Values(
        // More cells than one conversion holds: kanji of three cells each.
        LongLine{"Kanji", repeat("鬱蒼躊躇", 60)},
        LongLine{"Sentences", repeat("漢字とかなの文章は、読点で区切られる。", 20)},
        LongLine{"Words", repeat("ことば ", 100)},
        LongLine{"Digits", repeat("１２３４５６７８９０", 30)},
        LongLine{"Mixed", repeat("Linux カーネル 5.10 の「設定」（config）を読み込む；", 10)}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(DocumentTest, LongLinesSplitAfterAPunctuationMarkOrABlank)
{
    convert({repeat("あいうえおかきくけこ、", 15)});
    ASSERT_GE(pieces.size(), 2u);
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i)
        EXPECT_EQ(pieces[i].substr(pieces[i].size() - 2), "\x81\x41") << i; // "、"
}

TEST_F(DocumentTest, AHardSplitKeepsASmallKanaWithTheCharacterBeforeIt)
{
    // 119 kana and then "きゃ": the limit falls between き and ゃ.
    convert({repeat("あ", 119) + "きゃ" + repeat("あ", 10)});
    ASSERT_GE(pieces.size(), 2u);
    EXPECT_EQ(pieces[1].substr(0, 4), codec.toSjis("きゃ"));
}

TEST_F(DocumentTest, EngineMessagesOfARetriedPieceAreShownOnce)
{
    // U+2170 is 0xFA40 in code page 932, beyond the user-defined area: a
    // conversion error. The kanji after it need more cells than one
    // conversion holds, so the first try is thrown away.
    convert({"ⅰ" + repeat("鬱蒼躊躇", 29)});
    EXPECT_GT(audit.pieces, 1);
    EXPECT_EQ(recorded.shown.size(), 1u);
}

TEST(DocumentText, AsciiBecomesTheFullWidthFormsOfTheEngine)
{
    Codec codec;
    DocumentText text(codec);
    std::string prepared;
    std::vector<int> starts;
    text.prepare(codec.toSjis("a1\\~\"' ｶ"), prepared, starts);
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
        std::string utf8 = "\xE3\x81\x82"; // あ, then the character
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
        if (!text.prepareUtf8(utf8, fromTable, tableStarts))
            continue;
        ++byTable;
        unconvertible.clear();
        text.prepare(codec.toSjis(utf8, &unconvertible), fromCodec, codecStarts);
        ASSERT_TRUE(unconvertible.empty()) << std::hex << static_cast<unsigned>(c);
        ASSERT_EQ(fromTable, fromCodec) << std::hex << static_cast<unsigned>(c);
        ASSERT_EQ(tableStarts, codecStarts) << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_GT(byTable, 7000);
    // Not code page 932, or not UTF-8: left to the codec.
    EXPECT_FALSE(text.prepareUtf8("\xF0\x9F\x98\x80", fromTable, tableStarts)); // U+1F600
    EXPECT_FALSE(text.prepareUtf8("\xE3\x81", fromTable, tableStarts));
    EXPECT_FALSE(text.prepareUtf8("\xC0\xAF", fromTable, tableStarts));
}

TEST(PieceEnd, Cases)
{
    Codec codec;
    DocumentText text(codec);
    struct Case {
        std::string line;
        int limit;
        int end;
    };
    const Case cases[] = {
        {"あいうえお", 5, 5},                     // fits
        {"あいうえおかきく、けこさしす", 12, 9},  // after the comma
        {"あいうえおかきくけ こさしすせ", 12, 10}, // after the blank
        {"あいうえおかきく", 6, 6},               // no break: at the limit
        {"あいうえおきゃく", 6, 5},               // not before a small kana
        {"あいうえおっかく", 6, 5},               // not after a small tsu
        {"あ、いうえおかきくけこさしすせ", 12, 12}, // a comma too far back
    };
    for (const Case& c : cases) {
        std::string prepared;
        std::vector<int> starts;
        text.prepare(codec.toSjis(c.line), prepared, starts);
        EXPECT_EQ(pieceEnd(prepared, starts, 0, c.limit), c.end) << c.line;
    }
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
    RecordingMessages messages;
    auto engine = std::make_unique<Engine>(messages);
    ASSERT_EQ(loadDictionaries(engine->dictionary, SORELUME_DATA_DIR, messages), LoadResult::Loaded);
    DocumentConverter converter(*engine, codec);
    Audit audit;
    long reports = 0;
    converter.onUnconvertible = [&](long, char32_t) { ++reports; };
    converter.onPiece = [&](const PieceResult& r) { audit.check(r); };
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
        engine->setInput(text.data(), static_cast<int>(text.size()));
        engine->translate();
        bool ownCell = false;
        for (int i = 0; i < engine->cells.count; ++i)
            ownCell = ownCell || std::string(engine->cells.codeAt(i), character.size()) == character;
        EXPECT_FALSE(ownCell) << codec.toUtf8(character) << " lost " << count << " times";
    }
    std::vector<std::pair<long, std::string>> common;
    for (const auto& [character, count] : audit.unmatchedCharacters)
        common.emplace_back(count, codec.toUtf8(character));
    std::sort(common.rbegin(), common.rend());
    for (std::size_t i = 0; i < common.size() && i < 30; ++i)
        std::printf("unmatched %s: %ld\n", common[i].second.c_str(), common[i].first);
    std::printf("corpus: %ld lines, %ld conversions, %ld non-blank characters, %ld unmatched\n", number,
                audit.pieces, audit.characters, audit.unmatched);
}

} // namespace
} // namespace sorelume
