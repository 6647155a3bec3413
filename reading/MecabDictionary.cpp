// SPDX-License-Identifier: LGPL-2.1-or-later
#include "reading/MecabDictionary.h"

#include <mecab.h>


#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace sorelume::reading {

struct MecabDictionary::Model {
    std::unique_ptr<MeCab::Model> model;
};

namespace {

bool isReadableFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && std::ifstream(path).is_open();
}

// The Debian package that installs a dictionary folder, for messages.
std::string packageFor(std::string_view folder) {
    if (folder.find("ipadic-utf8") != std::string_view::npos) return "mecab-ipadic-utf8";
    if (folder.find("open-jtalk") != std::string_view::npos) return "open-jtalk-mecab-naist-jdic";
    if (folder.find("naist-jdic") != std::string_view::npos) return "mecab-naist-jdic";
    return std::string(MecabDictionary::kDefaultPackage);
}

// Splits a MeCab feature string (comma-separated, no quoting in the IPA
// style dictionaries) into the morpheme's fields. The analysis of every
// sentence goes through here: the string is read up to its ninth field
// only (a dictionary for speech adds accents after it), with strchr.
void readFeatures(const char* features, Morpheme& m) {
    std::string_view* fields[] = {&m.partOfSpeech, &m.subclass1, &m.subclass2, &m.subclass3,
                                  &m.conjugationType, &m.conjugationForm, &m.baseForm,
                                  &m.reading, &m.pronunciation};
    std::size_t field = 0;
    for (const char* start = features; start && field < std::size(fields);) {
        const char* comma = std::strchr(start, ',');
        const std::size_t length = comma ? static_cast<std::size_t>(comma - start) : std::strlen(start);
        *fields[field++] = length == 1 && *start == '*' ? std::string_view{} : std::string_view(start, length);
        start = comma ? comma + 1 : nullptr;
    }
    while (field < std::size(fields)) *fields[field++] = {};
}

class MecabAnalyzer final : public Analyzer {
public:
    MecabAnalyzer(std::shared_ptr<const MecabDictionary> dictionary, MeCab::Model& model)
        : dictionary_(std::move(dictionary)), tagger_(model.createTagger()), lattice_(model.createLattice()) {}

    void analyze(std::string_view text, std::vector<Morpheme>& out) override {
        out.clear();
        if (text.empty() || !tagger_ || !lattice_) return;
        lattice_->set_sentence(text.data(), text.size());
        if (!tagger_->parse(lattice_.get())) return;
        // The features lie scattered in the dictionary's mapped file: all
        // are asked for at once, so that memory fetches them side by side
        // rather than one after the other as they are read.
        for (const MeCab::Node* node = lattice_->bos_node(); node; node = node->next) {
            if (node->feature) {
                __builtin_prefetch(node->feature);
                __builtin_prefetch(node->feature + 64);
            }
        }
        for (const MeCab::Node* node = lattice_->bos_node(); node; node = node->next) {
            if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE || node->length == 0) continue;
            Morpheme& m = out.emplace_back();
            m.offset = static_cast<std::size_t>(node->surface - text.data());
            m.length = node->length;
            m.known = node->stat != MECAB_UNK_NODE;
            m.cost = node->wcost;
            readFeatures(node->feature, m);
        }
    }

    void lookUp(std::string_view word, std::vector<Morpheme>& out) override {
        out.clear();
        if (word.empty() || !tagger_ || !lattice_) return;
        lattice_->set_sentence(word.data(), word.size());
        if (!tagger_->parse(lattice_.get())) return;
        // The lattice holds every word the dictionary offers at each
        // place, not only the best path through them.
        for (const MeCab::Node* node = lattice_->begin_nodes(0); node; node = node->bnext) {
            if (node->stat != MECAB_NOR_NODE || node->length != word.size()) continue;
            Morpheme& m = out.emplace_back();
            m.length = node->length;
            m.cost = node->wcost;
            readFeatures(node->feature, m);
        }
    }

    bool findWords(std::string_view text, std::vector<DictionaryWord>& words, std::vector<char>& lookedUp) override {
        words.clear();
        lookedUp.assign(text.size(), 0);
        if (text.empty() || !tagger_ || !lattice_) return false;
        lattice_->set_sentence(text.data(), text.size());
        if (!tagger_->parse(lattice_.get())) return false;
        // Words are looked up at each place the analysis reaches, after the
        // spaces there; the words of a place all start where its first does.
        for (std::size_t at = 0; at < text.size(); ++at) {
            const MeCab::Node* node = lattice_->begin_nodes(at);
            if (!node || node->surface < text.data() || node->surface >= text.data() + text.size()) continue;
            lookedUp[static_cast<std::size_t>(node->surface - text.data())] = 1;
            for (; node; node = node->bnext)
                if (node->stat == MECAB_NOR_NODE)
                    words.push_back({static_cast<std::size_t>(node->surface - text.data()), node->length});
        }
        return true;
    }

