// SPDX-License-Identifier: LGPL-2.1-or-later
// Symbols in running text, translated with the generated data files: every
// cell of a few sentences, written as six-dot dot numbers ("0" is a blank
// cell). Each sentence once read as something else: a comma as a small
// tsu, a leader as two small tsu, a mark as a word break, a unit after a
// number as more digits.

#include "engine/Translator.h"
#include "text/Codec.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace sorelume {
namespace {

// "1 56 0" -> dot bytes 0x40 0x03 0x00 (bit 6 dot 1 ... bit 0 dot 6).
std::vector<int> dotBytes(const std::string& dotNumbers)
{
    static constexpr int kBit[7] = {0, 0x40, 0x20, 0x10, 0x04, 0x02, 0x01};
    std::vector<int> bytes;
    std::istringstream in(dotNumbers);
    std::string cell;
    while (in >> cell) {
        int byte = 0;
        for (char dot : cell)
            byte |= dot == '0' ? 0 : kBit[dot - '0'];
        bytes.push_back(byte);
    }
    return bytes;
}

struct Sentence {
    const char* text; // UTF-8
    const char* cells;
};

void PrintTo(const Sentence& s, std::ostream* os) { *os << s.text; }

// A fresh translator per sentence, so that no state carries over.
class SymbolsInText : public ::testing::TestWithParam<Sentence> {
protected:
    void SetUp() override { ASSERT_TRUE(tables->loaded()); }

    std::unique_ptr<Tables> tables = Tables::load(SORELUME_DATA_DIR);
};

TEST_P(SymbolsInText, EveryCell)
{
    const std::string text = Codec().toSjis(GetParam().text);
    Translator translator(*tables);
    const Translation translation = translator.translate(text);
    std::vector<int> got;
    for (const Cell& cell : translation.cells)
        got.push_back(cell.dots);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), 0x98); // the line end
    got.pop_back();
    EXPECT_EQ(got, dotBytes(GetParam().cells));
    EXPECT_TRUE(translation.diagnostics.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sentences, SymbolsInText,
    ::testing::Values(
        // The comma is the touten with its blank, not dot 2 (small tsu).
        Sentence{"あお，あか", "1 24 56 0 1 16"},
        // A leader is three dot-2 cells set off by blanks.
        Sentence{"あ‥い", "1 0 2 2 2 0 12"},
        // Stars and bullets: the star mark, then a blank.
        Sentence{"☆あした", "35 35 0 1 1256 135"},
        // Circles, squares, triangles, geta: hidden-letter cells.
        Sentence{"○○さん", "5 1356 5 1356 156 356"},
        Sentence{"□は△の", "5 13456 136 5 12356 234"},
        Sentence{"い〓う", "12 5 23456 14"},
        // A unit that starts with a digit-shaped kana after a number.
        Sentence{"５㌃", "3456 15 0 1 25 145"},
        Sentence{"３㍑", "3456 14 0 125 2 2345 145"},
        Sentence{"２㊤", "3456 12 0 14 124"},
        Sentence{"㎡", "12346 12 2346 25 123456 25 2345 145"}));

} // namespace
} // namespace sorelume
