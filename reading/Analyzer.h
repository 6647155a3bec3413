// SPDX-License-Identifier: LGPL-2.1-or-later
// Morphological analysis behind one small interface, so that the speller
// runs on MeCab in the program and on recorded analyses in tests.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace sorelume::reading {

// One word of an analysis. The text fields are the dictionary's own
// (IPA part-of-speech names, katakana readings) and stay valid until the
// analyzer analyses the next text.
struct Morpheme {
    std::size_t offset = 0; // byte offset of the surface in the analysed text
    std::size_t length = 0; // bytes of the surface
    bool known = true;      // false: not in the dictionary (guessed by character class)
    int cost = 0;           // the dictionary's cost of the word: low for common words
    std::string_view partOfSpeech;    // 名詞, 動詞, 助詞, ...
    std::string_view subclass1;       // 数, 接尾, 固有名詞, 自立, ...
    std::string_view subclass2;       // 助数詞, 人名, 地域, ...
    std::string_view subclass3;       // 姓, 名, ...
    std::string_view conjugationType; // 五段・カ行促音便, ...
    std::string_view conjugationForm; // 連用形, ...
    std::string_view baseForm;
    std::string_view reading;         // katakana, as written (トウキョウ)
    std::string_view pronunciation;   // katakana, as spoken (トーキョー)
};

// A word the dictionary has, found in a text: its place in it.
struct DictionaryWord {
    std::size_t offset = 0; // bytes
    std::size_t length = 0; // bytes
};

class Analyzer {
public:
    virtual ~Analyzer() = default;
    // Splits text into morphemes, in order. Bytes between two morphemes
    // (spaces) belong to none. Replaces the contents of out.
    virtual void analyze(std::string_view text, std::vector<Morpheme>& out) = 0;
    // Every entry the dictionary has for word as a whole (each reading and
    // part of speech of 泉: イズミ, セン, ...), offsets 0. Replaces the
    // contents of out; none when the analyzer has no dictionary to ask.
    virtual void lookUp(std::string_view /*word*/, std::vector<Morpheme>& out) { out.clear(); }
    // The words the dictionary has in text, wherever they start (not only
    // those of the best analysis), and for each byte of text whether the
    // dictionary was asked for the words that start there (lookedUp[i] != 0).
    // A part of text that is none of these words, where the dictionary was
    // asked, never analyses as one known word: the speller need not ask.
    // Returns false, with nothing found, when the analyzer cannot tell.
    virtual bool findWords(std::string_view /*text*/, std::vector<DictionaryWord>& words,
                           std::vector<char>& lookedUp) {
        words.clear();
        lookedUp.clear();
        return false;
    }
};

} // namespace sorelume::reading
