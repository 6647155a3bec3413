// SPDX-License-Identifier: LGPL-2.1-or-later
// The kana system behind the pipeline: MeCab readings and word spacing
// (reading/Spelling.h) spelled in Braille kana, then written as 6-dot
// cells (reading/KanaBraille.h), with every cell's source in the text.
#pragma once

#include "convert/Pipeline.h"

#include <string>
#include <vector>

namespace sorelume {

struct KanaOptions {
    // The MeCab dictionary's folder; empty for the default one.
    std::string dictionaryFolder;
    // The user dictionary; empty for the default path, read when it exists.
    std::string userDictionary;
};

// Opens the kana system: the MeCab dictionary (mapped, shared by every
// converter) and the user dictionary. A missing or unreadable MeCab
// dictionary gives a problem that names the Debian package to install. A
// user dictionary's malformed lines ("FILE:LINE: reason") go to
// userDictionaryProblems; the rest of it is used.
OpenedSystem openKanaSystem(const KanaOptions& options, std::vector<std::string>* userDictionaryProblems = nullptr);

} // namespace sorelume
