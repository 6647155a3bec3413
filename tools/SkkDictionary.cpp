// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SkkDictionary.h"

#include "DataGen.h"

#include <iconv.h>

#include <fstream>

namespace sorelume::datagen {

namespace {

// The line in UTF-8, or empty when it does not convert.
std::string toUtf8(iconv_t converter, const std::string& line) {
    std::string out(line.size() * 3 + 8, '\0');
    char* in = const_cast<char*>(line.data());
    std::size_t inLeft = line.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &in, &inLeft, &to, &toLeft) == static_cast<std::size_t>(-1)) return {};
    out.resize(out.size() - toLeft);
    return out;
}

// The reading in katakana, or empty when it is not hiragana (and ー) only.
std::string katakanaReading(std::string_view reading) {
    std::string out;
    for (std::size_t i = 0; i < reading.size();) {
        std::size_t n = 0;
        long c = decodeUtf8(reading.substr(i), n);
        if (c == 0x30FC) {
            if (out.empty()) return {};
        } else if (c >= 0x3041 && c <= 0x3096) {
            c += 0x60;
        } else {
            return {};
        }
        out += encodeUtf8(c);
        i += n;
    }
    return out;
}

} // namespace

std::size_t readSkkDictionary(
    const std::string& path, std::string_view package,
    const std::function<void(std::string_view reading, const std::vector<std::string_view>& candidates)>& onEntry) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path, "cannot read the SKK dictionary (install the Debian package " + std::string(package) + ")");
    iconv_t converter = iconv_open("UTF-8", "EUC-JISX0213");
    if (converter == reinterpret_cast<iconv_t>(-1)) fail(path, "iconv cannot convert EUC-JIS-2004");
    std::string line;
    std::vector<std::string_view> candidates;
    std::size_t lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        if (line.empty() || line[0] == ';') continue;
        const std::string text = toUtf8(converter, line);
        const std::size_t space = text.find(" /");
        if (space == std::string::npos) continue;
        const std::string reading = katakanaReading(std::string_view(text).substr(0, space));
        if (reading.empty()) continue;
        candidates.clear();
        for (std::string_view rest = std::string_view(text).substr(space + 2); !rest.empty();) {
            const std::size_t slash = rest.find('/');
            std::string_view candidate = rest.substr(0, slash);
            rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
            candidates.push_back(candidate.substr(0, candidate.find(';')));
        }
        onEntry(reading, candidates);
    }
    iconv_close(converter);
    return lines;
}

} // namespace sorelume::datagen
