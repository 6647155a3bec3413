// SPDX-License-Identifier: LGPL-2.1-or-later
// Builds name-readings.tsv, the readings of people's full names, from the
// SKK dictionaries of full names and of name parts, SKK-JISYO.fullname and
// SKK-JISYO.jinmei (Debian package skkdic-extra).
//
// Usage: make_name_readings <SKK-JISYO.fullname> <SKK-JISYO.jinmei> [<SKK-JISYO.L>] <name-readings.tsv>
//
// Both are EUC-JIS-2004 text, each entry a line "よみ /候補/候補;注釈/". A full
// name of three kanji or more with one reading is kept where the name
// parts' dictionary divides it one way only into a family name and a given
// name, each written and read as a part it lists (孫|正義: そん|まさよし);
// the division is what the program spaces. Names the SKK dictionary
// SKK-JISYO.L, when given, holds as a word are left out: they are words too.
// The output is UTF-8, one "name<TAB>family name's characters<TAB>katakana
// family name<SPACE>katakana given name" a line, sorted by bytes.

#include "DataGen.h"
#include "SkkDictionary.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace sorelume::datagen;

namespace {

// The characters of a word of kanji (々 after the first), or empty when it
// is anything else.
std::vector<std::string> kanjiOf(std::string_view word) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < word.size();) {
        std::size_t n = 0;
        long c = decodeUtf8(word.substr(i), n);
        if (c < 0 || !(isKanji(c) || (c == kIterationMark && !characters.empty()))) return {};
        characters.emplace_back(word.substr(i, n));
        i += n;
    }
    return characters;
}

using Readings = std::map<std::string, std::set<std::string>>; // kanji word -> its katakana readings

// The candidates of an SKK dictionary that are words of fewestKanji kanji
// or more, with their readings; package names the Debian package that
// installs the file, for the message when it cannot be read.
Readings readSkk(const char* path, const char* package, std::size_t fewestKanji) {
    Readings readings;
    readSkkDictionary(path, package,
                      [&](std::string_view reading, const std::vector<std::string_view>& candidates) {
                          for (std::string_view candidate : candidates)
                              if (kanjiOf(candidate).size() >= fewestKanji)
                                  readings[std::string(candidate)].emplace(reading);
                      });
    return readings;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: make_name_readings <SKK-JISYO.fullname> <SKK-JISYO.jinmei> [<SKK-JISYO.L>] "
                             "<name-readings.tsv>\n");
        return 2;
    }
    try {
        const Readings fullNames = readSkk(argv[1], "skkdic-extra", 3);
        const Readings parts = readSkk(argv[2], "skkdic-extra", 1);
        const Readings words = argc == 5 ? readSkk(argv[3], "skkdic", 3) : Readings{};
        const char* outPath = argv[argc - 1];
        if (fullNames.empty()) fail(argv[1], "no full name found: is this SKK-JISYO.fullname?");
        if (parts.empty()) fail(argv[2], "no name found: is this SKK-JISYO.jinmei?");
        std::string out;
        for (const auto& [name, readings] : fullNames) { // std::map: sorted by bytes
            if (readings.size() != 1 || words.count(name)) continue;
            const std::string& reading = *readings.begin();
            const std::vector<std::string> characters = kanjiOf(name);
            std::size_t divisions = 0, familyCharacters = 0;
            std::string spelled;
            std::string family;
            for (std::size_t k = 1; k < characters.size(); ++k) {
                family += characters[k - 1];
                auto familyReadings = parts.find(family);
                auto givenReadings = parts.find(name.substr(family.size()));
                if (familyReadings == parts.end() || givenReadings == parts.end()) continue;
                for (const std::string& familyReading : familyReadings->second) {
                    if (familyReading.size() >= reading.size() || reading.compare(0, familyReading.size(), familyReading) != 0)
                        continue;
                    if (!givenReadings->second.count(reading.substr(familyReading.size()))) continue;
                    ++divisions;
                    familyCharacters = k;
                    spelled = familyReading + ' ' + reading.substr(familyReading.size());
                }
            }
            if (divisions != 1) continue;
            out += name;
            out += '\t';
            out += std::to_string(familyCharacters);
            out += '\t';
            out += spelled;
            out += '\n';
        }
        if (out.empty()) fail(argv[1], "no full name could be divided into its parts");
        writeFileAtomically(outPath, out);
    } catch (const GenerationError& error) {
        std::fprintf(stderr, "make_name_readings: %s\n", error.message.c_str());
        return 1;
    }
    return 0;
}
