// SPDX-License-Identifier: LGPL-2.1-or-later
#include "reading/CompoundReadings.h"

#include "reading/Kana.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

namespace sorelume::reading {

namespace {

// Whether text (UTF-8) has a hiragana or katakana, U+3040..U+30FF: bytes
// E3 81..83 then one more. Most compounds are kanji only; a search for the
// lead byte passes over them quickly.
bool hasKana(std::string_view text) {
    for (std::size_t at = text.find('\xE3'); at != std::string_view::npos && at + 1 < text.size();
         at = text.find('\xE3', at + 1)) {
        const unsigned char next = static_cast<unsigned char>(text[at + 1]);
        if (next >= 0x81 && next <= 0x83) return true;
    }
    return false;
}

} // namespace

CompoundReadingsOpening CompoundReadings::load(const std::string& path) {
    // Opening a FIFO (or a device) waits for a writer and would hold the
    // start: only a regular file is opened.
    std::error_code status;
    if (std::filesystem::exists(path, status) && !std::filesystem::is_regular_file(path, status))
        return {nullptr, "cannot read " + path + ": not a regular file"};
    // Read in one piece into a block of the file's size: no copy grows.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {nullptr, "cannot read " + path};
    const std::streamoff size = in.tellg();
    if (size < 0 || size > kLargestFile) return {nullptr, "cannot read " + path + ": not a file of readings"};
    std::string text(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(text.data(), size)) return {nullptr, "cannot read " + path};
    CompoundReadingsOpening opening = fromText(std::move(text));
    if (!opening) opening.error = path + ": " + opening.error;
    return opening;
}

CompoundReadingsOpening CompoundReadings::fromText(std::string text) {
    if (!text.empty() && text.back() != '\n') text += '\n';
    // Every line must be "compound<TAB>reading" and the compounds sorted,
    // or the search would miss entries without a word.
    std::size_t entries = 0;
    std::string_view previous;
    for (std::size_t at = 0, line = 1; at < text.size(); ++line) {
        std::size_t end = text.find('\n', at);
        std::string_view entry = std::string_view(text).substr(at, end - at);
        std::size_t tab = entry.find('\t');
        if (tab == 0 || tab == std::string_view::npos || tab + 1 == entry.size())
            return {nullptr, "line " + std::to_string(line) + " is not compound<TAB>reading"};
        std::string_view compound = entry.substr(0, tab);
        if (entries > 0 && !(previous < compound))
            return {nullptr, "line " + std::to_string(line) + " is out of order"};
        previous = compound;
        ++entries;
        at = end + 1;
    }
    if (text.size() > kLargestFile) return {nullptr, "larger than a file of readings"};
    return {std::shared_ptr<const CompoundReadings>(new CompoundReadings(std::move(text), entries)), {}};
}

CompoundReadings::CompoundReadings(std::string text, std::size_t entries)
    : text_(std::move(text)), entries_(entries), firstLines_(kIndexed + 1), kanaCompounds_(kHintBits / 64),
      kanaCompoundStarts_(kHintBits / 64) {
    std::size_t indexed = 0;
    for (std::size_t at = 0, n = 0; at < text_.size(); at = text_.find('\n', at) + 1) {
        const char32_t first = decodeUtf8(text_, at, n);
        const std::string_view compound = std::string_view(text_).substr(at, text_.find('\t', at) - at);
        if (hasKana(compound)) {
            std::uint64_t hash = growTextHash(kTextHashStart, compound.substr(0, n));
            for (std::size_t i = n, m = 0; i < compound.size(); i += m) {
                decodeUtf8(compound, i, m);
                hash = growTextHash(hash, compound.substr(i, m));
                setBit(i + m < compound.size() ? kanaCompoundStarts_ : kanaCompounds_, hash);
            }
        }
        const std::size_t upTo = first > kLastIndexed ? kIndexed : first - kFirstIndexed;
        while (indexed <= upTo) firstLines_[indexed++] = static_cast<std::uint32_t>(at);
    }
    while (indexed <= kIndexed) firstLines_[indexed++] = static_cast<std::uint32_t>(text_.size());
}

// A binary search over the lines themselves for the first compound not
// before text: a probe in the middle of the block backs up to the start of
// its line. The compounds after text's own line that start with it follow
// it directly.
CompoundReadings::Probe CompoundReadings::probe(std::string_view text) const {
    const std::string_view block = text_;
    std::size_t low = 0, high = block.size(); // both at the start of a line
    std::size_t n = 0;
    if (const char32_t first = text.empty() ? 0 : decodeUtf8(text, 0, n);
        first >= kFirstIndexed && first <= kLastIndexed) {
        low = firstLines_[first - kFirstIndexed];
        high = firstLines_[first - kFirstIndexed + 1];
    }
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        while (middle > low && block[middle - 1] != '\n') --middle;
        std::size_t end = block.find('\n', middle);
        std::string_view key = block.substr(middle, block.find('\t', middle) - middle);
        if (key < text) low = end + 1;
        else high = middle;
    }
    Probe found;
    auto keyAt = [&](std::size_t at) { return block.substr(at, block.find('\t', at) - at); };
    if (low >= block.size()) return found;
    std::size_t end = block.find('\n', low);
    std::string_view key = keyAt(low);
    if (key == text) {
        found.reading = block.substr(low + key.size() + 1, end - low - key.size() - 1);
        if (end + 1 >= block.size()) return found;
        key = keyAt(end + 1);
    }
    found.startsLonger = key.size() > text.size() && key.starts_with(text);
    return found;
}

} // namespace sorelume::reading
