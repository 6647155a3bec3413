// SPDX-License-Identifier: LGPL-2.1-or-later
// Print text to Braille kana spelling: kanji read, kana written as
// Braille spells them (長音 ー for the long u- and o-row vowels, the
// particles は and へ as ワ and エ), a space between the words as the
// transcription manual spaces them, numbers as digits, Latin as written.
//
//     MecabDictionary::open() -> newAnalyzer() -> Speller -> spell(text)
//
// The spelling's notation: katakana, one ASCII space between words (the
// spaces of the text kept), ASCII digits and letters, ASCII punctuation for
// the symbols that have it, other symbols as written. Between digits that
// belong to different numbers (二、三 written as 2⠼3) and around an
// information-processing passage (⠠⠦ … ⠠⠴) or a foreign quotation
// (⠦ … ⠴) the Braille indicator itself appears as a Unicode Braille
// character. Unicode Braille in the text passes through unchanged.
#pragma once

#include "reading/Analyzer.h"
#include "reading/CompoundReadings.h"
#include "reading/MecabDictionary.h"
#include "reading/UserDictionary.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sorelume::reading {

struct SpellingDiagnostic {
    std::size_t offset = 0; // byte offset in the input of what is reported
    std::size_t length = 0; // its bytes
    std::string message;    // e.g. "no reading for U+20B9F, written as 〓"
    // Whether the text was written as 〓; false for a note only (a kanji
    // read by its own reading, guessed: the Braille is there).
    bool substituted = true;
};

struct Spelling {
    std::string text; // UTF-8
    // One entry for each character (code point) of text: the byte offset
    // in the input of the character it comes from. Never decreasing.
    std::vector<std::size_t> sources;
    std::vector<SpellingDiagnostic> diagnostics;

    void clear() { text.clear(); sources.clear(); diagnostics.clear(); }
};

class Speller {
public:
    // analyzer: where readings and word boundaries come from. userDictionary:
    // words to spell as the user says (may be null). Both are used by this
    // speller alone (one speller per thread; the dictionaries behind them
    // are shared). compoundReadings: readings of kanji compounds the
    // analyzer's dictionary does not hold whole (may be null). nameReadings:
    // readings of people's full names, family and given name (may be null).
    explicit Speller(std::unique_ptr<Analyzer> analyzer,
                     std::shared_ptr<const UserDictionary> userDictionary = nullptr,
                     std::shared_ptr<const CompoundReadings> compoundReadings = nullptr,
                     std::shared_ptr<const CompoundReadings> nameReadings = nullptr);
    ~Speller();
    Speller(const Speller&) = delete;
    Speller& operator=(const Speller&) = delete;

    // Spells one text (a line; a line feed in it is kept as a line feed).
    // Any bytes are accepted: bytes that are not UTF-8 and characters
    // without a reading become 〓 with a diagnostic; nothing is dropped.
    void spell(std::string_view utf8, Spelling& out);
    Spelling spell(std::string_view utf8);

private:
    struct Work;
    std::unique_ptr<Analyzer> analyzer_;
    std::shared_ptr<const UserDictionary> userDictionary_;
    std::shared_ptr<const CompoundReadings> compoundReadings_;
    std::shared_ptr<const CompoundReadings> nameReadings_;
    std::unique_ptr<Work> work_; // buffers reused from text to text
};

} // namespace sorelume::reading