private:
    std::shared_ptr<const MecabDictionary> dictionary_; // keeps the model alive
    std::unique_ptr<MeCab::Tagger> tagger_;
    std::unique_ptr<MeCab::Lattice> lattice_;
};

} // namespace

MecabDictionary::MecabDictionary(std::string folder, std::unique_ptr<Model> model)
    : folder_(std::move(folder)), model_(std::move(model)) {}

MecabDictionary::~MecabDictionary() = default;

namespace {

// A dictionary built for speech synthesis ships without MeCab's dicrc.
// MeCab reads its configuration from the dictionary folder, so such a
// dictionary is opened through a private folder of links beside a dicrc
// of our own; once MeCab has mapped the files, the folder goes again.
class LinkedFolder {
public:
    explicit LinkedFolder(const std::string& dictionary) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/sorelume-mecab-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data())) return;
        path_ = name.data();
        for (const char* file : {"sys.dic", "matrix.bin", "char.bin", "unk.dic"})
            if (::symlink((dictionary + "/" + file).c_str(), (path_ + "/" + file).c_str()) != 0) ok_ = false;
        std::FILE* rc = std::fopen((path_ + "/dicrc").c_str(), "w");
        if (!rc) {
            ok_ = false;
            return;
        }
        std::fputs("cost-factor = 800\nbos-feature = BOS/EOS,*,*,*,*,*,*,*,*\nconfig-charset = UTF-8\n", rc);
        if (std::fclose(rc) != 0) ok_ = false;
    }
    ~LinkedFolder() {
        if (path_.empty()) return;
        for (const char* file : {"sys.dic", "matrix.bin", "char.bin", "unk.dic", "dicrc"})
            ::unlink((path_ + "/" + file).c_str());
        ::rmdir(path_.c_str());
    }
    LinkedFolder(const LinkedFolder&) = delete;
    LinkedFolder& operator=(const LinkedFolder&) = delete;
    bool ok() const { return ok_ && !path_.empty(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool ok_ = true;
};

} // namespace

DictionaryOpening MecabDictionary::open(std::string_view folder) {
    if (folder.empty()) {
        // The first installed of the dictionaries the kana system knows.
        for (std::string_view candidate : {kDefaultFolder, kNaistFolder, kIpadicFolder})
            if (isReadableFile(std::string(candidate) + "/sys.dic")) return open(candidate);
        return {nullptr, "no MeCab dictionary found (" + std::string(kDefaultFolder) +
                             "): install the Debian package " + std::string(kDefaultPackage)};
    }
    std::string path(folder);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    for (const char* file : {"sys.dic", "matrix.bin", "char.bin", "unk.dic"}) {
        if (!isReadableFile(path + "/" + file))
            return {nullptr, "the MeCab dictionary " + path + " is missing or unreadable (" + file +
                                 "): install the Debian package " + packageFor(path)};
    }
    std::unique_ptr<LinkedFolder> linked;
    std::string dicdir = path;
    if (!isReadableFile(path + "/dicrc")) {
        linked = std::make_unique<LinkedFolder>(path);
        if (!linked->ok())
            return {nullptr, "the MeCab dictionary " + path + " has no dicrc and no temporary folder could be made for one"};
        dicdir = linked->path();
    }
    // -r /dev/null: the dictionary's own dicrc is the whole configuration,
    // whatever /etc/mecabrc or ~/.mecabrc say.
    std::string arguments = "-r /dev/null -d " + dicdir;
    auto model = std::make_unique<Model>();
    model->model.reset(MeCab::createModel(arguments.c_str()));
    if (!model->model) {
        const char* why = MeCab::getLastError();
        return {nullptr, "the MeCab dictionary " + path + " cannot be opened (" + (why ? why : "unknown error") +
                             "): reinstall the Debian package " + packageFor(path)};
    }
    return {std::shared_ptr<const MecabDictionary>(new MecabDictionary(path, std::move(model))), {}};
}

std::unique_ptr<Analyzer> MecabDictionary::newAnalyzer() const {
    return std::make_unique<MecabAnalyzer>(shared_from_this(), *model_->model);
}

} // namespace sorelume::reading
