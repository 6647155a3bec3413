// SPDX-License-Identifier: LGPL-2.1-or-later
#include "engine/Dictionary.h"

#include "engine/Messages.h"

#include <cstdio>
#include <cstring>

namespace sorelume {

namespace {

// KIGOU2.DIC holds 201 lines of at most 76 characters; a file many times
// that size is not read further. The line ends do not count against the
// budget, so a little more than it is read.
constexpr long kKigou2ReadLimit = 1L << 20;
constexpr std::size_t kKigou2Bytes = kKigou2ReadLimit + 1024;
constexpr std::size_t kKanjiTableBytes = 3 * Dictionary::kKanjiRecords;

// The bytes of a file, read one at a time as a stream.
class ByteStream {
public:
    explicit ByteStream(const std::string& bytes) : bytes_(bytes) {}
    int get() { return at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_++]) : EOF; }

private:
    const std::string& bytes_;
    std::size_t at_ = 0;
};

// Copies a hex entry of two bytes at a time.
void readHexEntries(const char*& at, char (*entries)[3], int count)
{
    for (int i = 0; i < count; ++i, at += 2) {
        entries[i][0] = at[0];
        entries[i][1] = at[1];
        entries[i][2] = 0;
    }
}

// Reads the six sections of a file of at least kKigou1Size bytes.
void readKigou1(Dictionary& d, const std::string& bytes)
{
    const auto* record = reinterpret_cast<const unsigned char*>(bytes.data());
    for (int k = 1; k <= Dictionary::kSection1Records; ++k, record += 4) {
        d.section1[k].key = static_cast<std::uint16_t>(record[0] | (record[1] << 8));
        d.section1[k].value = static_cast<std::uint16_t>(record[2] | (record[3] << 8));
    }
    const char* at = bytes.data() + 4 * Dictionary::kSection1Records;
    readHexEntries(at, d.section2 + 1, Dictionary::kSection2Entries);
    readHexEntries(at, d.section3 + 1, Dictionary::kSection3Entries);
    readHexEntries(at, d.section4, Dictionary::kUserDefinedEntries);
    readHexEntries(at, d.section5, Dictionary::kUserDefinedEntries);
    readHexEntries(at, d.section6, Dictionary::kUserDefinedEntries);
}

// Reads one text line (LF or CR LF) and keeps its symbol word: the bytes
// before the first space, cut at the word limit. The rest of a line longer
// than the format allows is skipped, so one long line never spills into the
// next word. Returns false at the end of the file.
bool readWordLine(ByteStream& f, char* word, int wordLimit, long& budget)
{
    int length = 0;
    bool inWord = true;
    int c = f.get();
    if (c == EOF || budget <= 0)
        return false;
    while (c != EOF && c != '\n' && --budget > 0) {
        if (c == ' ' || c == '\r')
            inWord = false;
        else if (inWord && length < wordLimit)
            word[length++] = static_cast<char>(c);
        c = f.get();
    }
    word[length] = 0;
    return true;
}

void readKigou2(Dictionary& d, const std::string& bytes)
{
    ByteStream f(bytes);
    bool more = true;
    long budget = kKigou2ReadLimit;
    for (int k = 1; k <= Dictionary::kList1Words && more; ++k)
        more = readWordLine(f, d.list1[k], Dictionary::kList1WordLength, budget);
    for (int k = 1; k <= Dictionary::kList2Words && more; ++k)
        more = readWordLine(f, d.list2[k], Dictionary::kList2WordLength, budget);
}

void readKanjiTable(Dictionary& d, const std::string& bytes)
{
    int k = 1;
    for (std::size_t at = 0; k <= Dictionary::kKanjiRecords && at < bytes.size(); ++k, at += 3) {
        std::uint8_t* record = d.kanji[k];
        for (std::size_t i = 0; i < 4; ++i)
            record[i] = i < 3 && at + i < bytes.size() ? static_cast<std::uint8_t>(bytes[at + i]) : 0;
    }
    d.kanjiRecordCount = k - 1;
}

} // namespace

void Dictionary::clear()
{
    std::memset(this, 0, sizeof *this);
    indexSection1();
}

void Dictionary::indexSection1()
{
    for (std::int32_t& value : section1ValueOfKey)
        value = -1;
    // From the last record back, so that the first record of a key wins.
    for (int i = kSection1Records; i >= 1; --i)
        if (section1[i].key < kIndexedKeys)
            section1ValueOfKey[section1[i].key] = section1[i].value;
}

int Dictionary::section1ValueBeyondIndex(std::uint16_t key) const
{
    for (int i = 1; i <= kSection1Records; ++i)
        if (section1[i].key == key)
            return section1[i].value;
    return -1;
}

const char* loadMessage(LoadResult result)
{
    switch (result) {
    case LoadResult::Loaded: return "";
    case LoadResult::Kigou1Missing: return message::kKigou1Missing;
    case LoadResult::Kigou2Missing: return message::kKigou2Missing;
    case LoadResult::KanjiTableMissing: return message::kKanjiTableMissing;
    case LoadResult::Kigou1Damaged:
    case LoadResult::Kigou2Damaged:
    case LoadResult::KanjiTableDamaged: return message::kDictionaryDamaged;
    }
    return "";
}

LoadResult loadDictionaries(Dictionary& dictionary, DataFileSource& files)
{
    dictionary.clear();
    std::string bytes;
    if (!files.read("KIGOU1.DIC", static_cast<std::size_t>(Dictionary::kKigou1Size), bytes))
        return LoadResult::Kigou1Missing;
    if (bytes.size() < static_cast<std::size_t>(Dictionary::kKigou1Size))
        return LoadResult::Kigou1Damaged;
    readKigou1(dictionary, bytes);
    dictionary.indexSection1();

    if (!files.read("KIGOU2.DIC", kKigou2Bytes, bytes))
        return LoadResult::Kigou2Missing;
    if (bytes.empty())
        return LoadResult::Kigou2Damaged;
    readKigou2(dictionary, bytes);

    if (!files.read("kanjcodg.tbl", kKanjiTableBytes, bytes))
        return LoadResult::KanjiTableMissing;
    if (bytes.size() < 3 * static_cast<std::size_t>(Dictionary::kLevelKanjiRecords))
        return LoadResult::KanjiTableDamaged;
    readKanjiTable(dictionary, bytes);
    return LoadResult::Loaded;
}

} // namespace sorelume
