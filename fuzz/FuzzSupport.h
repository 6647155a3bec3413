// SPDX-License-Identifier: LGPL-2.1-or-later
// Shared parts of the fuzz targets: a serial port that records what a pin display would receive, the data files,
// and the checks that hold after every conversion.
#pragma once

#include "FuzzCheck.h"
#include "device/SerialPort.h"
#include "engine/Dictionary.h"
#include "engine/Messages.h"
#include "engine/Translator.h"
#include "layout/Layout.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>
#include <string>

namespace sorelume::fuzz {

// A link that keeps the bytes of the last frame. Handle 3 stands for an
// opened port.
class RecordingPort final : public SerialPort {
public:
    static constexpr int kCapacity = 256;
    SerialHandle open(const char*, const char*) override
    {
        ++opens;
        return 3;
    }
    int writeByte(SerialHandle handle, std::uint8_t byte) override
    {
        SORELUME_CHECK(handle == 3, handle);
        SORELUME_CHECK(length < kCapacity, length);
        bytes[length++] = byte;
        return 0;
    }
    void clear() { length = 0; }

    std::uint8_t bytes[kCapacity];
    int length = 0;
    int opens = 0;
};

// Folder of the generated data files: $SORELUME_DATA_DIR, else the build's.
inline std::string dataFolder()
{
    if (const char* dir = std::getenv("SORELUME_DATA_DIR"); dir && dir[0]) {
        std::string folder = dir;
        if (folder.back() != '/')
            folder += '/';
        return folder;
    }
    return SORELUME_DATA_DIR;
}

// The generated tables, loaded once per fuzzing process; without them the
// target cannot run at all, so it says where it looked and ends.
inline std::unique_ptr<Tables> loadTablesOrExit(const char* target)
{
    const std::string folder = dataFolder();
    std::unique_ptr<Tables> tables = Tables::load(folder);
    if (!tables->loaded()) {
        std::fprintf(stderr, "%s: the data files are not in %s\n", target, folder.c_str());
        std::exit(1);
    }
    return tables;
}

inline bool isClassLetter(char c)
{
    return c == kTiedNext || c == kTiedPrevious || c == kFree || c == kLeadingBlank || c == kForcedEnd ||
           c == kRestart;
}

// Every cell has a known class letter and two non-zero code bytes.
inline void checkCells(std::span<const Cell> cells)
{
    for (std::size_t i = 0; i < cells.size(); ++i) {
        SORELUME_CHECK(isClassLetter(cells[i].kind), static_cast<long>(i), cells[i].kind);
        SORELUME_CHECK(cells[i].code[0] != 0 && cells[i].code[1] != 0, static_cast<long>(i));
    }
}

// What holds for a translation: its cells, its stop, its conversion errors.
inline void checkTranslation(const Translation& t, int stopAfterCells)
{
    checkCells(t.cells);
    // The cell limit is tested after each whole character, which adds a
    // few cells at most; a complete translation ends in a line end or page
    // end unless a command used up its carriage return.
    if (stopAfterCells > 0)
        SORELUME_CHECK(t.cells.size() <= static_cast<std::size_t>(stopAfterCells) + 64, static_cast<long>(t.cells.size()));
    if (!t.complete)
        SORELUME_CHECK(stopAfterCells > 0 && t.cells.size() > static_cast<std::size_t>(stopAfterCells));
    for (const Diagnostic& d : t.diagnostics) {
        SORELUME_CHECK(std::strlen(d.text) < sizeof d.text);
        SORELUME_CHECK(std::strcmp(d.caption, message::kConversionErrorCaption) == 0);
    }
}

// Breaking at width keeps every cell in order but the blanks a line may
// not start with (or that became the line-start mark), adds only the
// line-start and numeric indicator marks, and gives lines of at least one
// cell, past width + 1 only blanks made from spaces.
inline void checkLines(std::span<const Cell> cells, const BrailleLines& lines, int width)
{
    std::vector<Cell> stored;
    for (int l = 0; l < lines.size(); ++l) {
        const std::span<const Cell> line = lines.line(l);
        SORELUME_CHECK(!line.empty(), l);
        checkCells(line);
        for (std::size_t i = static_cast<std::size_t>(width) + 1; i < line.size(); ++i)
            SORELUME_CHECK(line[i].codeIs('\x81', '\x40'), l, static_cast<long>(i));
        stored.insert(stored.end(), line.begin(), line.end());
    }
    const auto isMark = [](const Cell& c) { return c.code[0] == '*' && (c.code[1] == 'h' || c.code[1] == 'n'); };
    std::size_t p = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        for (;;) {
            if (p < stored.size() && stored[p] == cells[i]) {
                ++p;
                break;
            }
            // The blank just before a marked group becomes the line-start
            // mark.
            if (cells[i].dots == 0 && i + 1 < cells.size() && cells[i + 1].dots != 0 && p < stored.size() &&
                stored[p].codeIs('*', 'h')) {
                ++p;
                break;
            }
            if (cells[i].dots == 0 && cells[i].code[1] != 'B')
                break;
            if (p < stored.size() && isMark(stored[p])) {
                ++p;
                continue;
            }
            for (const Cell& c : cells)
                std::fprintf(stderr, "%02X %c %02X%02X\n", c.dots, c.kind, static_cast<unsigned char>(c.code[0]),
                             static_cast<unsigned char>(c.code[1]));
            for (int l = 0; l < lines.size(); ++l) {
                std::fprintf(stderr, "line %d:", l);
                for (const Cell& c : lines.line(l))
                    std::fprintf(stderr, " %02X%c", c.dots, c.kind);
                std::fprintf(stderr, "\n");
            }
            fail("a cell did not reach the lines", static_cast<long>(i), static_cast<long>(p));
        }
    }
    SORELUME_CHECK(p == stored.size(), static_cast<long>(p), static_cast<long>(stored.size()));
}

// What holds after every Convert command.
inline void checkAfterConvert(const Translation& t, const Conversion& conversion, bool textGiven)
{
    SORELUME_CHECK(conversion.current == 0, conversion.current);
    SORELUME_CHECK(conversion.shown >= 0 && conversion.shown <= 2, conversion.shown);
    SORELUME_CHECK(conversion.drawn == textGiven);
    if (!textGiven)
        return;
    checkTranslation(t, Translator::kInputBoxCells);
    // The window drops an unfinished last line (a text stopped at the cell
    // limit, or whose line end a command used up).
    if (t.complete && !t.cells.empty() && t.cells.back().isLineEnd())
        checkLines(t.cells, conversion.lines, kWindowCellsPerLine);
    const Views& views = conversion.views;
    // Each shown line: four rows of at least 21 full-width marks and CR LF,
    // then an empty row.
    if (conversion.shown > 0)
        SORELUME_CHECK(views.raised.size() >= static_cast<std::size_t>(conversion.shown) * (4 * (2 * 61 + 2) + 2),
                       static_cast<long>(views.raised.size()));
    else
        SORELUME_CHECK(views.raised.empty() && views.clipboard.empty());
}

} // namespace sorelume::fuzz
