// SPDX-License-Identifier: LGPL-2.1-or-later
// The C interface: tables and translators behind opaque handles, status
// codes instead of exceptions.
#define SORELUME_BUILDING
#include "sorelume.h"

#include "engine/Translator.h"
#include "layout/Layout.h"
#include "text/Codec.h"
#include "text/DocumentText.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

struct sorelume_tables {
    std::unique_ptr<sorelume::Tables> tables;
    std::unique_ptr<sorelume::DocumentText> reading; // read-only after opening
};

struct sorelume_translator {
    explicit sorelume_translator(const sorelume_tables& t) : tables(t), translator(*t.tables) {}

    const sorelume_tables& tables;
    sorelume::Translator translator;
    sorelume::Codec codec; // iconv state: one per translator
    std::string prepared;
    std::string sjis;
    std::vector<char32_t> unconvertible;
    std::vector<sorelume_cell> cells;
    std::vector<sorelume_cell> lineCells;
    std::vector<std::size_t> lineEnds;
    std::string braille;
    std::vector<sorelume_diagnostic> diagnostics;
    std::vector<sorelume::Cell> line;
};

namespace {

using sorelume::Cell;

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const unsigned char* s, std::size_t n)
{
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0)
                low = 0xA0;
            if (b == 0xED)
                high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0)
                low = 0x90;
            if (b == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (n - i < length || s[i + 1] < low || s[i + 1] > high)
            return false;
        for (std::size_t k = 2; k < length; ++k)
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

void copyText(char* to, std::size_t size, const std::string& from)
{
    if (size == 0)
        return;
    // Cut at a character boundary so the text stays valid UTF-8.
    std::size_t n = from.size() < size - 1 ? from.size() : size - 1;
    while (n > 0 && n < from.size() && (static_cast<unsigned char>(from[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(to, from.data(), n);
    to[n] = 0;
}

sorelume_cell toC(const Cell& c) { return {c.dots, c.kind, {c.code[0], c.code[1]}}; }

void clearResults(sorelume_translator& t)
{
    t.diagnostics.clear();
    t.cells.clear();
    t.lineCells.clear();
    t.lineEnds.clear();
    t.braille.clear();
}

sorelume_status translate(sorelume_translator& t, const char* text, std::size_t length, int width)
{
    const std::string_view utf8(text, length);
    if (!t.tables.reading->prepareUtf8(utf8, t.prepared)) {
        t.unconvertible.clear();
        t.codec.toSjis(utf8, t.sjis, &t.unconvertible);
        for (char32_t c : t.unconvertible) {
            sorelume_diagnostic d{};
            d.kind = SORELUME_NOT_IN_CODE_PAGE;
            std::string character;
            sorelume::appendUtf8(c, character);
            copyText(d.character, sizeof d.character, character);
            d.code = c;
            std::snprintf(d.message, sizeof d.message, "U+%04lX", static_cast<unsigned long>(c));
            t.diagnostics.push_back(d);
        }
        t.tables.reading->prepare(t.sjis, t.prepared);
    }
    const sorelume::Translation translation = t.translator.translate(t.prepared, sorelume::Translator::kWhole);
    for (const sorelume::Diagnostic& e : translation.diagnostics) {
        sorelume_diagnostic d{};
        d.kind = SORELUME_UNKNOWN_CHARACTER;
        copyText(d.character, sizeof d.character, t.codec.toUtf8(e.character));
        d.code = e.code;
        copyText(d.message, sizeof d.message, t.codec.toUtf8(e.text));
        copyText(d.caption, sizeof d.caption, t.codec.toUtf8(e.caption));
        t.diagnostics.push_back(d);
    }
    t.cells.reserve(translation.cells.size());
    for (const Cell& c : translation.cells)
        t.cells.push_back(toC(c));
    sorelume::LineBreaker breaker(translation.cells, width, true);
    while (breaker.next(t.line)) {
        for (const Cell& c : t.line)
            t.lineCells.push_back(toC(c));
        t.lineEnds.push_back(t.lineCells.size());
        sorelume::appendUnicodeLine(t.line, t.braille);
    }
    return SORELUME_OK;
}

} // namespace

extern "C" {

const char* sorelume_version(void) { return SORELUME_VERSION; }

sorelume_status sorelume_tables_open(const char* folder, sorelume_tables** tables, char* message, size_t message_size)
{
    if (tables)
        *tables = nullptr;
    if (message && message_size > 0)
        message[0] = 0;
    if (!folder || !tables)
        return SORELUME_ERROR_ARGUMENT;
    try {
        auto opened = std::make_unique<sorelume_tables>();
        opened->tables = sorelume::Tables::load(folder);
        if (!opened->tables->loaded()) {
            if (message) {
                sorelume::Codec codec;
                copyText(message, message_size,
                         codec.toUtf8(opened->tables->caption()) + ": " + codec.toUtf8(opened->tables->message()));
            }
            return SORELUME_ERROR_DATA;
        }
        sorelume::Codec codec;
        opened->reading = std::make_unique<sorelume::DocumentText>(codec);
        *tables = opened.release();
        return SORELUME_OK;
    } catch (const std::bad_alloc&) {
        return SORELUME_ERROR_MEMORY;
    } catch (...) {
        return SORELUME_ERROR_DATA;
    }
}

void sorelume_tables_free(sorelume_tables* tables) { delete tables; }

sorelume_status sorelume_translator_new(const sorelume_tables* tables, sorelume_translator** translator)
{
    if (translator)
        *translator = nullptr;
    if (!tables || !translator)
        return SORELUME_ERROR_ARGUMENT;
    try {
        *translator = new sorelume_translator(*tables);
        return SORELUME_OK;
    } catch (const std::bad_alloc&) {
        return SORELUME_ERROR_MEMORY;
    } catch (...) {
        return SORELUME_ERROR_MEMORY;
    }
}

void sorelume_translator_free(sorelume_translator* translator) { delete translator; }

sorelume_status sorelume_translate(sorelume_translator* translator, const char* text, size_t length, int width)
{
    if (!translator)
        return SORELUME_ERROR_ARGUMENT;
    // A refused text leaves no results of an earlier one behind.
    clearResults(*translator);
    if ((!text && length != 0 && length != SORELUME_NUL_TERMINATED) || width < 1)
        return SORELUME_ERROR_ARGUMENT;
    if (!text)
        text = "";
    if (length == SORELUME_NUL_TERMINATED)
        length = std::strlen(text);
    if (!isValidUtf8(reinterpret_cast<const unsigned char*>(text), length))
        return SORELUME_ERROR_INVALID_UTF8;
    try {
        return translate(*translator, text, length, width);
    } catch (const std::bad_alloc&) {
        return SORELUME_ERROR_MEMORY;
    } catch (...) {
        return SORELUME_ERROR_MEMORY;
    }
}

size_t sorelume_cell_count(const sorelume_translator* translator) { return translator ? translator->cells.size() : 0; }

const sorelume_cell* sorelume_cells(const sorelume_translator* translator)
{
    return translator ? translator->cells.data() : nullptr;
}

size_t sorelume_line_count(const sorelume_translator* translator)
{
    return translator ? translator->lineEnds.size() : 0;
}

sorelume_status sorelume_line(const sorelume_translator* translator, size_t index, const sorelume_cell** cells,
                              size_t* count)
{
    if (!translator || !cells || !count || index >= translator->lineEnds.size())
        return SORELUME_ERROR_ARGUMENT;
    const std::size_t begin = index == 0 ? 0 : translator->lineEnds[index - 1];
    *cells = translator->lineCells.data() + begin;
    *count = translator->lineEnds[index] - begin;
    return SORELUME_OK;
}

const char* sorelume_braille(const sorelume_translator* translator)
{
    return translator ? translator->braille.c_str() : "";
}

size_t sorelume_diagnostic_count(const sorelume_translator* translator)
{
    return translator ? translator->diagnostics.size() : 0;
}

sorelume_status sorelume_get_diagnostic(const sorelume_translator* translator, size_t index,
                                        sorelume_diagnostic* diagnostic)
{
    if (!translator || !diagnostic || index >= translator->diagnostics.size())
        return SORELUME_ERROR_ARGUMENT;
    *diagnostic = translator->diagnostics[index];
    return SORELUME_OK;
}

} // extern "C"
