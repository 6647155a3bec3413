// SPDX-License-Identifier: LGPL-2.1-or-later
// The Braille tables read from KIGOU1.DIC, KIGOU2.DIC and kanjcodg.tbl.
#pragma once

#include "engine/Translator.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace sorelume {

struct Dictionary {
    struct DotRecord {
        std::uint16_t key;
        std::uint16_t value;
    };
    // KIGOU1 sections. Index 0 of the sections numbered from 1 stays unused;
    // hex entries are two characters and a terminating zero.
    static constexpr int kSection1Records = 90;
    static constexpr int kSection2Entries = 56;
    static constexpr int kSection3Entries = 81;
    static constexpr int kUserDefinedEntries = 256;
    static constexpr long kKigou1Size = 2170;
    // KIGOU2 symbol words.
    static constexpr int kList1Words = 108;
    static constexpr int kList2Words = 93;
    static constexpr int kList1WordLength = 10;
    static constexpr int kList2WordLength = 16;
    static constexpr int kLineLimit = 76;
    // kanjcodg.tbl records, numbered from 1.
    static constexpr int kKanjiRecords = 6899;
    // The records of the kanji of both levels, which every table holds;
    // the extended codes follow them.
    static constexpr int kLevelKanjiRecords = 6355;

    DotRecord section1[kSection1Records + 1];
    char section2[kSection2Entries + 1][3];
    char section3[kSection3Entries + 1][3];
    char section4[kUserDefinedEntries][3];
    char section5[kUserDefinedEntries][3];
    char section6[kUserDefinedEntries][3];
    char list1[kList1Words + 1][kList1WordLength + 1];
    char list2[kList2Words + 1][kList2WordLength + 1];
    std::uint8_t kanji[kKanjiRecords + 1][4];
    int kanjiRecordCount;

    // The dot lookup's index of section 1: for each key below kIndexedKeys
    // the value of the first record that holds it (-1 for none). Digits,
    // Latin letters and kana all have keys far below it.
    static constexpr int kIndexedKeys = 1024;
    std::int32_t section1ValueOfKey[kIndexedKeys];

    void clear();
    // Rebuilds the index after section 1 has changed (the loader does it).
    void indexSection1();
    // The value of the first section 1 record with this key, or -1.
    int section1Value(std::uint16_t key) const
    {
        return key < kIndexedKeys ? section1ValueOfKey[key] : section1ValueBeyondIndex(key);
    }
    int section1ValueBeyondIndex(std::uint16_t key) const;
};

// Reads the three files in the fixed order; loading stops at the first
// missing or damaged one. A file counts as damaged when the tables would
// lose cells without a word: a KIGOU1.DIC shorter than its 2170 bytes (the
// kana and digits), an empty KIGOU2.DIC (every symbol), a kanjcodg.tbl
// without a record for every kanji of both levels. Long lines, long words
// and surplus records are cut so that no table is overrun, and no file is
// read past a bound well above its format's size.
LoadResult loadDictionaries(Dictionary& dictionary, DataFileSource& files);

} // namespace sorelume
