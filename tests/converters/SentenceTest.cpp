// SPDX-License-Identifier: LGPL-2.1-or-later
// Whole sentences of Japanese on the generated data files: every cell, then
// the Braille lines. The expected cells were worked out by hand from the
// translation rules and the entries of the data files (the kanji records
// are noted beside each sentence), not by running the converters.
#include "ConverterSupport.h"

#include "layout/Layout.h"

namespace sorelume::test {
namespace {

#ifndef SORELUME_DATA_DIR
#define SORELUME_DATA_DIR ""
#endif

struct Sentence {
    const char* text;
    const char* cells;
    const char* lines[3]; // the stored lines; unused ones empty
};

void PrintTo(const Sentence& s, std::ostream* os) { *os << s.text; }

// The cells of a stored line, as describe() writes them.
std::string describeLine(const BrailleLines& lines, int index)
{
    return describe(lines.line(index));
}

class Sentences : public ::testing::TestWithParam<Sentence> {
protected:
    Sentences() : engine(dictionary) {}

    void SetUp() override
    {
        ASSERT_EQ(loadDictionaries(dictionary, SORELUME_DATA_DIR), LoadResult::Loaded)
            << "data files in " << SORELUME_DATA_DIR;
    }

    RecordingMessages messages;
    Dictionary dictionary{};
    Engine engine;
};

TEST_P(Sentences, CellsAndLines)
{
    const Sentence& s = GetParam();
    const std::string bytes = sjis(s.text);
    engine.setInput(bytes.data(), bytes.size());
    engine.translate();
    EXPECT_EQ(describe(engine), std::string(s.cells) + " LE/N/98");

    BrailleLines lines;
    breakLines(std::span(engine.cells().data(), engine.cells().size()), kWindowCellsPerLine, false,
               lines);
    int expectedLines = 0;
    while (expectedLines < 3 && s.lines[expectedLines][0] != 0)
        ++expectedLines;
    ASSERT_EQ(lines.size(), expectedLines);
    for (int i = 0; i < expectedLines; ++i)
        EXPECT_EQ(describeLine(lines, i), s.lines[i]) << "line " << i;
    EXPECT_TRUE(engine.diagnostics().empty());
}

INSTANTIATE_TEST_SUITE_P(
    RealText, Sentences,
    ::testing::Values(
        // 今 E2 48, 日 B9, 年 B1 49, 月 CA. A kanji whose first cell has the
        // upper-left mark and no dot 3 or 6 gets the line-start mark.
        Sentence{"今日は２０２４年５月です。",
                 "今/T/E2 *t/H/48 日/N/B9 は/N/51 *n/T/17 ２/T/60 ０/T/26 ２/T/60 ４/H/46 年/T/B1 *t/H/49 "
                 "*n/T/17 ５/H/42 月/N/CA *d/T/02 で/H/76 す/N/47 。/H/23",
                 {"*h/T/01 今/T/E2 *t/H/48 日/N/B9 は/N/51 *n/T/17 ２/T/60 ０/T/26 ２/T/60 ４/H/46 年/T/B1 "
                  "*t/H/49 *n/T/17 ５/H/42 月/N/CA *d/T/02 で/H/76 す/N/47 。/H/23 LE/N/98",
                  "", ""}},
        // 東 86 79, 京 91 6E, 高 86 6C. The long vowel keeps katakana open; a
        // unit after a number starts a foreign word; the kana after it is
        // set apart by a blank, which ends the first line as its 21st cell.
        Sentence{"東京タワーの高さは３３３ｍです。",
                 "東/T/86 *t/H/79 京/T/91 *t/H/6E *k/T/30 タ/N/52 ワ/N/10 ー/H/22 *k/H/30 の/N/34 "
                 "高/T/86 *t/H/6C さ/N/43 は/N/51 *n/T/17 ３/T/44 ３/T/44 ３/H/44 *g/T/03 ｍ/H/54 *b/N/00 "
                 "*d/T/02 で/H/76 す/N/47 。/H/23",
                 {"東/T/86 *t/H/79 京/T/91 *t/H/6E *k/T/30 タ/N/52 ワ/N/10 ー/H/22 *k/H/30 の/N/34 "
                  "高/T/86 *t/H/6C さ/N/43 は/N/51 *n/T/17 ３/T/44 ３/T/44 ３/H/44 *g/T/03 ｍ/H/54 *b/N/00",
                  "*d/T/02 で/H/76 す/N/47 。/H/23 LE/N/98", ""}},
        // 線 E0 0F, 新 D3 1A, 宿 AA, 行 9D. Brackets, a run of capitals, the
        // blank after "、" and "！" before the line end.
        Sentence{"「ＪＲ線」で、新宿へ行きました！",
                 "「/T/11 *g/T/03 *l/T/01 *l/T/01 Ｊ/T/26 Ｒ/H/72 *b/N/00 線/T/E0 *t/H/0F 」/H/11 "
                 "*d/T/02 で/H/76 、/H/03 *b/N/00 新/T/D3 *t/H/1A 宿/N/AA へ/N/75 行/N/9D き/N/61 "
                 "ま/N/53 し/N/63 た/N/52 ！/H/32",
                 {"「/T/11 *g/T/03 *l/T/01 *l/T/01 Ｊ/T/26 Ｒ/H/72 *b/N/00 線/T/E0 *t/H/0F 」/H/11 "
                  "*d/T/02 で/H/76 、/H/03 *b/N/00 新/T/D3 *t/H/1A 宿/N/AA へ/N/75 行/N/9D き/N/61",
                  "ま/N/53 し/N/63 た/N/52 ！/H/32 LE/N/98", ""}},
        // 第 F2 1D, 章 D3 2E, 歴 A5 1B, 史 E6 58. A kanji numeral alone, the
        // colon before katakana, a contracted katakana sound, a bracket
        // that closes katakana; the tied cells before "Ｐ" go to line 2.
        Sentence{"第三章：コンピューター（ＰＣ）の歴史",
                 "第/T/F2 *t/H/1D *d/T/83 三/H/4C 章/T/D3 *t/H/2E ：/H/02 *t/H/20 *k/T/30 コ/N/25 "
                 "ン/N/13 ピ/T/05 ュ/H/55 ー/H/22 タ/N/52 ー/H/22 *k/H/30 *b/N/00 （/T/33 *g/T/03 "
                 "*l/T/01 *l/T/01 Ｐ/T/74 Ｃ/H/44 ）/H/33 の/N/34 歴/T/A5 *t/H/1B 史/T/E6 *t/H/58",
                 {"第/T/F2 *t/H/1D *d/T/83 三/H/4C 章/T/D3 *t/H/2E ：/H/02 *t/H/20 *k/T/30 コ/N/25 "
                  "ン/N/13 ピ/T/05 ュ/H/55 ー/H/22 タ/N/52 ー/H/22 *k/H/30 *b/N/00",
                  "（/T/33 *g/T/03 *l/T/01 *l/T/01 Ｐ/T/74 Ｃ/H/44 ）/H/33 の/N/34 歴/T/A5 *t/H/1B "
                  "史/T/E6 *t/H/58 LE/N/98",
                  ""}},
        // 十 AE, 歳 93 79, 始 D5 58. ヴァ, を closing katakana, and two kanji
        // numerals parted by 十 (no numeral itself), each with its start cell.
        Sentence{"ヴァイオリンを二十一歳で始めた。",
                 "*k/T/30 ヴ/T/23 ァ/H/51 イ/N/60 オ/N/24 リ/N/62 ン/N/13 *k/H/30 を/N/12 *d/T/83 "
                 "二/H/68 十/N/AE *d/T/83 一/H/48 歳/T/93 *t/H/79 *d/T/02 で/H/76 始/T/D5 *t/H/58 "
                 "め/N/77 た/N/52 。/H/23",
                 {"*k/T/30 ヴ/T/23 ァ/H/51 イ/N/60 オ/N/24 リ/N/62 ン/N/13 *k/H/30 を/N/12 *d/T/83 "
                  "二/H/68 十/N/AE *d/T/83 一/H/48 歳/T/93 *t/H/79 *d/T/02 で/H/76 始/T/D5 *t/H/58",
                  "め/N/77 た/N/52 。/H/23 LE/N/98", ""}}));

} // namespace
} // namespace sorelume::test
