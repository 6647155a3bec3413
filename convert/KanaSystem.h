// SPDX-License-Identifier: LGPL-2.1-or-later
// The kana system behind the pipeline: MeCab readings and word spacing
// (reading/Spelling.h) spelled in Braille kana, then written as 6-dot
// cells (reading/KanaBraille.h), with every cell's source in the text.
#pragma once

#include "convert/Pipeline.h"
#include "engine/Translator.h"

#include <cstddef>
#include <string>
#include <vector>

namespace sorelume {

struct KanaOptions {
    // The MeCab dictionary's folder; empty for the default one.
    std::string dictionaryFolder;
    // The user dictionary; empty for the default path, read when it exists.
    std::string userDictionary;
    // Reads the user dictionary's file (by its path). The doors give
    // platform's DataFolder, which opens without waiting, so that a FIFO
    // put in the file's place never holds the start. Null: the standard
    // library reads it, after checking that it is a regular file.
    DataFileSource* files = nullptr;
    // The folder of the generated data files, where the readings of kanji
    // compounds (compound-readings.tsv) lie; empty: read without them.
    std::string dataFolder{};
};

// A malformed line of the user dictionary, or line 0 when the file cannot
// be read.
struct UserDictionaryProblem {
    std::string path;
    std::size_t line = 0;
    std::string reason;
};

// Opens the kana system: the MeCab dictionary (mapped, shared by every
// converter) and the user dictionary. A missing or unreadable MeCab
// dictionary gives a problem that names the Debian package to install. A
// user dictionary's malformed lines go to userDictionaryProblems; the rest
// of it is used.
OpenedSystem openKanaSystem(const KanaOptions& options, std::vector<UserDictionaryProblem>& userDictionaryProblems);
// The same with the problems as lines of text, "FILE:LINE: reason".
OpenedSystem openKanaSystem(const KanaOptions& options, std::vector<std::string>* userDictionaryProblems = nullptr);

} // namespace sorelume
