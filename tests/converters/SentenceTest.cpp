// SPDX-License-Identifier: LGPL-2.1-or-later
// Whole sentences of Japanese on the generated data files: their Braille,
// then the Braille lines; the sentences are in cases/sentences.txt.
#include "ConverterSupport.h"

#include "layout/Layout.h"

namespace sorelume::test {
namespace {

#ifndef SORELUME_DATA_DIR
#define SORELUME_DATA_DIR ""
#endif

class Sentences : public ::testing::TestWithParam<BrailleCase> {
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

TEST_P(Sentences, BrailleAndLines)
{
    const BrailleCase& s = GetParam();
    const std::string bytes = sjis(s.text);
    engine.setInput(bytes.data(), bytes.size());
    engine.translate();
    const std::span<const Cell> cells(engine.cells().data(), engine.cells().size());
    ASSERT_FALSE(cells.empty());
    EXPECT_TRUE(cells.back().isLineEnd());
    expectCase(cells.first(cells.size() - 1), s);

    BrailleLines lines;
    breakLines(cells, kWindowCellsPerLine, false, lines);
    ASSERT_GE(lines.size(), 1);
    std::string braille;
    std::string ties;
    for (int i = 0; i < lines.size(); ++i) {
        std::span<const Cell> line = lines.line(i);
        if (i == lines.size() - 1) {
            ASSERT_FALSE(line.empty());
            EXPECT_TRUE(line.back().isLineEnd()) << "the last line ends with the line end";
            line = line.first(line.size() - 1);
        }
        braille += (i ? " / " : "") + brailleOf(line);
        ties += (i ? " / " : "") + tiesOf(line);
    }
    ASSERT_EQ(s.more.size(), 2u);
    EXPECT_EQ(braille, s.more[0]) << s.where << " " << s.text;
    EXPECT_EQ(ties, s.more[1]) << s.where << " " << s.text;
    EXPECT_TRUE(engine.diagnostics().empty());
}

// The sentences: tests/converters/cases/sentences.txt
INSTANTIATE_TEST_SUITE_P(RealText, Sentences, ::testing::ValuesIn(readCases("sentences.txt", 5)));

} // namespace
} // namespace sorelume::test
