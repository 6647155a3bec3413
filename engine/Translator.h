// SPDX-License-Identifier: LGPL-2.1-or-later
// The translation engine: Japanese text (Shift-JIS) in, Braille cells out.
//
//   Tables      the Braille tables of one data folder, loaded once and
//               read-only afterwards; one set serves any number of
//               translators, also on several threads.
//   Translator  the state carried from one translation to the next (capital
//               state, quotation and passage flags, hex pairing, last cell
//               blank); translate() turns one text into cells and returns
//               them with the conversion errors it met. One translator per
//               thread.
//
// Where each rule lives: engine/README.md. Line breaking and drawing are in
// layout/ (Layout.h).
#pragma once

#include "engine/Cell.h"
#include "engine/Messages.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace sorelume {

struct Dictionary;
class Engine;

enum class LoadResult {
    Loaded,
    Kigou1Missing,
    Kigou1Damaged,
    Kigou2Missing,
    Kigou2Damaged,
    KanjiTableMissing,
    KanjiTableDamaged,
};

// The message of a result that is no success (UTF-8); empty for Loaded.
const char* loadMessage(LoadResult result);

// Where the loader finds the bytes of a data file: a folder on disk
// (platform/DataFolder.h) or memory (tests, fuzzing).
class DataFileSource {
public:
    virtual ~DataFileSource() = default;
    // Puts at most limit bytes of the file called name into bytes; false
    // when there is no such regular file or it cannot be read.
    virtual bool read(const char* name, std::size_t limit, std::string& bytes) = 0;
};

class Tables {
public:
    using Status = LoadResult;

    // Reads KIGOU1.DIC, KIGOU2.DIC and kanjcodg.tbl from folder (with or
    // without a final '/'; empty for the working folder; platform/DataFolder.cpp),
    // or from files. A missing or damaged file gives its status and message;
    // the tables are then unusable.
    static std::unique_ptr<Tables> load(const std::string& folder);
    static std::unique_ptr<Tables> load(DataFileSource& files);
    // Tables made by hand (tests, tools).
    explicit Tables(std::unique_ptr<Dictionary> dictionary);
    ~Tables();

    Status status() const { return status_; }
    bool loaded() const { return status_ == Status::Loaded; }
    // The message and caption of a missing or damaged file (UTF-8), else empty.
    std::string message() const { return loadMessage(status_); }
    std::string caption() const { return loaded() ? "" : message::kErrorCaption; }
    const Dictionary& dictionary() const { return *dictionary_; }

private:
    Tables();
    std::unique_ptr<Dictionary> dictionary_;
    Status status_ = Status::Loaded;
};

// A character that could not be converted: the window shows text under
// caption in a message box, in the order the characters came. The texts
// are UTF-8; the character is as the engine read it.
struct Diagnostic {
    char character[3]; // the character, Shift-JIS, zero-terminated
    std::uint16_t code; // its code (first byte x 256 + second byte)
    char text[12];      // the message text: the code in hexadecimal
    const char* caption; // "外字変換エラー"
};

struct Translation {
    std::span<const Cell> cells;
    // False when the cell limit stopped the translation before the end of
    // the text: the rest was not translated and there is no line-end cell.
    bool complete;
    std::span<const Diagnostic> diagnostics;
};

// What one translation hands on to the next. Two translators in the same
// carried state translate a text alike, so the lines of a long document can
// be translated in parts side by side, each part started in the state the
// part before it ends in.
struct CarriedState {
    bool capitals = false;      // a run of capitals goes on: no new capital sign
    bool quotation = false;     // inside quotation marks
    bool passage = false;       // inside a foreign passage
    bool typedPairOpen = false; // a typed cell opened a pair the next one closes
    bool lastCellBlank = false; // the last cell made had no dots
    bool operator==(const CarriedState&) const = default;
};

class Translator {
public:
    // The input box: at most 120 characters, and the translation stops
    // once it holds more than 255 cells.
    static constexpr int kInputBoxCharacters = 120;
    static constexpr int kInputBoxCells = 255;
    struct Limits {
        std::size_t characters; // the text is cut after this many (0: no cut)
        std::size_t cells;      // stop once more cells than this are held (0: none)
    };
    static constexpr Limits kInputBox{kInputBoxCharacters, kInputBoxCells};
    static constexpr Limits kWhole{0, 0};
    static constexpr std::size_t kMaxTextBytes = std::size_t{1} << 30;

    explicit Translator(const Tables& tables);
    ~Translator();
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;

    // Translates text (Shift-JIS; cut at its first carriage return or zero
    // byte) as one line ending in a line end. The result stays valid until
    // the next call. Memory grows with the longest text seen, never per
    // character; std::bad_alloc when it runs out (or the text reaches
    // kMaxTextBytes).
    Translation translate(std::string_view text, Limits limits = kInputBox);

    // Forgets the carried state, as a fresh start of the program.
    void resetState();
    // The state the next translation starts in, and setting it.
    CarriedState carriedState() const;
    void setCarriedState(const CarriedState& state);

private:
    std::unique_ptr<Engine> engine_;
};

} // namespace sorelume
