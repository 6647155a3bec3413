// SPDX-License-Identifier: LGPL-2.1-or-later
// Loading KIGOU1.DIC, KIGOU2.DIC and kanjcodg.tbl: order, messages and
// files that are missing, short or too long.
#include "Support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace sorelume::test {
namespace {

namespace fs = std::filesystem;

// A kanjcodg.tbl with a record for each kanji of both levels.
constexpr std::size_t kLevelKanjiBytes = 3 * Dictionary::kLevelKanjiRecords;

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("sorelume-loader-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
        write("KIGOU1.DIC", std::string(2170, '\0'));
        write("KIGOU2.DIC", std::string(201, '\n'));
        write("kanjcodg.tbl", std::string(kLevelKanjiBytes, '\0'));
    }
    void TearDown() override { fs::remove_all(folder); }

    void write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }

    LoadResult load() { return loadFolder(dictionary, folder.string(), messages); }

    fs::path folder;
    RecordingMessages messages;
    std::unique_ptr<Dictionary> dictionary_ = std::make_unique<Dictionary>();
    Dictionary& dictionary = *dictionary_;
};

TEST_F(LoaderTest, EachMissingFileHasItsMessage)
{
    struct Case {
        const char* file;
        LoadResult result;
        const char* text;
    };
    const Case cases[] = {
        {"KIGOU1.DIC", LoadResult::Kigou1Missing, "辞書ファイルがありません"},
        {"KIGOU2.DIC", LoadResult::Kigou2Missing, "KIGOU2.DIC open error "},
        {"kanjcodg.tbl", LoadResult::KanjiTableMissing, "kanjcodg.tbl open error "},
    };
    for (const Case& c : cases) {
        SetUp();
        fs::remove(folder / c.file);
        messages.shown.clear();
        EXPECT_EQ(load(), c.result) << c.file;
        EXPECT_EQ(messages.shown, (std::vector<Message>{{c.text, "エラー"}})) << c.file;
    }
}

