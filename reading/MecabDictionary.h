// SPDX-License-Identifier: LGPL-2.1-or-later
// The MeCab dictionary, opened once and shared read-only: the dictionary
// files are mapped into memory by MeCab, not copied. Each thread analyses
// with an analyzer of its own made from it.
#pragma once

#include "reading/Analyzer.h"

#include <memory>
#include <string>
#include <string_view>

namespace sorelume::reading {

class MecabDictionary;

struct DictionaryOpening {
    std::shared_ptr<const MecabDictionary> dictionary; // null on failure
    std::string error; // why not, naming the Debian package to install
    explicit operator bool() const { return dictionary != nullptr; }
};

class MecabDictionary : public std::enable_shared_from_this<MecabDictionary> {
public:
    // The dictionary the kana system reads by default: NAIST-JDIC as
    // Debian's open-jtalk-mecab-naist-jdic ships it (UTF-8; its readings
    // and word boundaries spell best). Without it, mecab-naist-jdic or
    // mecab-ipadic-utf8 are used.
    static constexpr std::string_view kDefaultFolder = "/var/lib/mecab/dic/open-jtalk/naist-jdic";
    static constexpr std::string_view kDefaultPackage = "open-jtalk-mecab-naist-jdic";
    static constexpr std::string_view kNaistFolder = "/var/lib/mecab/dic/naist-jdic";
    static constexpr std::string_view kIpadicFolder = "/var/lib/mecab/dic/ipadic-utf8";

    // Opens the compiled UTF-8 dictionary in folder (an empty folder: the
    // first installed of the three above). The folder must hold MeCab's
    // sys.dic, matrix.bin, char.bin and unk.dic; a dicrc is used when there
    // is one.
    static DictionaryOpening open(std::string_view folder = {});

    ~MecabDictionary();
    MecabDictionary(const MecabDictionary&) = delete;
    MecabDictionary& operator=(const MecabDictionary&) = delete;

    // A new analyzer on this dictionary, for one thread at a time. It keeps
    // the dictionary alive.
    std::unique_ptr<Analyzer> newAnalyzer() const;

    const std::string& folder() const { return folder_; }

private:
    struct Model;
    MecabDictionary(std::string folder, std::unique_ptr<Model> model);

    std::string folder_;
    std::unique_ptr<Model> model_;
};

} // namespace sorelume::reading
