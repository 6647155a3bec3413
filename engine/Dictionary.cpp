// SPDX-License-Identifier: LGPL-2.1-or-later
#include "engine/Dictionary.h"

#include "engine/Messages.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace sorelume {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Only a regular file is opened: a folder reads as nothing, and a pipe or a
// device (a FIFO, /dev/zero) could hold the start-up forever.
File openFile(const std::string& folder, const char* name)
{
    std::error_code error;
    const std::string path = folder + name;
    if (!std::filesystem::is_regular_file(path, error))
        return nullptr;
    return File(std::fopen(path.c_str(), "rb"));
}

// KIGOU2.DIC holds 201 lines of at most 76 characters; a file many times
// that size is not read further.
constexpr long kKigou2ReadLimit = 1L << 20;

// Reads up to two bytes of a hex entry; what the file does not fill stays 0.
void readHexEntries(std::FILE* f, char (*entries)[3], int count)
{
    for (int i = 0; i < count; ++i) {
        std::size_t got = std::fread(entries[i], 1, 2, f);
        for (std::size_t k = got; k < 3; ++k)
            entries[i][k] = 0;
    }
}

// Reads the six sections; false when the file ends before their last byte.
bool readKigou1(Dictionary& d, std::FILE* f)
{
    for (int k = 1; k <= Dictionary::kSection1Records; ++k) {
        unsigned char record[4] = {0, 0, 0, 0};
        if (std::fread(record, 1, 4, f) == 0)
            break;
        d.section1[k].key = static_cast<std::uint16_t>(record[0] | (record[1] << 8));
        d.section1[k].value = static_cast<std::uint16_t>(record[2] | (record[3] << 8));
    }
    readHexEntries(f, d.section2 + 1, Dictionary::kSection2Entries);
    readHexEntries(f, d.section3 + 1, Dictionary::kSection3Entries);
    readHexEntries(f, d.section4, Dictionary::kUserDefinedEntries);
    readHexEntries(f, d.section5, Dictionary::kUserDefinedEntries);
    readHexEntries(f, d.section6, Dictionary::kUserDefinedEntries);
    return std::ftell(f) == Dictionary::kKigou1Size;
}

// Reads one text line (LF or CR LF) and keeps its symbol word: the bytes
// before the first space, cut at the word limit. The rest of a line longer
// than the format allows is skipped, so one long line never spills into the
// next word. Returns false at the end of the file.
bool readWordLine(std::FILE* f, char* word, int wordLimit, long& budget)
{
    int length = 0;
    bool inWord = true;
    int c = std::fgetc(f);
    if (c == EOF || budget <= 0)
        return false;
    while (c != EOF && c != '\n' && --budget > 0) {
        if (c == ' ' || c == '\r')
            inWord = false;
        else if (inWord && length < wordLimit)
            word[length++] = static_cast<char>(c);
        c = std::fgetc(f);
    }
    word[length] = 0;
    return true;
}

void readKigou2(Dictionary& d, std::FILE* f)
{
    bool more = true;
    long budget = kKigou2ReadLimit;
    for (int k = 1; k <= Dictionary::kList1Words && more; ++k)
        more = readWordLine(f, d.list1[k], Dictionary::kList1WordLength, budget);
    for (int k = 1; k <= Dictionary::kList2Words && more; ++k)
        more = readWordLine(f, d.list2[k], Dictionary::kList2WordLength, budget);
}

void readKanjiTable(Dictionary& d, std::FILE* f)
{
    int k = 1;
    for (; k <= Dictionary::kKanjiRecords; ++k) {
        std::uint8_t* record = d.kanji[k];
        std::size_t got = std::fread(record, 1, 3, f);
        if (got == 0)
            break;
        for (std::size_t i = got; i < 4; ++i)
            record[i] = 0;
        record[3] = 0;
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

LoadResult loadDictionaries(Dictionary& dictionary, const std::string& folder, MessageBox& messages)
{
    dictionary.clear();
    File kigou1 = openFile(folder, "KIGOU1.DIC");
    if (!kigou1) {
        messages.show(text::kKigou1Missing, text::kErrorCaption);
        return LoadResult::Kigou1Missing;
    }
    const bool whole = readKigou1(dictionary, kigou1.get());
    kigou1.reset();
    if (!whole) {
        dictionary.clear();
        messages.show(text::kKigou1Damaged, text::kErrorCaption);
        return LoadResult::Kigou1Damaged;
    }
    dictionary.indexSection1();

    File kigou2 = openFile(folder, "KIGOU2.DIC");
    if (!kigou2) {
        messages.show(text::kKigou2Missing, text::kErrorCaption);
        return LoadResult::Kigou2Missing;
    }
    readKigou2(dictionary, kigou2.get());
    kigou2.reset();

    File kanji = openFile(folder, "kanjcodg.tbl");
    if (!kanji) {
        messages.show(text::kKanjiTableMissing, text::kErrorCaption);
        return LoadResult::KanjiTableMissing;
    }
    readKanjiTable(dictionary, kanji.get());
    return LoadResult::Loaded;
}

} // namespace sorelume
