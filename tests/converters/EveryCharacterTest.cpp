// SPDX-License-Identifier: LGPL-2.1-or-later
// Every code a user can type, alone and before the characters that the
// converters take in with it, on the generated data: the cell stream stays
// whole (two code bytes, one class letter, one dot byte per cell) and the
// text ends with its line end.
#include "ConverterSupport.h"

#include <cstring>

namespace sorelume::test {
namespace {

#ifndef SORELUME_DATA_DIR
#define SORELUME_DATA_DIR ""
#endif

bool isTrailByte(int b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

class EveryCharacter : public ::testing::Test {
protected:
    EveryCharacter() : engine(dictionary) {}

    void SetUp() override
    {
        ASSERT_EQ(loadDictionaries(dictionary, SORELUME_DATA_DIR), LoadResult::Loaded);
    }

    // Converts text and checks the stream; returns false on the first fault.
    bool convertsWhole(const std::string& text)
    {
        engine.setInput(text.data(), text.size());
        engine.translate();
        const CellStream& cells = engine.cells();
        // Every cell has a class letter and two code bytes, none of them zero.
        bool whole = true;
        for (std::size_t i = 0; i < cells.size(); ++i)
            whole = whole && cells[i].kind != 0 && cells[i].code[0] != 0 && cells[i].code[1] != 0;
        // The text ends with the line end, or with the page end of "㌻",
        // which takes the carriage return after it.
        const std::size_t last = cells.size() - 1;
        whole = whole && !cells.empty() &&
                ((cells.code0(last) == 0x98 && cells.code1(last) == 0x9E) ||
                 (cells.code0(last) == 0x87 && cells.code1(last) == 0x6E));
        ++conversions;
        if (!whole)
            ADD_FAILURE() << "stream broken for bytes " << ::testing::PrintToString(text) << ": "
                          << describe(engine);
        return whole;
    }

    RecordingMessages messages;
    Dictionary dictionary{};
    Engine engine;
    int conversions = 0;
};

TEST_F(EveryCharacter, KeepsTheStreamWhole)
{
    // What follows each character: nothing, and the characters that pair
    // with the one before (voiced mark, small kana, full stop, numerals).
    const std::string followers[] = {
        "", sjis("゛"), sjis("ャ"), sjis("ゃ"), sjis("ァ"), sjis("ぃ"), sjis("．"), sjis("二"),
        sjis("→"), sjis("カ"), sjis("１"), sjis("Ａ"), "@1", "12",
    };
    int failures = 0;
    for (int b0 = 0x81; b0 <= 0xFC && failures < 5; ++b0) {
        if (b0 >= 0xA0 && b0 <= 0xDF)
            continue;
        for (int b1 = 0x40; b1 <= 0xFC && failures < 5; ++b1) {
            if (!isTrailByte(b1))
                continue;
            const std::string character{static_cast<char>(b0), static_cast<char>(b1)};
            for (const std::string& follower : followers)
                if (!convertsWhole(character + follower))
                    ++failures;
        }
    }
    for (int b = 0x21; b <= 0xDF && failures < 5; ++b) {
        if (b == 0x5C || (b >= 0x7F && b <= 0xA0))
            continue; // the backslash commands are the driver's
        for (const std::string& follower : followers)
            if (!convertsWhole(std::string(1, static_cast<char>(b)) + "x" + follower))
                ++failures;
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(conversions, 150000);
}

} // namespace
} // namespace sorelume::test
