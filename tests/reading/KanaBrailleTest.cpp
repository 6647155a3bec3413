// SPDX-License-Identifier: LGPL-2.1-or-later
// Braille kana spelling -> 6-dot cells.
#include "reading/KanaBraille.h"

#include "engine/Translator.h"
#include "text/Codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef SORELUME_DATA_DIR
#define SORELUME_DATA_DIR ""
#endif

namespace sorelume::reading {
namespace {

void appendBraille(std::uint8_t pattern, std::string& out)
{
    const unsigned codePoint = 0x2800u + pattern;
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
}

// The cells as Unicode Braille, a blank as a space.
std::string unicode(const std::vector<Cell>& cells)
{
    std::string out;
    for (const Cell& cell : cells) {
        if (cell.dots == 0)
            out += ' ';
        else
            appendBraille(kanaBraillePattern(cell.dots), out);
    }
    return out;
}

KanaBraille write(const std::string& spelling)
{
    KanaBraille braille;
    KanaBrailleWriter().write(spelling, braille);
    EXPECT_EQ(braille.cells.size(), braille.sources.size()) << spelling;
    return braille;
}

struct Case {
    const char* spelling;
    const char* braille;
};

// One table per rule; each case shows the rule at work.
void expectCells(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(unicode(write(c.spelling).cells), c.braille) << c.spelling;
}

TEST(KanaBraille, DotBytesMapToSixDotBraille)
{
    // Dot 1 is bit 6 of the dot byte and U+2801; dot 6 bit 0 and U+2820.
    EXPECT_EQ(kanaBraillePattern(0x40), 0x01);
    EXPECT_EQ(kanaBraillePattern(0x01), 0x20);
    EXPECT_EQ(kanaBraillePattern(0x17), 0x3C); // numeric indicator: dots 3-4-5-6
    for (int pattern = 0; pattern < 256; ++pattern)
        EXPECT_EQ(kanaBraillePattern(kanaDotsOfPattern(static_cast<std::uint8_t>(pattern))), pattern);
}

TEST(KanaBraille, KanaWithTheirPrefixCells)
{
    expectCells({
        {"サクラ", "⠱⠩⠑"},
        {"さくら", "⠱⠩⠑"},                 // hiragana read as katakana
        {"ガッコー", "⠐⠡⠂⠪⠒"},             // voiced, sokuon, long vowel
        {"ポスト", "⠠⠮⠹⠞"},               // semi-voiced
        {"キョート", "⠈⠪⠒⠞"},             // contracted
        {"ギューニュー", "⠘⠩⠒⠈⠍⠒"},      // voiced contracted
        {"ピョン", "⠨⠮⠴"},                 // semi-voiced contracted
        {"ファン", "⠢⠥⠴"},                 // special sounds
        {"ディスク", "⠘⠗⠹⠩"},
        {"デュエット", "⠸⠝⠋⠂⠞"},
        {"ヴェール", "⠲⠯⠒⠙"},
        {"ヴ", "⠐⠉"},
        {"ワヲン ヰヱ", "⠄⠔⠴ ⠆⠖"},
        {"ﾊﾟﾝﾀﾞ", "⠠⠥⠴⠐⠕"},               // half-width forms joined with their marks
        {"カ\u3099", "⠐⠡"},                 // combining voiced mark
        {"ァ", "⠁"},                         // a small kana alone: the large kana
    });
}

TEST(KanaBraille, NumbersTakeTheIndicatorAndTheConnector)
{
    expectCells({
        {"2026ネン", "⠼⠃⠚⠃⠋⠏⠴"},
        {"3エン", "⠼⠉⠤⠋⠴"},         // エ reads like a digit
        {"6ラン", "⠼⠋⠤⠑⠴"},         // so do the ラ row
        {"5ホン", "⠼⠑⠮⠴"},
        {"2キョク", "⠼⠃⠈⠪⠩"},       // a contracted sound starts with its prefix
        {"7ワリ", "⠼⠛⠄⠓"},           // ワ alone is not mistaken
        {"8ワアイウ", "⠼⠓⠤⠄⠁⠃⠉"},  // before three digit-like kana it would be
        {"0.5", "⠼⠚⠂⠑"},
        {"12,000", "⠼⠁⠃⠄⠚⠚⠚"},
        {"9:30", "⠼⠊⠐⠂⠼⠉⠚"},
        {"'99", "⠼⠄⠊⠊"},
        {"1⠼2", "⠼⠁⠼⠃"},             // a typed numeric indicator keeps the number going
        {"10-20", "⠼⠁⠚⠤⠼⠃⠚"},
    });
}

TEST(KanaBraille, LatinLettersTakeTheForeignAndCapitalSigns)
{
    expectCells({
        {"NHK", "⠰⠠⠠⠝⠓⠅"},
        {"iPad", "⠰⠊⠠⠏⠁⠙"},
        {"Tシャツ", "⠰⠠⠞⠤⠈⠱⠝"},     // connector between a letter and kana
        {"マイdata", "⠵⠃⠰⠙⠁⠞⠁"},
        {"A4", "⠰⠠⠁⠼⠙"},
        {"3D", "⠼⠉⠰⠠⠙"},
        {"JR/NTT", "⠰⠠⠠⠚⠗⠌⠠⠠⠝⠞⠞"},
        {"e-mail", "⠰⠑⠤⠰⠍⠁⠊⠇"},
        {"x,y", "⠰⠭⠂⠰⠽"},
        {"Ωω Жж", "⡺⠺ ⡚⠚"},           // Greek and Russian: capitals take dot 7
        {"Αα Ёё Яя", "⡁⠁ ⡡⠡ ⡫⠫"},     // the first and last letters of each
    });
}

TEST(KanaBraille, PunctuationAndTheBlanksAfterIt)
{
    expectCells({
        {"ハイ。ソーデス。", "⠥⠃⠲  ⠺⠒⠐⠟⠹⠲"},
        {"ハイ。 ソー", "⠥⠃⠲  ⠺⠒"},        // two blanks however the text was spaced
        {"ナゼ?ダレ", "⠅⠐⠻⠢ ⠐⠕⠛"},
        {"ナゼ? ダレ", "⠅⠐⠻⠢  ⠐⠕⠛"},
        {"アア、ソー", "⠁⠁⠰ ⠺⠒"},
        {"アカ・アオ", "⠁⠡⠐ ⠁⠊"},
        {"「ネ」ト", "⠤⠏⠤⠞"},
        {"(ア)", "⠶⠁⠶"},
        {"[ア]", "⠐⠶⠁⠶⠂"},
        {"ア→イ", "⠁ ⠒⠒⠕ ⠃"},
        {"10%", "⠼⠁⠚⠰⠏"},
        {"ア。 ", "⠁⠲ "},                  // spaces at the end stay as written
        {"  ア", "  ⠁"},
    });
}

TEST(KanaBraille, ForeignQuotationsUseEnglishAndComputerBraille)
{
    expectCells({
        {"⠦Good Day!⠴", "⠦⠠⠛⠕⠕⠙ ⠠⠙⠁⠽⠖⠴"},
        {"⠦OK? Yes.⠴", "⠦⠠⠠⠕⠅⠦ ⠠⠽⠑⠎⠲⠴"},
        {"⠦b2b⠴", "⠦⠃⠼⠃⠰⠃⠴"},                   // a..j after a digit
        {"⠠⠦a_b@c.jp⠠⠴", "⠠⠦⠁⠐⠤⠃⠪⠉⠲⠚⠏⠠⠴"},
        {"⠠⠦v1.2a⠠⠴", "⠠⠦⠧⠼⠁⠲⠃⠰⠁⠠⠴"},          // the number goes on over its point
        {"⠠⠦Get-Item⠠⠴", "⠠⠦⠠⠛⠑⠞⠤⠠⠊⠞⠑⠍⠠⠴"},
    });
}

TEST(KanaBraille, PositionMapPointsAtTheSpellingCharacters)
{
    const KanaBraille braille = write("キャ 1ア A");
    // ⠈ ⠡ blank ⠼ ⠁ ⠤ ⠁ blank ⠰ ⠠ ⠁
    EXPECT_EQ(braille.sources, (std::vector<int>{0, 1, 2, 3, 3, 3, 4, 5, 6, 6, 6}));
    // Blanks joined after a full stop point at it; a multibyte character
    // counts once.
    EXPECT_EQ(write("ア。イ").sources, (std::vector<int>{0, 1, 1, 1, 2}));
}

TEST(KanaBraille, WordsAreTiedSoThatLinesBreakBetweenThem)
{
    const KanaBraille braille = write(" アイ ウ");
    std::string kinds;
    for (const Cell& cell : braille.cells)
        kinds += cell.kind;
    EXPECT_EQ(kinds, "BTHNN");
    // Digits carry the full-width digit's code: a number broken across
    // lines repeats its indicator.
    const KanaBraille number = write("25");
    EXPECT_TRUE(number.cells[0].codeIs('*', 'n'));
    EXPECT_TRUE(number.cells[1].codeIs('\x82', '\x51'));
}

TEST(KanaBraille, CharactersWithoutBrailleAreMarkedAndReported)
{
    KanaBraille braille = write("ア漢\xFFイ");
    EXPECT_EQ(unicode(braille.cells), "⠁⠿⠿⠃");
    EXPECT_EQ(braille.sources, (std::vector<int>{0, 1, 2, 3}));
    ASSERT_EQ(braille.unwritten.size(), 2u);
    EXPECT_EQ(braille.unwritten[0].source, 1);
    EXPECT_EQ(braille.unwritten[0].character, U'漢');
    EXPECT_EQ(braille.unwritten[1].source, 2);
    EXPECT_EQ(braille.unwritten[1].character, U'\uFFFD');
    // The speller's mark for a character it could not read was reported there.
    braille = write("ア〓");
    EXPECT_EQ(unicode(braille.cells), "⠁⠿");
    EXPECT_TRUE(braille.unwritten.empty());
    // A cut character at the end and a lone mark are no trouble either.
    EXPECT_EQ(unicode(write("ア\xE3\x81").cells), "⠁⠿⠿");
    EXPECT_EQ(unicode(write("\xEF\xBE\x9E").cells), "⠿");
}

// The kana system writes a hiragana text with the same cells as the
// Kantenji kana converter, which reads them from the generated KIGOU1.DIC:
// plain, voiced and semi-voiced kana, contracted and special sounds.
TEST(KanaBraille, KanaCellsEqualTheKantenjiKanaConverter)
{
    const std::unique_ptr<Tables> tables = Tables::load(SORELUME_DATA_DIR);
    ASSERT_TRUE(tables->loaded()) << "data files in " << SORELUME_DATA_DIR;
    Translator translator(*tables);
    Codec codec;
    const std::vector<std::string> texts = {
        "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをんっ",
        "がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽ",
        "きゃきゅきょしゃしゅしょちゃちゅちょにゃにゅにょひゃひゅひょみゃみゅみょりゃりゅりょ",
        "ぎゃぎゅぎょじゃじゅじょぢゃぢゅぢょびゃびゅびょぴゃぴゅぴょてゅでゅふゃふゅふょ",
        "くぁすぁつぁふぁぐぁずぁづぁうぃくぃすぃつぃてぃぬぃふぃぐぃずぃでぃづぃとぅどぅ",
        "いぇうぇきぇくぇしぇすぇちぇつぇにぇひぇふぇみぇりぇぎぇぐぇじぇずぇぢぇづぇびぇぴぇ",
        "うぉくぉすぉつぉふぉぐぉずぉづぉ",
    };
    for (const std::string& text : texts) {
        const Translation kantenji = translator.translate(codec.toSjis(text), Translator::kWhole);
        std::vector<std::uint8_t> expected;
        for (const Cell& cell : kantenji.cells)
            if (!cell.isLineEnd())
                expected.push_back(cell.dots);
        std::vector<std::uint8_t> got;
        for (const Cell& cell : write(text).cells)
            got.push_back(cell.dots);
        EXPECT_EQ(got, expected) << text;
    }
}

} // namespace
} // namespace sorelume::reading
