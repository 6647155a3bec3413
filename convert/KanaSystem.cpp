// SPDX-License-Identifier: LGPL-2.1-or-later
// The kana system: text -> Braille kana spelling -> 6-dot cells.
#include "convert/KanaSystem.h"

#include "convert/Limits.h"
#include "reading/Kana.h"
#include "reading/KanaBraille.h"
#include "reading/Spelling.h"
#include "text/Codec.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

namespace sorelume {

namespace {

constexpr Cell kLineEnd{kLineEndDots, kFree, {'\x98', '\x9E'}};

class KanaData final : public SystemData {
public:
    KanaData(std::shared_ptr<const reading::MecabDictionary> dictionary,
             std::shared_ptr<const reading::UserDictionary> userDictionary,
             std::shared_ptr<const reading::CompoundReadings> compoundReadings,
             std::shared_ptr<const reading::CompoundReadings> nameReadings)
        : dictionary_(std::move(dictionary)), userDictionary_(std::move(userDictionary)),
          compoundReadings_(std::move(compoundReadings)), nameReadings_(std::move(nameReadings))
    {
    }

    BrailleSystem system() const override { return BrailleSystem::Kana; }
    std::unique_ptr<TextConverter> newConverter() const override;

    const reading::MecabDictionary& dictionary() const { return *dictionary_; }
    const std::shared_ptr<const reading::UserDictionary>& userDictionary() const { return userDictionary_; }
    const std::shared_ptr<const reading::CompoundReadings>& compoundReadings() const { return compoundReadings_; }
    const std::shared_ptr<const reading::CompoundReadings>& nameReadings() const { return nameReadings_; }

private:
    std::shared_ptr<const reading::MecabDictionary> dictionary_;
    std::shared_ptr<const reading::UserDictionary> userDictionary_;
    std::shared_ptr<const reading::CompoundReadings> compoundReadings_;
    std::shared_ptr<const reading::CompoundReadings> nameReadings_;
};

// Nothing of the Braille carries from one text to the next: each line is
// spelled and written on its own, so any block of a document converts
// right in a fresh converter.
class KanaConverter final : public TextConverter {
public:
    explicit KanaConverter(const KanaData& data)
        : speller_(data.dictionary().newAnalyzer(), data.userDictionary(), data.compoundReadings(),
                   data.nameReadings())
    {
    }

    BrailleSystem system() const override { return BrailleSystem::Kana; }

    ConvertedText convert(std::string_view utf8, Reading reading) override
    {
        reports_.clear();
        cells_.clear();
        sources_.clear();
        if (reading == Reading::Typed)
            utf8 = firstCharacters(utf8, limits::kInputBoxCharacters);
        if (utf8.empty())
            return finish(true);
        speller_.spell(utf8, spelling_);
        braille_.clear();
        writer_.write(spelling_.text, braille_);

        // A note that a kanji's reading was guessed is no fault of the Braille.
        for (const reading::SpellingDiagnostic& diagnostic : spelling_.diagnostics)
            if (diagnostic.substituted)
                reports_.push_back(spellingReport(utf8, diagnostic));
        cells_ = braille_.cells;
        sources_.reserve(cells_.size() + 1);
        for (int index : braille_.sources)
            sources_.push_back(sourceOf(index, utf8.size()));
        for (const reading::UnwrittenCharacter& unwritten : braille_.unwritten)
            reports_.push_back(noBraille(unwritten.character));

        bool complete = true;
        if (reading == Reading::Typed && cells_.size() > static_cast<std::size_t>(limits::kInputBoxCells)) {
            cells_.resize(static_cast<std::size_t>(limits::kInputBoxCells));
            sources_.resize(cells_.size());
            reports_.push_back(Report::cellLimit());
            complete = false;
        }
        if (complete) {
            cells_.push_back(kLineEnd);
            sources_.push_back(utf8.size());
        }
        return finish(complete);
    }

    SystemState carriedState() const override { return KanaState{}; }
    void setCarriedState(const SystemState&) override {}
    void reset() override {}

private:
    ConvertedText finish(bool complete)
    {
        ConvertedText converted;
        converted.cells = cells_;
        converted.sources = sources_;
        converted.complete = complete;
        converted.reports = reports_;
        converted.systemText = spelling_.text;
        return converted;
    }

    // The byte offset in the text of the spelling character at index.
    std::size_t sourceOf(int index, std::size_t textSize) const
    {
        const auto i = static_cast<std::size_t>(index);
        return i < spelling_.sources.size() ? spelling_.sources[i] : textSize;
    }

    // The speller writes 〓 for bytes that are not UTF-8 and for characters
    // without a reading, and says which.
    static Report spellingReport(std::string_view utf8, const reading::SpellingDiagnostic& diagnostic)
    {
        Report report;
        report.kind = Report::Kind::InvalidUtf8;
        if (diagnostic.offset < utf8.size()) {
            std::size_t length = 0;
            const char32_t character = reading::decodeUtf8(utf8, diagnostic.offset, length);
            if (character != reading::kInvalid) {
                report.kind = Report::Kind::NoBraille;
                report.code = character;
                report.character = std::string(utf8.substr(diagnostic.offset, length));
            }
        }
        report.text = diagnostic.message;
        return report;
    }

