// SPDX-License-Identifier: LGPL-2.1-or-later
// One set of tables serves several translators on several threads at once:
// each thread's cells are those a translator alone gives for the same texts
// (the tables are only read, and every translator keeps its own state).

#include "engine/Translator.h"
#include "text/Codec.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace sorelume {
namespace {

// Texts that reach every table: kana and katakana, digits and letters,
// symbol words, kanji and a kanji numeral, a user-defined character.
const char* const kTexts[] = {
    "今日は２０２４年５月です。", "カナ１２、ａｂｃ？「点字」を☆○で，５㌃。", "ＡＢＣ　ｄｅｆ　αβγ",
    "一二三　百", "㎡と㍑と‥", "\xEE\x80\x80あ",
};

using CellRun = std::vector<Cell>;

// Every text in turn through one translator, the state carried over.
std::vector<CellRun> translateAll(Translator& translator, const std::vector<std::string>& texts)
{
    std::vector<CellRun> runs;
    for (const std::string& text : texts) {
        const Translation translation = translator.translate(text);
        runs.emplace_back(translation.cells.begin(), translation.cells.end());
    }
    return runs;
}

TEST(SharedTables, TranslatorsOnSeveralThreadsGiveWhatOneGivesAlone)
{
    const std::unique_ptr<Tables> tables = Tables::load(SORELUME_DATA_DIR);
    ASSERT_TRUE(tables->loaded());
    Codec codec;
    std::vector<std::string> texts;
    for (int round = 0; round < 50; ++round)
        for (const char* text : kTexts)
            texts.push_back(codec.toSjis(text));

    Translator alone(*tables);
    const std::vector<CellRun> expected = translateAll(alone, texts);

    constexpr int kThreads = 4;
    std::vector<std::vector<CellRun>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            Translator translator(*tables);
            results[static_cast<std::size_t>(t)] = translateAll(translator, texts);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(results[static_cast<std::size_t>(t)], expected) << "thread " << t;
}

} // namespace
} // namespace sorelume
