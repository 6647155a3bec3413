// SPDX-License-Identifier: LGPL-2.1-or-later
#include "reading/UserDictionary.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sorelume::reading {

namespace {

bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// What a part-of-speech column says about the word's neighbours.
bool joiningOf(std::string_view pos, UserDictionary::Joining& joining) {
    using J = UserDictionary::Joining;
    if (pos.empty() || pos == "名詞" || pos == "固有名詞" || pos == "動詞" || pos == "形容詞" || pos == "副詞" ||
        pos == "連体詞" || pos == "接続詞" || pos == "感動詞" || pos == "記号")
        joining = J::Word;
    else if (pos == "助詞" || pos == "助動詞" || pos == "接尾" || pos == "接尾辞" || pos == "接尾語")
        joining = J::AttachBefore;
    else if (pos == "接頭" || pos == "接頭詞" || pos == "接頭辞" || pos == "接頭語")
        joining = J::AttachAfter;
    else
        return false;
    return true;
}

// A spelling holds katakana, the long-vowel mark, spaces, digits, Latin
// letters and the punctuation the spelling notation uses; no hiragana or
// kanji (those would be read again).
bool isSpellingText(std::string_view s, std::string& why) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F) { why = "the spelling holds a control character"; return false; }
            ++i;
            continue;
        }
        std::size_t n = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        char32_t cp = n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        if ((cp >= 0x3041 && cp <= 0x309F) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF)) {
            why = "the spelling must be katakana (it holds hiragana or kanji)";
            return false;
        }
        i += n;
    }
    return true;
}

} // namespace

std::string UserDictionary::defaultPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/') return std::string(config) + "/sorelume/user-dictionary.txt";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config/sorelume/user-dictionary.txt";
}

UserDictionary UserDictionary::parse(std::string_view text) {
    UserDictionary dictionary;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (trimmed(line).empty() || line.front() == '#') continue;
        auto problem = [&](std::string reason) { dictionary.problems_.push_back({lineNumber, std::move(reason)}); };
        if (!isValidUtf8(line)) { problem("the line is not valid UTF-8"); continue; }
        std::size_t tab1 = line.find('\t');
        if (tab1 == std::string_view::npos) { problem("no tab between the word and its spelling"); continue; }
        std::size_t tab2 = line.find('\t', tab1 + 1);
        std::string_view word = trimmed(line.substr(0, tab1));
        std::string_view spelling = trimmed(line.substr(tab1 + 1, tab2 == std::string_view::npos ? std::string_view::npos : tab2 - tab1 - 1));
        std::string_view pos = tab2 == std::string_view::npos ? std::string_view{} : trimmed(line.substr(tab2 + 1));
        if (word.empty()) { problem("the word is empty"); continue; }
        if (spelling.empty()) { problem("the spelling is empty"); continue; }
        if (pos.find('\t') != std::string_view::npos) { problem("more than three columns"); continue; }
        std::string why;
        if (!isSpellingText(spelling, why)) { problem(why); continue; }
        Entry entry{std::string(word), std::string(spelling), Joining::Word};
        if (!joiningOf(pos, entry.joining)) { problem("unknown part of speech \"" + std::string(pos) + "\""); continue; }
        dictionary.entries_.push_back(std::move(entry));
    }
    // The last line for a word wins.
    std::stable_sort(dictionary.entries_.begin(), dictionary.entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.word < b.word; });
    std::vector<Entry> unique;
    for (auto& e : dictionary.entries_) {
        if (!unique.empty() && unique.back().word == e.word) unique.back() = std::move(e);
        else unique.push_back(std::move(e));
    }
    dictionary.entries_ = std::move(unique);
    for (const auto& e : dictionary.entries_) {
        dictionary.longestWord_ = std::max(dictionary.longestWord_, e.word.size());
        dictionary.firstBytes_[static_cast<unsigned char>(e.word[0])] = true;
    }
    return dictionary;
}

UserDictionary UserDictionary::load(const std::string& path) {
    // Opening a FIFO (or a device) waits for a writer and would hold the
    // start: only a regular file is opened.
    std::error_code status;
    if (std::filesystem::exists(path, status) && !std::filesystem::is_regular_file(path, status)) {
        UserDictionary dictionary;
        dictionary.problems_.push_back({0, "cannot read " + path + ": not a regular file"});
        return dictionary;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        UserDictionary dictionary;
        int error = errno;
        if (error != ENOENT || path != defaultPath())
            dictionary.problems_.push_back({0, "cannot read " + path + ": " + std::strerror(error)});
        return dictionary;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

const UserDictionary::Entry* UserDictionary::longestMatch(std::string_view text) const {
    if (entries_.empty() || text.empty() || !firstBytes_[static_cast<unsigned char>(text[0])]) return nullptr;
    // Entries are sorted, so every prefix of text that is a word lies at or
    // before text's own place; try the prefixes from the longest down.
    std::size_t longest = std::min(longestWord_, text.size());
    for (std::size_t n = longest; n > 0; --n) {
        std::string_view prefix = text.substr(0, n);
        auto it = std::lower_bound(entries_.begin(), entries_.end(), prefix,
                                   [](const Entry& e, std::string_view w) { return e.word < w; });
        if (it != entries_.end() && it->word == prefix) return &*it;
    }
    return nullptr;
}

} // namespace sorelume::reading
