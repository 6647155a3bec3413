// SPDX-License-Identifier: LGPL-2.1-or-later
// The one way from UTF-8 text to Braille cells, for every door: the window,
// sorelume-cli (text and documents) and the C interface.
//
//   BrailleSystem      which Braille: Kantenji (kana Braille with kanji as
//                      8-dot Kantenji; the default) or kana (standard 6-dot
//                      kana Braille with word spacing, from readings).
//   SystemData         what a system loads once (tables, a dictionary),
//                      read-only afterwards and shared by any number of
//                      converters, also on several threads.
//   TextConverter      one per thread: turns one text at a time into cells,
//                      carrying the state of the Braille (an open quotation,
//                      a run of capitals) from one text to the next.
//
// A conversion gives the cells (ending in the line-end cell when the text
// was converted to its end), for each cell the byte offset in the UTF-8
// text of the character it comes from (where the system knows it), whether
// the text was converted to its end or stopped at the cell limit, and the
// reports in UTF-8, in the order of the text: first characters the system
// cannot take (outside code page 932, bytes that are not UTF-8), then the
// characters without Braille, then the stop.
//
// Breaking the cells into lines and drawing them is the business of
// layout/; this layer has no Qt and no POSIX.
#pragma once

#include "engine/Cell.h"
#include "engine/Translator.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace sorelume {

enum class BrailleSystem {
    Kantenji, // kana, digits and Latin in Japanese Braille, kanji as 8-dot Kantenji
    Kana,     // standard 6-dot kana Braille: kanji read, words spaced
};

// "kantenji", "kana": the names of the command line and the settings.
const char* systemName(BrailleSystem system);
// False for a name that is neither.
bool parseSystemName(std::string_view name, BrailleSystem& system);
// How a system's cells are drawn: Kantenji's eight dots, or top-aligned
// standard 6-dot Braille for the kana system.
constexpr DotLayout dotLayout(BrailleSystem system)
{
    return system == BrailleSystem::Kana ? DotLayout::SixDot : DotLayout::Kantenji;
}

// How the text of a conversion is read.
enum class Reading {
    // As keys typed into the input box: half-width hexadecimal pairs are
    // cells, "@", "*B" and "\\" are commands. At most 120 characters are
    // read; the translation stops once it holds more than 255 cells.
    Typed,
    // As text (documents, the C interface): printable ASCII in its
    // full-width forms, a carriage return or zero byte a blank; the whole
    // text, however long, without the input box's limits.
    Text,
};

// Something a conversion reports. Texts are UTF-8.
struct Report {
    enum class Kind {
        NotInCodePage, // a character the system cannot take: converted as "〓"
        InvalidUtf8,   // bytes that are not UTF-8: one "〓" for each sequence
        NoBraille,     // a character the tables have no Braille for
        CellLimit,     // the input box's translation stopped at 255 cells
    };
    Kind kind;
    // NotInCodePage: the code point. InvalidUtf8: the bytes, as the codec's
    // unconvertible entry (see text/Codec.h). NoBraille: the character's
    // code in the system's own table (Shift-JIS for Kantenji).
    std::uint32_t code = 0;
    std::string character; // the character (UTF-8), where there is one
    // The caption of the window's message box (NoBraille: "外字変換エラー");
    // empty for the notices the window shows below the input box instead.
    std::string caption;
    // The message: "FBFC" for NoBraille; for the notices a sentence such as
    // "U+1F600 has no code page 932 form".
    std::string text;

    // The input box's translation stopped at its cell limit: the same
    // report in either Braille system.
    static Report cellLimit();
};

// What one conversion gave; valid until the converter's next conversion.
struct ConvertedText {
    std::span<const Cell> cells;
    // For each cell, the byte offset in the UTF-8 text of the character it
    // comes from; empty when the system does not say (Kantenji does not:
    // its engine reads Shift-JIS and keeps no positions).
    std::span<const std::size_t> sources;
    // False when the cell limit stopped the translation before the end of
    // the text: the rest was not converted and no line-end cell ends it.
    bool complete = true;
    std::span<const Report> reports;
    // The text as the system read it, for checks and tests (Kantenji: the
    // Shift-JIS its engine translated).
    std::string_view systemText;
};

// The state the kana system carries from one text to the next.
struct KanaState {
    std::uint32_t flags = 0;
    bool operator==(const KanaState&) const = default;
};

// What one conversion hands on to the next, in the converter's system.
// Two converters of one system in the same state convert a text alike.
using SystemState = std::variant<CarriedState, KanaState>;

class TextConverter {
public:
    virtual ~TextConverter() = default;

    virtual BrailleSystem system() const = 0;
    // Converts one text (UTF-8, one line of the input box or of a
    // document). An empty text converts to nothing and leaves the state as
    // it was.
    virtual ConvertedText convert(std::string_view utf8, Reading reading) = 0;

    // The state the next conversion starts in, and setting it (the
    // document threads start a block in a guessed state and repair it).
    virtual SystemState carriedState() const = 0;
    virtual void setCarriedState(const SystemState& state) = 0;
    // Forgets the carried state, as a fresh start of the program.
    virtual void reset() = 0;
};

class SystemData {
public:
    virtual ~SystemData() = default;
    virtual BrailleSystem system() const = 0;
    // A converter for one thread; the data must outlive it.
    virtual std::unique_ptr<TextConverter> newConverter() const = 0;
};

// Opening a system: its data, or why it cannot be used (UTF-8, such as a
// dictionary that is not installed), for the door to show.
struct OpenedSystem {
    std::unique_ptr<SystemData> data;
    std::string problem;
    // A part that is missing but not needed: the system works without it
    // (the kana system's readings of kanji compounds).
    std::string note;
};

// The Kantenji tables must outlive what is opened (the kana system reads
// its symbols and digits from them too). Throws std::bad_alloc, and
// std::runtime_error when the system's iconv lacks code page 932.
OpenedSystem openSystem(BrailleSystem system, const Tables& tables);

} // namespace sorelume
