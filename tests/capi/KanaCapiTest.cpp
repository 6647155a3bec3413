// SPDX-License-Identifier: LGPL-2.1-or-later
// The kana system through the C interface: a translator of the chosen
// system, its 6-dot Unicode Braille, the spelling and the cell sources,
// with the real MeCab dictionary.
#include <sorelume.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class KanaCApi : public ::testing::Test {
protected:
    void SetUp() override
    {
        char message[256];
        ASSERT_EQ(sorelume_tables_open(SORELUME_DATA_DIR, &tables_, message, sizeof message), SORELUME_OK) << message;
        ASSERT_EQ(sorelume_translator_new_system(tables_, SORELUME_SYSTEM_KANA, &kana_, message, sizeof message),
                  SORELUME_OK)
            << message;
    }
    void TearDown() override
    {
        sorelume_translator_free(kana_);
        sorelume_tables_free(tables_);
    }

    sorelume_tables* tables_ = nullptr;
    sorelume_translator* kana_ = nullptr;
};

TEST_F(KanaCApi, WritesSpacedSixDotBrailleWithItsSpelling)
{
    const std::string text = "私は東京へ行きます";
    ASSERT_EQ(sorelume_translate(kana_, text.c_str(), SORELUME_NUL_TERMINATED, 32), SORELUME_OK);
    EXPECT_STREQ(sorelume_braille(kana_), "⠄⠕⠳⠄⠀⠞⠒⠈⠪⠒⠋⠀⠃⠣⠵⠹\n");
    EXPECT_STREQ(sorelume_spelling(kana_), "ワタシワ トーキョーエ イキマス");
    // The cells are 6-dot: the upper row of the dot byte stays clear.
    const sorelume_cell* cells = sorelume_cells(kana_);
    const size_t count = sorelume_cell_count(kana_);
    ASSERT_GT(count, 1u);
    for (size_t i = 0; i + 1 < count; ++i)
        EXPECT_EQ(cells[i].dots & 0x88, 0) << i;
}

TEST_F(KanaCApi, EveryCellSaysWhereInTheTextItComesFrom)
{
    const std::string text = "\xEF\xBB\xBF私は東京";
    ASSERT_EQ(sorelume_translate(kana_, text.data(), text.size(), 32), SORELUME_OK);
    const size_t* sources = sorelume_cell_sources(kana_);
    ASSERT_NE(sources, nullptr);
    const size_t count = sorelume_cell_count(kana_);
    // ワ タ シ ワ blank ト ー ... : offsets count from the byte order mark.
    ASSERT_GE(count, 7u);
    EXPECT_EQ(sources[0], 3u);          // 私
    EXPECT_EQ(sources[3], 6u);          // は
    EXPECT_EQ(sources[5], 9u);          // 東 (after the blank)
    EXPECT_EQ(sources[count - 1], text.size()); // the end of the text
    for (size_t i = 1; i < count; ++i)
        EXPECT_GE(sources[i], sources[i - 1]) << i;
}

TEST_F(KanaCApi, KantenjiKeepsItsMeaningAndSaysNoPositions)
{
    sorelume_translator* kantenji = nullptr;
    ASSERT_EQ(sorelume_translator_new_system(tables_, SORELUME_SYSTEM_KANTENJI, &kantenji, nullptr, 0), SORELUME_OK);
    sorelume_translator* old = nullptr;
    ASSERT_EQ(sorelume_translator_new(tables_, &old), SORELUME_OK);
    ASSERT_EQ(sorelume_translate(kantenji, "東京", SORELUME_NUL_TERMINATED, 32), SORELUME_OK);
    ASSERT_EQ(sorelume_translate(old, "東京", SORELUME_NUL_TERMINATED, 32), SORELUME_OK);
    EXPECT_STREQ(sorelume_braille(kantenji), sorelume_braille(old));
    EXPECT_EQ(sorelume_cell_sources(kantenji), nullptr);
    EXPECT_STREQ(sorelume_spelling(kantenji), "");
    sorelume_translator_free(old);
    sorelume_translator_free(kantenji);
}

TEST_F(KanaCApi, RefusesMissingArgumentsAndNamesThePackageOfTheDictionary)
{
    sorelume_translator* translator = reinterpret_cast<sorelume_translator*>(1);
    EXPECT_EQ(sorelume_translator_new_system(nullptr, SORELUME_SYSTEM_KANA, &translator, nullptr, 0),
              SORELUME_ERROR_ARGUMENT);
    EXPECT_EQ(translator, nullptr);
    EXPECT_NE(std::strstr(sorelume_strerror(SORELUME_ERROR_DICTIONARY), "open-jtalk-mecab-naist-jdic"), nullptr);
}

} // namespace
