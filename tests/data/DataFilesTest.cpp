// SPDX-License-Identifier: LGPL-2.1-or-later
// The generated KIGOU1.DIC, KIGOU2.DIC and kanjcodg.tbl, read through the
// program's own loader.

#include "engine/Dictionary.h"
#include "platform/DataFolder.h"
#include "engine/Sjis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sorelume {
namespace {

const std::string kDataDir = SORELUME_DATA_DIR;

std::string readBytes(const std::string& name)
{
    std::ifstream in(kDataDir + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> readLines(const std::string& name)
{
    std::vector<std::string> lines;
    std::string all = readBytes(name);
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        std::string line = all.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The dictionary is large; one loaded copy serves all tests.
class DataFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dictionary = std::make_unique<Dictionary>();
        result = loadDictionaries(*dictionary, kDataDir);
        if (result != LoadResult::Loaded)
            messagesShown.push_back(loadMessage(result));
    }
    static void TearDownTestSuite() { dictionary.reset(); }

    // The section 1 search of the dot lookup: first record with the key.
    static int lookUp(unsigned key)
    {
        for (int k = 1; k <= Dictionary::kSection1Records; ++k)
            if (dictionary->section1[k].key == key)
                return dictionary->section1[k].value & 0xFF;
        return 0xFF;
    }

    static inline std::unique_ptr<Dictionary> dictionary;
    static inline LoadResult result = LoadResult::Kigou1Missing;
    static inline std::vector<std::string> messagesShown;
};

TEST_F(DataFiles, HaveTheirFormatSizesAndLoadWithoutMessages)
{
    EXPECT_EQ(readBytes("KIGOU1.DIC").size(), static_cast<std::size_t>(Dictionary::kKigou1Size));
    EXPECT_EQ(readLines("KIGOU2.DIC").size(), static_cast<std::size_t>(Dictionary::kList1Words + Dictionary::kList2Words));
    std::size_t kanjiBytes = readBytes("kanjcodg.tbl").size();
    EXPECT_EQ(kanjiBytes % 3, 0u);
    EXPECT_GE(kanjiBytes / 3, 6355u);
    EXPECT_LE(kanjiBytes / 3, static_cast<std::size_t>(Dictionary::kKanjiRecords));

    EXPECT_EQ(result, LoadResult::Loaded);
    EXPECT_TRUE(messagesShown.empty());
    EXPECT_EQ(dictionary->kanjiRecordCount, static_cast<int>(kanjiBytes / 3));
}

// Cells worked out by hand from the Kantenji rules (liblouis dots 1 and 4
// are the upper row, 2 3 7 / 5 6 8 the Braille dots 1 2 3 / 4 5 6).
TEST_F(DataFiles, KanjiRecordsHoldTheKantenjiCellsInJisOrder)
{
    struct Case {
        const char* kanji;
        int slot;
        std::uint8_t cells[3];
    };
    const Case cases[] = {
        {"\x88\x9f", 1, {0xC0, 0x48, 0x00}},    // 亜, 12-24: first of the first level
        {"\x98\x72", 2965, {0xA1, 0x4C, 0x00}}, // 腕, 138-245: last of the first level
        {"\x98\x9f", 2966, {0xC0, 0x46, 0x48}}, // 弌, 12-256-24: first of the second level
        {"\xea\xa4", 6355, {0x97, 0x20, 0x69}}, // 熙, 17568-3-2348: last of the second level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        // The slot as the kanji converter computes it from the JIS code.
        std::uint16_t jis = jisCode(c.kanji);
        int row = (jis >> 8) - 0x20;
        int column = (jis & 0xFF) - 0x20;
        int slot = row <= 47 ? (row - 16) * 94 + column : (row - 48) * 94 + column + 2965;
        ASSERT_EQ(slot, c.slot);
        const std::uint8_t* record = dictionary->kanji[slot];
        EXPECT_EQ(record[0], c.cells[0]);
        EXPECT_EQ(record[1], c.cells[1]);
        EXPECT_EQ(record[2], c.cells[2]);
        EXPECT_EQ(record[3], 0);
    }
}

TEST_F(DataFiles, EveryKanjiHasOneToThreeCellsAndNoControlValue)
{
    for (int slot = 1; slot <= 6355; ++slot) {
        const std::uint8_t* record = dictionary->kanji[slot];
        ASSERT_NE(record[0], 0) << "slot " << slot << " is empty";
        for (int i = 0; i < 3 && record[i] != 0; ++i)
            ASSERT_FALSE(isControlDotByte(record[i])) << "slot " << slot;
    }
}

TEST_F(DataFiles, Section1GivesTheCellsTheEngineAgreesWith)
{
    struct Case {
        const char* character;
        int dots;
    };
    // Digits are the cells the kanji numeral test builds in for 〇..九;
    // the kana are the cells the kana converter builds in as second cells.
    const Case cases[] = {
        {"\x82\x4f", 0x26}, {"\x82\x50", 0x40}, {"\x82\x51", 0x60}, {"\x82\x52", 0x44}, // ０..３
        {"\x82\x53", 0x46}, {"\x82\x54", 0x42}, {"\x82\x55", 0x64}, {"\x82\x56", 0x66}, // ４..７
        {"\x82\x57", 0x62}, {"\x82\x58", 0x24},                                         // ８ ９
        {"\x82\x81", 0x40}, {"\x82\x8b", 0x50}, {"\x82\x9a", 0x53},                      // ａ ｋ ｚ
        {"\x82\xa0", 0x40}, {"\x82\xa2", 0x60}, {"\x82\xa4", 0x44}, {"\x82\xa6", 0x64}, // あ い う え
        {"\x82\xa9", 0x41}, {"\x82\xaf", 0x65}, {"\x82\xcd", 0x51}, {"\x82\xd0", 0x71}, // か け は ひ
        {"\x82\xd6", 0x75}, {"\x82\xd9", 0x35}, {"\x82\xe2", 0x14}, {"\x82\xe4", 0x15}, // へ ほ や ゆ
        {"\x82\xe6", 0x16}, {"\x82\xed", 0x10}, {"\x82\xf0", 0x12}, {"\x82\xf1", 0x13}, // よ わ を ん
        {"\x82\xc1", 0x20},                                                             // っ
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << charCode(c.character));
        EXPECT_EQ(lookUp(jisIndex(c.character)), c.dots);
    }
}

TEST_F(DataFiles, Section1AnswersOnlyForTheCharactersItHolds)
{
    // Voiced and small kana are built from their plain kana; a record for
    // them, or a spare record matching them, would bypass the prefix cells.
    const char* absent[] = {"\x82\xaa" /* が */, "\x82\x9f" /* ぁ */, "\x82\xf2" /* after ん */,
                            "\x82\x60" /* Ａ */};
    for (const char* character : absent)
        EXPECT_EQ(lookUp(jisIndex(character)), 0xFF) << std::hex << charCode(character);
    // Records for characters have distinct keys; the spare ones have keys
    // below 256, which no two-byte character has.
    std::set<unsigned> characterKeys;
    for (int k = 1; k <= Dictionary::kSection1Records; ++k) {
        unsigned key = dictionary->section1[k].key;
        if (key >= 256) {
            EXPECT_TRUE(characterKeys.insert(key).second) << "record " << k;
        }
    }
    EXPECT_EQ(characterKeys.size(), 10u + 26u + 47u);
}

TEST_F(DataFiles, Section2HoldsTheGreekLettersInOrder)
{
    struct Case {
        int entry;
        const char* hex;
    };
    const Case cases[] = {{1, "40"} /* α dot 1 */, {16, "74"} /* π 1234 */, {22, "75"} /* χ 12346 */,
                          {24, "27"} /* ω 2456 */, {25, "00"} /* past Ω */};
    for (const Case& c : cases)
        EXPECT_STREQ(dictionary->section2[c.entry], c.hex) << "entry " << c.entry;
}

TEST_F(DataFiles, UserDefinedCharacterNIsDotByteN)
{
    for (int n = 0; n < Dictionary::kUserDefinedEntries; ++n)
        ASSERT_EQ(hexTextValue(dictionary->section4[n], 2), n) << "entry " << n;
}

// Every word is a run of units the symbol converter knows; its cells are
// six-dot cells, never a control value or a group mark.
TEST_F(DataFiles, EverySymbolWordIsWellFormed)
{
    std::vector<std::string> lines = readLines("KIGOU2.DIC");
    ASSERT_EQ(lines.size(), 201u);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "line " << k + 1);
        const std::string& line = lines[k];
        EXPECT_LE(line.size(), static_cast<std::size_t>(Dictionary::kLineLimit));
        std::size_t space = line.find(' ');
        ASSERT_NE(space, std::string::npos);
        std::string word = line.substr(0, space);
        bool list1 = k < static_cast<std::size_t>(Dictionary::kList1Words);
        EXPECT_LE(word.size(), static_cast<std::size_t>(list1 ? Dictionary::kList1WordLength
                                                              : Dictionary::kList2WordLength));
        ASSERT_EQ(word.size() % 2, 0u) << word;
        for (std::size_t i = 0; i < word.size(); i += 2) {
            std::string unit = word.substr(i, 2);
            if (unit == "HH" || unit == "TT" || unit == "KK" || unit == "SS" || unit == "00")
                continue;
            ASSERT_EQ(unit.find_first_not_of("0123456789ABCDEF"), std::string::npos) << word;
            int dots = hexTextValue(unit.c_str(), 2);
            EXPECT_EQ(dots & 0x88, 0) << word;
        }
        const char* loaded = list1 ? dictionary->list1[k + 1] : dictionary->list2[k + 1 - 108];
        EXPECT_EQ(word, loaded);
    }
}

