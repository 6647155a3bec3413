// SPDX-License-Identifier: LGPL-2.1-or-later
#include "convert/Pipeline.h"

#include "convert/KanaSystem.h"
#include "convert/Limits.h"
#include "text/Codec.h"
#include "text/DocumentText.h"

#include <mutex>
#include <vector>

namespace sorelume {

const char* systemName(BrailleSystem system)
{
    return system == BrailleSystem::Kana ? "kana" : "kantenji";
}

bool parseSystemName(std::string_view name, BrailleSystem& system)
{
    for (BrailleSystem known : {BrailleSystem::Kantenji, BrailleSystem::Kana}) {
        if (name == systemName(known)) {
            system = known;
            return true;
        }
    }
    return false;
}

namespace {

// Kana, digits and Latin in Japanese Braille, kanji as Kantenji: the
// engine, which reads Shift-JIS.
class KantenjiData final : public SystemData {
public:
    explicit KantenjiData(const Tables& tables) : tables_(tables) {}

    BrailleSystem system() const override { return BrailleSystem::Kantenji; }
    std::unique_ptr<TextConverter> newConverter() const override;

    const Tables& tables() const { return tables_; }
    // Made at the first text read as text (it takes a few milliseconds, which
    // the input box's conversions need not wait for), then read-only and
    // shared by the converters of every thread.
    const DocumentText& text() const
    {
        std::call_once(textMade_, [this] {
            Codec codec;
            text_ = std::make_unique<DocumentText>(codec);
        });
        return *text_;
    }

private:
    const Tables& tables_;
    mutable std::once_flag textMade_;
    mutable std::unique_ptr<const DocumentText> text_;
};

class KantenjiConverter final : public TextConverter {
public:
    explicit KantenjiConverter(const KantenjiData& data)
        : data_(data), translator_(data.tables()), codec_(Codec::Open::OnFirstUse)
    {
    }

    BrailleSystem system() const override { return BrailleSystem::Kantenji; }

    ConvertedText convert(std::string_view utf8, Reading reading) override
    {
        reports_.clear();
        Translation translation;
        std::string_view read;
        if (reading == Reading::Typed) {
            toSjis(firstCharacters(utf8, limits::kInputBoxCharacters));
            // The engine ends the input box's text at a zero byte.
            if (sjis_.empty() || sjis_[0] == 0)
                return finish({}, true, sjis_);
            translation = translator_.translate(sjis_, Translator::kInputBox);
            read = sjis_;
        } else {
            if (utf8.empty())
                return finish({}, true, {});
            if (!data_.text().prepareUtf8(utf8, prepared_)) {
                toSjis(utf8);
                data_.text().prepare(sjis_, prepared_);
            }
            // The whole text in one translation, without the input box's
            // limits.
            translation = translator_.translate(prepared_, Translator::kWhole);
            read = prepared_;
        }
        for (const Diagnostic& error : translation.diagnostics)
            reports_.push_back(noBraille(error));
        if (!translation.complete)
            reports_.push_back(Report::cellLimit());
        return finish(translation.cells, translation.complete, read);
    }

    SystemState carriedState() const override { return translator_.carriedState(); }
    void setCarriedState(const SystemState& state) override
    {
        if (const CarriedState* carried = std::get_if<CarriedState>(&state))
            translator_.setCarriedState(*carried);
    }
    void reset() override { translator_.resetState(); }

private:
    ConvertedText finish(std::span<const Cell> cells, bool complete, std::string_view read)
    {
        ConvertedText converted;
        converted.cells = cells;
        converted.complete = complete;
        converted.reports = reports_;
        converted.systemText = read;
        return converted;
    }

    // Into sjis_ through the codec, reporting what code page 932 lacks.
    void toSjis(std::string_view utf8)
    {
        unconvertible_.clear();
        codec_.toSjis(utf8, sjis_, &unconvertible_);
        for (char32_t entry : unconvertible_) {
            Report report;
            report.kind = isInvalidUtf8(entry) ? Report::Kind::InvalidUtf8 : Report::Kind::NotInCodePage;
            report.code = entry;
            if (!isInvalidUtf8(entry))
                appendUtf8(entry, report.character);
            report.text = describeUnconvertible(entry);
            reports_.push_back(std::move(report));
        }
    }

    // A character without Braille, as the window's message box says it.
    Report noBraille(const Diagnostic& error)
    {
        Report report;
        report.kind = Report::Kind::NoBraille;
        report.code = error.code;
        report.character = codec_.toUtf8(error.character);
        report.caption = error.caption;
        report.text = error.text;
        return report;
    }


    const KantenjiData& data_;
    Translator translator_;
    Codec codec_; // for text beyond the reading table, and the reports
    std::string sjis_;
    std::string prepared_;
    std::vector<char32_t> unconvertible_;
    std::vector<Report> reports_;
};

std::unique_ptr<TextConverter> KantenjiData::newConverter() const
{
    return std::make_unique<KantenjiConverter>(*this);
}

} // namespace

Report Report::cellLimit()
{
    Report report;
    report.kind = Kind::CellLimit;
    report.text = "the conversion stopped after " + std::to_string(limits::kInputBoxCells) +
                  " cells; the rest of the text is not converted";
    return report;
}

OpenedSystem openSystem(BrailleSystem system, const Tables& tables)
{
    OpenedSystem opened;
    switch (system) {
    case BrailleSystem::Kantenji: opened.data = std::make_unique<KantenjiData>(tables); break;
    case BrailleSystem::Kana: opened = openKanaSystem(KanaOptions{}); break;
    }
    return opened;
}

} // namespace sorelume