    static Report noBraille(char32_t character)
    {
        Report report;
        report.kind = Report::Kind::NoBraille;
        report.code = character;
        reading::appendUtf8(report.character, character);
        report.text = codePointName(character) + " has no kana Braille; written as the full cell";
        return report;
    }


    reading::Speller speller_;
    reading::KanaBrailleWriter writer_;
    reading::Spelling spelling_;
    reading::KanaBraille braille_;
    std::vector<Cell> cells_;
    std::vector<std::size_t> sources_;
    std::vector<Report> reports_;
};

std::unique_ptr<TextConverter> KanaData::newConverter() const { return std::make_unique<KanaConverter>(*this); }

} // namespace

OpenedSystem openKanaSystem(const KanaOptions& options, std::vector<std::string>* userDictionaryProblems)
{
    std::vector<UserDictionaryProblem> problems;
    OpenedSystem opened = openKanaSystem(options, problems);
    if (userDictionaryProblems)
        for (const UserDictionaryProblem& problem : problems)
            userDictionaryProblems->push_back(problem.path + ":" + std::to_string(problem.line) + ": " + problem.reason);
    return opened;
}

namespace {

// The user dictionary at path, read through files; a file that cannot be
// read, or is too large to be a word list, is a problem of line 0.
reading::UserDictionary readUserDictionary(DataFileSource& files, const std::string& path,
                                           std::vector<UserDictionaryProblem>& problems)
{
    std::string bytes;
    if (!files.read(path.c_str(), limits::kUserDictionaryBytes + 1, bytes)) {
        std::error_code error;
        problems.push_back({path, 0, "cannot read " + path +
                                         (std::filesystem::exists(path, error) ? ": not a regular file, or not readable"
                                                                                : ": no such file")});
        return {};
    }
    if (bytes.size() > limits::kUserDictionaryBytes) {
        problems.push_back({path, 0, "cannot read " + path + ": larger than 64 MiB"});
        return {};
    }
    return reading::UserDictionary::parse(bytes);
}

} // namespace

OpenedSystem openKanaSystem(const KanaOptions& options, std::vector<UserDictionaryProblem>& userDictionaryProblems)
{
    OpenedSystem opened;
    reading::DictionaryOpening dictionary = reading::MecabDictionary::open(options.dictionaryFolder);
    if (!dictionary) {
        opened.problem = dictionary.error;
        return opened;
    }
    std::string path = options.userDictionary;
    std::shared_ptr<const reading::UserDictionary> user;
    std::error_code error;
    if (path.empty()) {
        path = reading::UserDictionary::defaultPath();
        if (!std::filesystem::exists(path, error))
            path.clear();
    }
    if (!path.empty()) {
        auto loaded = std::make_shared<const reading::UserDictionary>(
            options.files ? readUserDictionary(*options.files, path, userDictionaryProblems)
                          : reading::UserDictionary::load(path));
        for (const reading::UserDictionary::Problem& problem : loaded->problems())
            userDictionaryProblems.push_back({path, problem.line, problem.reason});
        user = std::move(loaded);
    }
    // Without the readings of kanji compounds MeCab reads every compound
    // alone: worse readings of rare compounds, no failure. The same for the
    // readings of full names.
    std::shared_ptr<const reading::CompoundReadings> compoundReadings, nameReadings;
    if (!options.dataFolder.empty()) {
        std::string folder = options.dataFolder;
        if (folder.back() != '/')
            folder += '/';
        auto load = [&](std::string_view fileName, std::string_view without) {
            const std::string readingsPath = folder + std::string(fileName);
            reading::CompoundReadingsOpening readings;
            if (!options.files) {
                readings = reading::CompoundReadings::load(readingsPath);
            } else if (std::string bytes; options.files->read(readingsPath.c_str(), static_cast<std::size_t>(reading::CompoundReadings::kLargestFile) + 1, bytes)) {
                readings = reading::CompoundReadings::fromText(std::move(bytes));
                if (!readings)
                    readings.error = readingsPath + ": " + readings.error;
            } else {
                readings.error = "cannot read " + readingsPath;
            }
            if (!readings)
                opened.note += (opened.note.empty() ? "" : "; ") + readings.error + ": " + std::string(without);
            return std::move(readings.readings);
        };
        compoundReadings = load(reading::CompoundReadings::kFileName, "kanji compounds are read with MeCab alone");
        nameReadings = load(reading::CompoundReadings::kNamesFileName, "full names are read with MeCab alone");
    }
    opened.data = std::make_unique<KanaData>(std::move(dictionary.dictionary), std::move(user), std::move(compoundReadings),
                                             std::move(nameReadings));
    return opened;
}

} // namespace sorelume