// Each line shows its character after the word; the JIS position of that
// character must be the one the symbol converter looks the line up for.
TEST_F(DataFiles, SymbolWordLinesBelongToTheirCharacters)
{
    std::vector<std::string> lines = readLines("KIGOU2.DIC");
    ASSERT_EQ(lines.size(), 201u);
    int checked = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::size_t space = lines[k].find(' ');
        ASSERT_NE(space, std::string::npos);
        std::string character = lines[k].substr(space + 1, 2);
        if (character[0] == '-')
            continue;
        unsigned index = jisIndex(character.c_str());
        int line = static_cast<int>(k) + 1;
        if (line <= 108) {
            EXPECT_EQ(index, static_cast<unsigned>(line + 255)) << "line " << line;
        } else {
            int word = line - 108;
            // Å and ‰ of row 2 use lines 55 and 56 of list 2.
            unsigned expected = word == 55 ? 431u : word == 56 ? 432u : static_cast<unsigned>(word + 1383);
            EXPECT_EQ(index, expected) << "list 2 line " << word;
        }
        ++checked;
    }
    EXPECT_GE(checked, 108 + 80);
}

TEST_F(DataFiles, KnownSymbolWords)
{
    struct Case {
        int list;
        int word;
        const char* expected;
    };
    const Case cases[] = {
        {1, 2, "HH03SS"},    // 、 dots 5-6, blank after
        {1, 3, "HH23SS"},    // 。 dots 2-5-6, blank after
        {1, 28, "22"},       // ー matches the built-in long vowel cell
        {1, 40, "31"},       // “ matches the built-in opening quote
        {1, 41, "13"},       // ” matches the built-in closing quote
        {1, 54, "KK11"},     // 「 dots 3-6
        {1, 55, "HH11"},     // 」
        {1, 83, "0374"},     // ％ foreign-letter indicator and p
        {1, 104, "KK222252SS"}, // →
        {2, 1, "174023SS"},  // ① numeric indicator, 1, dots 2-5-6
        {2, 55, ""},         // Å
        {2, 56, "037474"},   // ‰
    };
    for (const Case& c : cases) {
        const char* word = c.list == 1 ? dictionary->list1[c.word] : dictionary->list2[c.word];
        EXPECT_STREQ(word, c.expected) << "list " << c.list << " word " << c.word;
    }
}


