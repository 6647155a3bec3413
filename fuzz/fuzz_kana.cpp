// SPDX-License-Identifier: LGPL-2.1-or-later
// The kana system on arbitrary bytes with the real MeCab dictionary: each
// text is spelled in Braille kana and written as 6-dot cells. Nothing may
// crash, and the positions must hold: one spelling source per spelling
// character, each inside the text and never going back; one cell source per
// cell, each a character of the spelling.
//
// The readings of kanji compounds are the build's generated file, when it
// was made (it re-reads and re-cuts MeCab's pieces).
//
// Input: split at zero bytes into the texts of successive conversions by
// one speller (its buffers carry from text to text, as in a document).
#include "FuzzCheck.h"

#include "reading/Kana.h"
#include "reading/KanaBraille.h"
#include "reading/Spelling.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

using namespace sorelume;
using namespace sorelume::reading;

namespace {

std::unique_ptr<Speller> speller;

void check(std::string_view text, const Spelling& spelling, const KanaBraille& braille)
{
    std::size_t characters = 0;
    for (std::size_t i = 0, length = 0; i < spelling.text.size(); i += length, ++characters)
        decodeUtf8(spelling.text, i, length);
    SORELUME_CHECK(spelling.sources.size() == characters, static_cast<long>(spelling.sources.size()),
                   static_cast<long>(characters));
    for (std::size_t k = 0; k < spelling.sources.size(); ++k) {
        SORELUME_CHECK(spelling.sources[k] <= text.size(), static_cast<long>(k), static_cast<long>(spelling.sources[k]));
        SORELUME_CHECK(k == 0 || spelling.sources[k] >= spelling.sources[k - 1], static_cast<long>(k));
    }
    SORELUME_CHECK(braille.cells.size() == braille.sources.size());
    for (std::size_t k = 0; k < braille.sources.size(); ++k)
        SORELUME_CHECK(braille.sources[k] >= 0 && static_cast<std::size_t>(braille.sources[k]) < characters,
                       static_cast<long>(k), braille.sources[k]);
    // Text that is not only blanks gives cells.
    SORELUME_CHECK(!braille.cells.empty() || spelling.text.find_first_not_of(" \n") == std::string::npos);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    DictionaryOpening opened = MecabDictionary::open();
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error.c_str());
        std::abort();
    }
    CompoundReadingsOpening readings =
        CompoundReadings::load(std::string(SORELUME_DATA_DIR) + std::string(CompoundReadings::kFileName));
    CompoundReadingsOpening names =
        CompoundReadings::load(std::string(SORELUME_DATA_DIR) + std::string(CompoundReadings::kNamesFileName));
    speller = std::make_unique<Speller>(opened.dictionary->newAnalyzer(), nullptr, readings.readings, names.readings);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const KanaBrailleWriter writer;
    Spelling spelling;
    KanaBraille braille;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (true) {
        const std::size_t end = rest.find('\0');
        const std::string_view text = rest.substr(0, end);
        speller->spell(text, spelling);
        braille.clear();
        writer.write(spelling.text, braille);
        check(text, spelling, braille);
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return 0;
}
