// SPDX-License-Identifier: LGPL-2.1-or-later
// Spells each line of standard input and prints the spelling, one line
// each; with --sources, the source offset of every character after a tab.
// Used by the conformance runner (one process for the whole suite). The
// readings of kanji compounds and of full names are the build's generated
// files unless --compound-readings or --name-readings names another (an
// empty name: none).
#include "reading/Spelling.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    using namespace sorelume::reading;
    std::string folder, userDictionary;
    // The default is the data-folder macro joined straight to the table's file name. An explicit
    // `--compound-readings` replaces it, and an empty value leaves the string empty so the table
    // is skipped below.
    std::string compoundReadings = std::string(SORELUME_DATA_DIR) + std::string(CompoundReadings::kFileName);
    std::string nameReadings = std::string(SORELUME_DATA_DIR) + std::string(CompoundReadings::kNamesFileName);
    bool sources = false;
    for (int i = 1; i < argc; ++i) {
        // An option that takes a value matches only when a value follows it; a trailing
        // `--dictionary` falls through to the usage message. When an option is repeated, the last
        // value wins.
        if (std::strcmp(argv[i], "--dictionary") == 0 && i + 1 < argc) folder = argv[++i];
        else if (std::strcmp(argv[i], "--user-dict") == 0 && i + 1 < argc) userDictionary = argv[++i];
        else if (std::strcmp(argv[i], "--compound-readings") == 0 && i + 1 < argc) compoundReadings = argv[++i];
        else if (std::strcmp(argv[i], "--name-readings") == 0 && i + 1 < argc) nameReadings = argv[++i];
        else if (std::strcmp(argv[i], "--sources") == 0) sources = true;
        else {
            std::fprintf(stderr, "usage: %s [--dictionary FOLDER] [--user-dict FILE] [--compound-readings FILE] [--name-readings FILE] [--sources]\n", argv[0]);
            // Exit status 2 marks bad arguments and 1 a dictionary that would not open, so the
            // runner can tell them apart.
            return 2;
        }
    }
    DictionaryOpening opening = MecabDictionary::open(folder);
    if (!opening) {
        std::fprintf(stderr, "%s\n", opening.error.c_str());
        return 1;
    }
    std::shared_ptr<const UserDictionary> user;
    if (!userDictionary.empty()) {
        // Problem lines are reported with their line numbers, but the dictionary is still used
        // with the lines that parsed.
        auto loaded = std::make_shared<UserDictionary>(UserDictionary::load(userDictionary));
        for (const auto& problem : loaded->problems())
            std::fprintf(stderr, "%s:%zu: %s\n", userDictionary.c_str(), problem.line, problem.reason.c_str());
        user = loaded;
    }
    std::shared_ptr<const CompoundReadings> readings;
    if (!compoundReadings.empty()) {
        CompoundReadingsOpening loaded = CompoundReadings::load(compoundReadings);
        // A table that fails to load is only reported; spelling goes on, and `readings` takes
        // whatever the opening holds.
        if (!loaded) std::fprintf(stderr, "%s: kanji compounds are read with MeCab alone\n", loaded.error.c_str());
        readings = loaded.readings;
    }
    std::shared_ptr<const CompoundReadings> names;
    if (!nameReadings.empty()) {
        CompoundReadingsOpening loaded = CompoundReadings::load(nameReadings);
        if (!loaded) std::fprintf(stderr, "%s: full names are read with MeCab alone\n", loaded.error.c_str());
        names = loaded.readings;
    }
    // A table or user dictionary that was skipped reaches the speller as an empty pointer.
    Speller speller(opening.dictionary->newAnalyzer(), user, readings, names);
    // One `Spelling` is reused for every input line.
    Spelling spelling;
    // Input is read only through `cin` and output written only through stdio, so unsyncing them
    // mixes no stream.
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        speller.spell(line, spelling);
        std::fwrite(spelling.text.data(), 1, spelling.text.size(), stdout);
        if (sources) {
            std::fputc('\t', stdout);
            // Offsets are separated by single spaces with none before the first; sources {0, 0, 3}
            // print as "0 0 3".
            for (std::size_t i = 0; i < spelling.sources.size(); ++i)
                std::fprintf(stdout, i ? " %zu" : "%zu", spelling.sources[i]);
        }
        std::fputc('\n', stdout);
        // Diagnostics go to stderr after the line's spelling is written, each with its byte offset
        // in the input line.
        for (const auto& d : spelling.diagnostics) std::fprintf(stderr, "%zu: %s\n", d.offset, d.message.c_str());
    }
    return 0;
}