// A data file is read whole however far its limit lies beyond its size,
// and cut at the limit when larger: the buffer follows the file, not the
// limit.
TEST(DataFolderRead, GivesTheFileUpToTheLimit)
{
    const std::string folder = ::testing::TempDir() + "data-folder-read/";
    std::filesystem::create_directories(folder);
    std::string large;
    for (int i = 0; large.size() < 70000; ++i)
        large += "行" + std::to_string(i) + "\n";
    struct Case {
        std::string content;
        std::size_t limit;
    };
    const std::vector<Case> cases = {
        {"", 64 << 20},           {"漢字", 0},
        {"漢字", 3},              {"漢字", 6},
        {"漢字", 7},              {large, large.size() - 1},
        {large, large.size()},    {large, large.size() + 1},
        {large, 64 << 20},
    };
    DataFolder files(folder);
    for (const Case& c : cases) {
        {
            std::ofstream out(folder + "file", std::ios::binary | std::ios::trunc);
            out << c.content;
        }
        std::string bytes = "left over";
        ASSERT_TRUE(files.read("file", c.limit, bytes)) << c.content.size() << " bytes, limit " << c.limit;
        EXPECT_EQ(bytes, c.content.substr(0, c.limit)) << c.content.size() << " bytes, limit " << c.limit;
        EXPECT_LE(bytes.capacity(), c.content.size() + 4096 + 32) << "limit " << c.limit;
    }
    std::string bytes;
    EXPECT_FALSE(files.read("missing", 100, bytes));
}

} // namespace
} // namespace sorelume