TEST_F(LoaderTest, MissingKigou1IsReportedBeforeTheOthers)
{
    fs::remove(folder / "KIGOU1.DIC");
    fs::remove(folder / "KIGOU2.DIC");
    EXPECT_EQ(load(), LoadResult::Kigou1Missing);
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(LoaderTest, ReadsTheSectionsAtTheirOffsets)
{
    std::string kigou1(2170, '0');
    // Section 1 record 1: key 459 (０), value 0x26.
    kigou1[0] = static_cast<char>(459 & 0xFF);
    kigou1[1] = static_cast<char>(459 >> 8);
    kigou1[2] = 0x26;
    kigou1[3] = 0;
    kigou1.replace(360, 2, "3F");  // section 2 entry 1
    kigou1.replace(634, 2, "8A");  // section 4 entry 0
    kigou1.replace(1144, 2, "C1"); // section 4 entry 255
    write("KIGOU1.DIC", kigou1);
    ASSERT_EQ(load(), LoadResult::Loaded);
    EXPECT_EQ(dictionary.section1[1].key, 459);
    EXPECT_EQ(dictionary.section1[1].value, 0x26);
    EXPECT_STREQ(dictionary.section2[1], "3F");
    EXPECT_STREQ(dictionary.section4[0], "8A");
    EXPECT_STREQ(dictionary.section4[255], "C1");
}

// Without all of KIGOU1.DIC the kana and digits would have no cells: a
// short file is reported and loading stops, as for a missing one.
TEST_F(LoaderTest, AShortKigou1IsReported)
{
    for (std::size_t length : {std::size_t{0}, std::size_t{361}, std::size_t{2169}}) {
        write("KIGOU1.DIC", std::string(length, '1'));
        messages.shown.clear();
        EXPECT_EQ(load(), LoadResult::Kigou1Damaged) << length;
        EXPECT_EQ(messages.shown, (std::vector<Message>{{"辞書ファイルが壊れています", "エラー"}})) << length;
    }
}

// Files that would leave whole tables without cells, and the kana, symbols
// or kanji of every text blank without a word, are refused like a short
// KIGOU1.DIC.
TEST_F(LoaderTest, FilesThatWouldLoseCellsAreRefusedAsDamaged)
{
    const struct {
        const char* file;
        std::string bytes;
        LoadResult result;
    } cases[] = {
        {"KIGOU2.DIC", "", LoadResult::Kigou2Damaged},
        {"kanjcodg.tbl", "", LoadResult::KanjiTableDamaged},
        {"kanjcodg.tbl", std::string(3, '\x41'), LoadResult::KanjiTableDamaged},
        {"kanjcodg.tbl", std::string(kLevelKanjiBytes - 1, '\x41'), LoadResult::KanjiTableDamaged},
        {"kanjcodg.tbl", std::string(kLevelKanjiBytes, '\x41'), LoadResult::Loaded},
        {"KIGOU2.DIC", "\n", LoadResult::Loaded},
    };
    for (const auto& c : cases) {
        SetUp();
        write(c.file, c.bytes);
        messages.shown.clear();
        EXPECT_EQ(load(), c.result) << c.file << " of " << c.bytes.size() << " bytes";
        if (c.result == LoadResult::Loaded)
            EXPECT_TRUE(messages.shown.empty());
        else
            EXPECT_EQ(messages.shown, (std::vector<Message>{{"辞書ファイルが壊れています", "エラー"}})) << c.file;
    }
}

TEST_F(LoaderTest, ShortFilesLeaveTheRestEmpty)
{
    write("KIGOU2.DIC", "2336 comment\r\n ignored\n");
    std::string kanji(kLevelKanjiBytes + 2, '\0'); // a cut record at the end
    kanji.replace(0, 9, std::string("\x40\x00\x00\x44\x12\x00\x01\x02\x03", 9));
    kanji[kLevelKanjiBytes] = '\x21';
    write("kanjcodg.tbl", kanji);
    ASSERT_EQ(load(), LoadResult::Loaded);
    EXPECT_STREQ(dictionary.list1[1], "2336");
    EXPECT_STREQ(dictionary.list1[2], "") << "a line that begins with a space";
    EXPECT_STREQ(dictionary.list1[3], "");
    EXPECT_STREQ(dictionary.list2[93], "");
    EXPECT_EQ(dictionary.kanjiRecordCount, Dictionary::kLevelKanjiRecords + 1);
    EXPECT_EQ(dictionary.kanji[1][0], 0x40);
    EXPECT_EQ(dictionary.kanji[2][1], 0x12);
    EXPECT_EQ(dictionary.kanji[4][0], 0);
    const std::uint8_t* cut = dictionary.kanji[Dictionary::kLevelKanjiRecords + 1];
    EXPECT_EQ(cut[0], 0x21);
    EXPECT_EQ(cut[1], 0) << "the missing bytes of a cut record read as zero";
}

TEST_F(LoaderTest, OversizedFilesAreCutWithoutOverrun)
{
    std::string kigou2;
    kigou2 += std::string(200, 'A') + " long word and line\n"; // word cut at 10
    for (int i = 0; i < 300; ++i)
        kigou2 += "1234567890ABCDEFGHIJ tail\n"; // more lines than the format has
    write("KIGOU2.DIC", kigou2);
    write("KIGOU1.DIC", std::string(5000, '7'));
    write("kanjcodg.tbl", std::string(3 * 7000 + 2, '\x41'));
    ASSERT_EQ(load(), LoadResult::Loaded);
    EXPECT_STREQ(dictionary.list1[1], "AAAAAAAAAA");
    EXPECT_STREQ(dictionary.list1[2], "1234567890");
    EXPECT_STREQ(dictionary.list2[93], "1234567890ABCDEF");
    EXPECT_EQ(dictionary.kanjiRecordCount, Dictionary::kKanjiRecords);
    EXPECT_EQ(dictionary.kanji[Dictionary::kKanjiRecords][3], 0);
}

} // namespace
} // namespace sorelume::test
