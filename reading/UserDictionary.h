// SPDX-License-Identifier: LGPL-2.1-or-later
// The user dictionary: words whose Braille kana spelling a transcriber
// has corrected. A UTF-8 text file of lines
//     word<TAB>Braille kana spelling[<TAB>part of speech]
// Empty lines and lines starting with # are skipped. The spelling may hold
// spaces (where the word is spaced). The part of speech (名詞 when left
// out) tells how the word meets its neighbours: 助詞 and 助動詞 and 接尾
// attach to the word before, 接頭 to the word after, anything else starts
// a word of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sorelume::reading {

class UserDictionary {
public:
    enum class Joining { Word, AttachBefore, AttachAfter };
    struct Entry {
        std::string word;     // as written in print (normalised like the input)
        std::string spelling; // Braille kana spelling
        Joining joining = Joining::Word;
    };
    struct Problem {
        std::size_t line = 0; // 1-based
        std::string reason;
    };

    // The path used when none is given: $XDG_CONFIG_HOME/sorelume/
    // user-dictionary.txt, or ~/.config/sorelume/user-dictionary.txt.
    static std::string defaultPath();

    // Reads a dictionary from its text. Malformed lines are reported in
    // problems() and skipped; the rest is used.
    static UserDictionary parse(std::string_view text);

    // Reads the file at path. A missing default file is no error; a file
    // that cannot be read is reported as a problem of line 0.
    static UserDictionary load(const std::string& path);

    const std::vector<Problem>& problems() const { return problems_; }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

    // The longest entry whose word starts text, or null.
    const Entry* longestMatch(std::string_view text) const;

private:
    std::vector<Entry> entries_; // sorted by word
    std::vector<Problem> problems_;
    std::size_t longestWord_ = 0;
    bool firstBytes_[256] = {};
};

} // namespace sorelume::reading
