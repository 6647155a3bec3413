// SPDX-License-Identifier: LGPL-2.1-or-later
// Builds compound-readings.tsv, the readings of kanji compounds, from the
// SKK dictionary SKK-JISYO.L (Debian package skkdic).
//
// Usage: make_compound_readings <SKK-JISYO.L> <compound-readings.tsv>
//
// SKK-JISYO.L is EUC-JIS-2004 text; each entry a line "よみ /候補/候補;注釈/".
// The kana system asks it for compounds its morphological dictionary does
// not hold whole, so only these are kept: entries without okurigana whose
// reading is kana only and whose candidate is two kanji or more (々
// counted), or a kanji followed by kanji and kana (idioms and compounds
// written with okurigana or a particle inside: 猫の額), whose kana
// stand in the reading where the kanji around them leave room for them,
// with one reading among all the entries that write it (a compound written
// alike but read two ways cannot be read from the table).
// A kanji of its own is kept too, with the reading under which it stands
// nearest the front of the candidates, counted as a share of their number
// (SKK lists the likelier kanji first, and a reading many kanji share
// lists many; on equal shares the shorter reading, mostly the Chinese
// one): the program reads a kanji the morphological dictionary has no
// word for by it.
// The output is UTF-8, one "compound<TAB>katakana reading" a line, sorted
// by bytes, so that the program can search it as one block.

#include "DataGen.h"
#include "SkkDictionary.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace sorelume::datagen;

namespace {

bool isKana(long c) { return (c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC; }

long toKatakana(long c) { return c >= 0x3041 && c <= 0x3096 ? c + 0x60 : c; }

// Whether a candidate is a compound of two kanji or more, 々 included.
bool isKanjiCompound(std::string_view word) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < word.size(); ++count) {
        std::size_t n = 0;
        long c = decodeUtf8(word.substr(i), n);
        if (c < 0) return false;
        if (!isKanji(c) && !(c == kIterationMark && count > 0)) return false;
        i += n;
    }
    return count >= 2;
}

// The kanji a candidate is when it is one kanji alone, or -1.
long singleKanji(std::string_view word) {
    std::size_t n = 0;
    long c = decodeUtf8(word, n);
    return c >= 0 && n == word.size() && isKanji(c) ? c : -1;
}

// A kanji's likeliest reading so far: its place among the candidates.
struct KanjiReading {
    std::size_t place = 0;
    std::size_t candidates = 1;
    std::string reading;
    bool betterThan(const KanjiReading& other) const {
        // place / candidates < other.place / other.candidates
        const std::size_t share = place * other.candidates, otherShare = other.place * candidates;
        if (share != otherShare) return share < otherShare;
        if (reading.size() != other.reading.size()) return reading.size() < other.reading.size();
        return reading < other.reading;
    }
};

// Whether a candidate starts with a kanji and mixes kanji (々 after the
// first) with kana only.
bool isKanjiAndKana(std::string_view word) {
    bool kana = false;
    for (std::size_t i = 0, count = 0; i < word.size(); ++count) {
        std::size_t n = 0;
        long c = decodeUtf8(word.substr(i), n);
        if (c < 0) return false;
        const bool kanji = isKanji(c) || (c == kIterationMark && count > 0);
        if (count == 0 && !kanji) return false;
        if (!kanji && !isKana(c)) return false;
        kana = kana || !kanji;
        i += n;
    }
    return kana;
}

// Whether reading (katakana) can be the reading of word: each kana of word
// stands for itself, each run of kanji for one kana or more. An entry
// whose kana are not in its reading is a conversion, not a word's spelling.
bool readingFits(std::string_view word, std::string_view reading) {
    if (word.empty()) return reading.empty();
    std::size_t n = 0;
    long c = decodeUtf8(word, n);
    if (!isKanji(c) && c != kIterationMark) {
        std::size_t m = 0;
        if (reading.empty() || decodeUtf8(reading, m) != toKatakana(c)) return false;
        return readingFits(word.substr(n), reading.substr(m));
    }
    while (n < word.size()) { // the whole run of kanji
        std::size_t next = 0;
        long d = decodeUtf8(word.substr(n), next);
        if (!isKanji(d) && d != kIterationMark) break;
        n += next;
    }
    for (std::size_t taken = 0, m = 0; taken < reading.size();) {
        decodeUtf8(reading.substr(taken), m);
        taken += m;
        if (readingFits(word.substr(n), reading.substr(taken))) return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_compound_readings <SKK-JISYO.L> <compound-readings.tsv>\n");
        return 2;
    }
    try {
        std::map<std::string, std::vector<std::string>> readings; // compound -> its readings
        std::map<std::string, KanjiReading> kanjiReadings;         // kanji -> its likeliest reading
        const std::size_t lines = readSkkDictionary(
            argv[1], "skkdic", [&](std::string_view reading, const std::vector<std::string_view>& candidates) {
                const std::size_t candidateCount = std::max<std::size_t>(candidates.size(), 1);
                for (std::size_t place = 0; place < candidates.size(); ++place) {
                    const std::string_view candidate = candidates[place];
                    if (singleKanji(candidate) >= 0) {
                        KanjiReading here{place, candidateCount, std::string(reading)};
                        auto [kept, added] = kanjiReadings.try_emplace(std::string(candidate), here);
                        if (!added && here.betterThan(kept->second)) kept->second = here;
                        continue;
                    }
                    if (!isKanjiCompound(candidate) &&
                        !(isKanjiAndKana(candidate) && readingFits(candidate, reading)))
                        continue;
                    std::vector<std::string>& known = readings[std::string(candidate)];
                    if (std::find(known.begin(), known.end(), reading) == known.end()) known.emplace_back(reading);
                }
            });
        if (lines == 0) fail(argv[1], "the SKK dictionary is empty");
        std::map<std::string, std::string> entries; // sorted by bytes, as the program searches them
        std::size_t kept = 0;
        for (const auto& [compound, known] : readings) {
            if (known.size() != 1) continue;
            entries.emplace(compound, known.front());
            ++kept;
        }
        for (const auto& [kanji, likeliest] : kanjiReadings) entries.emplace(kanji, likeliest.reading);
        std::string out;
        for (const auto& [word, reading] : entries) {
            out += word;
            out += '\t';
            out += reading;
            out += '\n';
        }
        if (kept == 0) fail(argv[1], "no kanji compound found: is this SKK-JISYO.L?");
        writeFileAtomically(argv[2], out);
    } catch (const GenerationError& error) {
        std::fprintf(stderr, "make_compound_readings: %s\n", error.message.c_str());
        return 1;
    }
    return 0;
}
