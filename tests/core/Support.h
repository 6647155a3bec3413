// SPDX-License-Identifier: LGPL-2.1-or-later
// Shared helpers of the core tests: an engine with recorded messages, UTF-8
// input and readable cells.
#pragma once

#include "engine/Engine.h"
#include "engine/Messages.h"
#include "engine/Translator.h"
#include "platform/DataFolder.h"
#include "layout/Layout.h"
#include "text/Codec.h"

#include <cstdio>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace sorelume::test {

struct Message {
    std::string text;    // UTF-8
    std::string caption; // UTF-8
    bool operator==(const Message&) const = default;
};

// The messages of the loader and the conversion errors, as the window would
// show them one after the other.
struct RecordingMessages {
    void show(const std::string& text, const std::string& caption) { shown.push_back({text, caption}); }
    std::vector<Message> shown;
};

// Loads the data files of folder; a missing or damaged file's message is
// recorded as the window shows it.
inline LoadResult loadFolder(Dictionary& dictionary, const std::string& folder, RecordingMessages& messages)
{
    const LoadResult result = loadDictionaries(dictionary, folder);
    if (result != LoadResult::Loaded)
        messages.show(loadMessage(result), message::kErrorCaption);
    return result;
}

// One cell as the tests write it: dot byte, class letter, code bytes.
struct Cell {
    int dot;
    char cls;
    std::string code; // two bytes, Shift-JIS or ASCII
    bool operator==(const Cell&) const = default;
};

inline void PrintTo(const Cell& cell, std::ostream* os)
{
    char text[32];
    std::snprintf(text, sizeof text, "{%02X %c %02X%02X}", cell.dot, cell.cls,
                  cell.code.size() > 0 ? static_cast<unsigned char>(cell.code[0]) : 0,
                  cell.code.size() > 1 ? static_cast<unsigned char>(cell.code[1]) : 0);
    *os << text;
}

inline std::string sjis(const std::string& utf8) { return Codec().toSjis(utf8); }

inline std::vector<Cell> cellsOf(std::span<const sorelume::Cell> cells)
{
    std::vector<Cell> out;
    for (const sorelume::Cell& c : cells)
        out.push_back({c.dots, c.kind, std::string(c.code, 2)});
    return out;
}

inline std::vector<Cell> cellsOf(const CellStream& cells) { return cellsOf(std::span(cells.data(), cells.size())); }

inline const std::string kLineEnd = "\x98\x9e";

// A translator with a small dictionary: the digits of KIGOU1 section 1 only.
// The dictionary stays writable for the tests.
struct EngineFixture {
    RecordingMessages messages;
    Dictionary* dictionary = nullptr;
    std::unique_ptr<Tables> tables;
    std::unique_ptr<Translator> translator;
    Conversion conversion;

    EngineFixture()
    {
        auto d = std::make_unique<Dictionary>();
        d->clear();
        static constexpr std::uint8_t kDigits[10] = {0x26, 0x40, 0x60, 0x44, 0x46, 0x42, 0x64, 0x66, 0x62, 0x24};
        for (int i = 0; i < 10; ++i)
            d->section1[i + 1] = {static_cast<std::uint16_t>(459 + i), kDigits[i]};
        d->indexSection1();
        dictionary = d.get();
        tables = std::make_unique<Tables>(std::move(d));
        translator = std::make_unique<Translator>(*tables);
    }

    // Translates one UTF-8 text as the Convert command does, without breaking.
    std::vector<Cell> translate(const std::string& utf8)
    {
        const std::string text = sjis(utf8);
        return cellsOf(translator->translate(text).cells);
    }

    void convertText(const std::string& utf8)
    {
        const std::string text = sjis(utf8);
        // The conversion errors go to messages afterwards, as in the window.
        const Translation t = convert(*translator, text, conversion);
        for (const Diagnostic& d : t.diagnostics)
            messages.show(d.text, d.caption);
    }

    // The stored lines of breaking cells at width.
    static std::vector<std::vector<Cell>> breakAll(const std::vector<Cell>& stream, int width = kWindowCellsPerLine,
                                                   bool keepUnfinished = false)
    {
        std::vector<sorelume::Cell> cells;
        for (const Cell& c : stream)
            cells.push_back({static_cast<std::uint8_t>(c.dot), c.cls, {c.code[0], c.code[1]}});
        BrailleLines lines;
        breakLines(cells, width, keepUnfinished, lines);
        std::vector<std::vector<Cell>> out;
        for (int i = 0; i < lines.size(); ++i)
            out.push_back(cellsOf(lines.line(i)));
        return out;
    }
};

} // namespace sorelume::test
