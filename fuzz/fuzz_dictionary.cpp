// SPDX-License-Identifier: LGPL-2.1-or-later
// The dictionary loader on arbitrary file contents, then conversions that
// reach every table: kana, digits, Latin and Greek letters, symbols of both
// symbol word lists, kanji, kanji numerals and user-defined characters.
//
// Input: byte 0 says which files are missing (bit 0 KIGOU1.DIC, bit 1
// KIGOU2.DIC, bit 2 kanjcodg.tbl) and whether a kanjcodg.tbl too short to
// load is filled up with empty records (bit 3); bytes 1-2 and 3-4
// (little-endian) are the lengths of KIGOU1.DIC and KIGOU2.DIC, which
// follow; kanjcodg.tbl is the rest.
#include "FuzzSupport.h"

#include <cstdint>
#include <memory>
#include <string>


using namespace sorelume;
using namespace sorelume::fuzz;

namespace {

// The three files in memory; a missing one is absent.
class FuzzedFiles final : public DataFileSource {
public:
    std::string kigou1, kigou2, kanji;
    unsigned missing = 0;

    bool read(const char* name, std::size_t limit, std::string& bytes) override
    {
        const std::string n = name;
        const unsigned bit = n == "KIGOU1.DIC" ? 1 : n == "KIGOU2.DIC" ? 2 : 4;
        if (missing & bit)
            return false;
        const std::string& file = bit == 1 ? kigou1 : bit == 2 ? kigou2 : kanji;
        bytes = file.substr(0, limit);
        return true;
    }
};

std::size_t takeLength(const std::uint8_t*& data, std::size_t& size)
{
    std::size_t length = 0;
    if (size >= 2) {
        length = static_cast<std::size_t>(data[0] | (data[1] << 8));
        data += 2;
        size -= 2;
    } else {
        data += size;
        size = 0;
    }
    return length < size ? length : size;
}

// Texts in Shift-JIS, as the Convert command gets them.
const char* const kTexts[] = {
    // カナ１２ ａｂＡＢ Αα ω かがぱきゃっー
    "\x83\x4a\x83\x69\x82\x50\x82\x51\x81\x40\x82\x81\x82\x82\x82\x60\x82\x61\x81\x40\x83\x9f\x83\xbf"
    "\x81\x40\x83\xd6\x82\xa9\x82\xaa\x82\xcf\x82\xab\x82\xe1\x82\xc1\x81\x5b",
    // 。、「」（）！？・… ＃＄％＆＊＠ ①⑳ⅠⅩ㍉㌔∮∑ ∩∪ Å‰ ｀ 〟
    "\x81\x42\x81\x41\x81\x75\x81\x76\x81\x69\x81\x6a\x81\x49\x81\x48\x81\x45\x81\x63\x81\x40\x81\x94"
    "\x81\x90\x81\x93\x81\x95\x81\x96\x81\x97\x81\x40\x87\x40\x87\x53\x87\x54\x87\x5d\x87\x5f\x87\x63"
    "\x87\x92\x87\x94\x81\x40\x81\xbf\x81\xbe\x81\x40\x81\xf0\x81\xf1\x81\x40\x81\x4d\x81\x40\x87\x81",
    // 日本語漢字 一二三十百千 〇 亜腕 弌熙 ＠＃
    "\x93\xfa\x96\x7b\x8c\xea\x8a\xbf\x8e\x9a\x81\x40\x88\xea\x93\xf1\x8e\x4f\x8f\x5c\x95\x53\x90\xe7"
    "\x81\x40\x81\x5a\x81\x40\x88\x9f\x98\x72\x81\x40\x98\x9f\xea\xa4\x81\x40\x81\x97\x81\x94",
    // User-defined characters and extended codes: F040 F07E F140 F9FC ED40 EEFC FA40
    "\xf0\x40\xf0\x7e\xf1\x40\xf9\xfc\xed\x40\xee\xfc\xfa\x40",
    // Half-width: ABC abc 123 ｶﾞｷﾞﾊﾟ ~|{} and direct cells 3f 8008
    "ABC abc 123 \xb6\xde\xb7\xde\xca\xdf ~|{} 3f8008",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const unsigned missing = data[0];
    ++data;
    --size;
    std::size_t length1 = takeLength(data, size);
    const std::uint8_t* file1 = data;
    data += length1;
    size -= length1;
    std::size_t length2 = takeLength(data, size);
    const std::uint8_t* file2 = data;
    data += length2;
    size -= length2;
    FuzzedFiles files;
    files.missing = missing;
    files.kigou1.assign(reinterpret_cast<const char*>(file1), length1);
    files.kigou2.assign(reinterpret_cast<const char*>(file2), length2);
    files.kanji.assign(reinterpret_cast<const char*>(data), size);
    constexpr std::size_t kLevelBytes = 3 * Dictionary::kLevelKanjiRecords;
    if ((missing & 8) && size < kLevelBytes) {
        files.kanji.resize(kLevelBytes, '\0');
        size = kLevelBytes;
    }

    auto dictionary = std::make_unique<Dictionary>();
    const LoadResult result = loadDictionaries(*dictionary, files);

    // A missing or damaged file is reported, in the fixed order, with its
    // message.
    const LoadResult expected = (missing & 1)   ? LoadResult::Kigou1Missing
                                : length1 < static_cast<std::size_t>(Dictionary::kKigou1Size)
                                                ? LoadResult::Kigou1Damaged
                                : (missing & 2) ? LoadResult::Kigou2Missing
                                : length2 == 0  ? LoadResult::Kigou2Damaged
                                : (missing & 4) ? LoadResult::KanjiTableMissing
                                : size < kLevelBytes ? LoadResult::KanjiTableDamaged
                                                : LoadResult::Loaded;
    SORELUME_CHECK(result == expected, static_cast<long>(result), static_cast<long>(expected));
    SORELUME_CHECK((result == LoadResult::Loaded) == (loadMessage(result)[0] == 0));
    if (result != LoadResult::Loaded)
        return 0;

    // Every table entry stays within its room and is zero-terminated.
    const Dictionary& d = *dictionary;
    for (const auto& e : d.section2)
        SORELUME_CHECK(e[2] == 0);
    for (const auto& e : d.section4)
        SORELUME_CHECK(e[2] == 0);
    for (const auto& w : d.list1)
        SORELUME_CHECK(std::strlen(w) <= Dictionary::kList1WordLength);
    for (const auto& w : d.list2)
        SORELUME_CHECK(std::strlen(w) <= Dictionary::kList2WordLength);
    SORELUME_CHECK(d.kanjiRecordCount >= 0 && d.kanjiRecordCount <= Dictionary::kKanjiRecords,
                   d.kanjiRecordCount);
    SORELUME_CHECK(static_cast<std::size_t>(d.kanjiRecordCount) == (size + 2) / 3 ||
                       d.kanjiRecordCount == Dictionary::kKanjiRecords,
                   d.kanjiRecordCount, static_cast<long>(size));
    for (const auto& r : d.kanji)
        SORELUME_CHECK(r[3] == 0);

    const Tables tables(std::move(dictionary));
    Translator translator(tables);
    static Conversion conversion;
    for (int round = 0; round < 2; ++round) {
        for (const char* text : kTexts) {
            const Translation t = convert(translator, text, conversion);
            checkAfterConvert(t, conversion, true);
        }
    }
    return 0;
}
