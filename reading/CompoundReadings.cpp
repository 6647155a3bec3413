// SPDX-License-Identifier: LGPL-2.1-or-later
#include "reading/CompoundReadings.h"

#include <fstream>
#include <utility>

namespace sorelume::reading {

CompoundReadingsOpening CompoundReadings::load(const std::string& path) {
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
    return {std::shared_ptr<const CompoundReadings>(new CompoundReadings(std::move(text), entries)), {}};
}

// A binary search over the lines themselves: a probe in the middle of the
// block backs up to the start of its line.
std::string_view CompoundReadings::reading(std::string_view compound) const {
    const std::string_view text = text_;
    std::size_t low = 0, high = text.size(); // both at the start of a line
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        while (middle > low && text[middle - 1] != '\n') --middle;
        std::size_t end = text.find('\n', middle);
        std::string_view line = text.substr(middle, end - middle);
        std::size_t tab = line.find('\t');
        std::string_view key = line.substr(0, tab);
        if (key == compound) return line.substr(tab + 1);
        if (key < compound) low = end + 1;
        else high = middle;
    }
    return {};
}

} // namespace sorelume::reading
