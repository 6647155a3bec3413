// SPDX-License-Identifier: LGPL-2.1-or-later
// The C interface: tables and translators behind opaque handles, status
// codes instead of exceptions.
#define SORELUME_BUILDING
#include "sorelume.h"

#include "convert/KanaSystem.h"
#include "convert/Pipeline.h"
#include "engine/Translator.h"
#include "format/BrailleFile.h"
#include "layout/Layout.h"
#include "platform/DataFolder.h"
#include "text/Codec.h"
#include "text/Utf8.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

struct sorelume_tables {
    std::unique_ptr<sorelume::Tables> tables;
    std::string folder; // of the data files
    std::unique_ptr<sorelume::SystemData> system; // read-only after opening
    // The kana system, opened with its first translator; read-only after.
    mutable std::once_flag kanaOpened;
    mutable std::unique_ptr<sorelume::SystemData> kana;
    mutable std::string kanaProblem;
};

struct sorelume_translator {
    explicit sorelume_translator(const sorelume::SystemData& system)
        : converter(system.newConverter()), layout(sorelume::dotLayout(system.system()))
    {
    }
    // A translator with a system of its own (a kana system with its own
    // user dictionary).
    explicit sorelume_translator(std::unique_ptr<sorelume::SystemData> system) : sorelume_translator(*system)
    {
        ownSystem = std::move(system);
    }

    std::unique_ptr<sorelume::SystemData> ownSystem; // null when the tables' system is shared
    std::vector<sorelume::UserDictionaryProblem> userDictionaryProblems;
    std::unique_ptr<sorelume::TextConverter> converter;
    sorelume::DotLayout layout;
    std::vector<std::size_t> sources;
    std::string spelling;
    std::vector<sorelume_cell> cells;
    std::vector<sorelume_cell> lineCells;
    std::vector<std::size_t> lineEnds;
    std::string braille;
    std::vector<sorelume_diagnostic> diagnostics;
    std::vector<sorelume::Cell> line;
};

namespace {

using sorelume::Cell;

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
    t.sources.clear();
    t.spelling.clear();
}

sorelume_diagnostic toC(const sorelume::Report& report)
{
    sorelume_diagnostic d{};
    copyText(d.character, sizeof d.character, report.character);
    d.code = report.code;
    if (report.kind == sorelume::Report::Kind::NoBraille) {
        d.kind = SORELUME_UNKNOWN_CHARACTER;
        copyText(d.message, sizeof d.message, report.text);
        copyText(d.caption, sizeof d.caption, report.caption);
    } else {
        // A notice, shown without a caption, as the other doors show it.
        d.kind = SORELUME_NOT_IN_CODE_PAGE;
        copyText(d.message, sizeof d.message, sorelume::codePointName(report.code));
    }
    return d;
}

// skipped: the bytes before utf8 in the caller's text (a byte order mark),
// so that the cell sources count from the start of that text.
sorelume_status translate(sorelume_translator& t, std::string_view utf8, std::size_t skipped, int width)
{
    const sorelume::ConvertedText converted = t.converter->convert(utf8, sorelume::Reading::Text);
    // Lines are broken with int positions: a Braille text past that (some
    // 270 MB of characters of eight cells) is refused whole, never cut.
    if (converted.cells.size() > sorelume::LineBreaker::kMaxCells)
        return SORELUME_ERROR_MEMORY;
    if (t.converter->system() == sorelume::BrailleSystem::Kana) {
        t.spelling.assign(converted.systemText);
        t.sources.reserve(converted.sources.size());
        for (std::size_t source : converted.sources)
            t.sources.push_back(source + skipped);
    }
    for (const sorelume::Report& report : converted.reports)
        t.diagnostics.push_back(toC(report));
    t.cells.reserve(converted.cells.size());
    for (const Cell& c : converted.cells)
        t.cells.push_back(toC(c));
    sorelume::LineBreaker breaker(converted.cells, width, true);
    while (breaker.next(t.line)) {
        for (const Cell& c : t.line)
            t.lineCells.push_back(toC(c));
        t.lineEnds.push_back(t.lineCells.size());
        sorelume::appendUnicodeLine(t.line, t.braille, t.layout);
    }
    return SORELUME_OK;
}

} // namespace

extern "C" {

const char* sorelume_version(void) { return SORELUME_VERSION; }

const char* sorelume_strerror(sorelume_status status)
{
    switch (status) {
    case SORELUME_OK: return "no error";
    case SORELUME_ERROR_ARGUMENT: return "invalid argument (a null pointer, a width below 1 or an index out of range)";
    case SORELUME_ERROR_DATA: return "a data file is missing or damaged";
    case SORELUME_ERROR_INVALID_UTF8: return "the text is not valid UTF-8";
    case SORELUME_ERROR_MEMORY: return "out of memory";
    case SORELUME_ERROR_SYSTEM: return "the system cannot do what the library needs (such as converting code page 932)";
    case SORELUME_ERROR_DICTIONARY:
        return "the MeCab dictionary of kana Braille is missing or cannot be read (install open-jtalk-mecab-naist-jdic)";
    case SORELUME_ERROR_FORMAT: return "the Braille does not fit the file format or the page";
    }
    return "unknown status";
}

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
        opened->folder = *folder ? folder : ".";
        if (!opened->tables->loaded()) {
            if (message)
                copyText(message, message_size, opened->tables->caption() + ": " + opened->tables->message());
            return SORELUME_ERROR_DATA;
        }
        sorelume::OpenedSystem system = sorelume::openSystem(sorelume::BrailleSystem::Kantenji, *opened->tables);
        if (!system.data) {
            if (message)
                copyText(message, message_size, system.problem);
            return SORELUME_ERROR_DATA;
        }
        opened->system = std::move(system.data);
        *tables = opened.release();
        return SORELUME_OK;
    } catch (const std::bad_alloc&) {
        return SORELUME_ERROR_MEMORY;
    } catch (...) {
        return SORELUME_ERROR_SYSTEM;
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
        *translator = new sorelume_translator(*tables->system);
        return SORELUME_OK;
    } catch (const std::bad_alloc&) {
        return SORELUME_ERROR_MEMORY;
    } catch (...) {
        return SORELUME_ERROR_SYSTEM;
    }
}

sorelume_status sorelume_translator_new_system(const sorelume_tables* tables, sorelume_system system,
                                              sorelume_translator** translator, char* message, size_t message_size)
{
    if (translator)
        *translator = nullptr;
    if (message && message_size > 0)
        message[0] = 0;
    if (!tables || !translator || (system != SORELUME_SYSTEM_KANTENJI && system != SORELUME_SYSTEM_KANA))
        return SORELUME_ERROR_ARGUMENT;
    try {
        if (system == SORELUME_SYSTEM_KANTENJI) {
            *translator = new sorelume_translator(*tables->system);
            return SORELUME_OK;
        }
        std::call_once(tables->kanaOpened, [tables] {
            sorelume::KanaOptions options;
            options.dataFolder = tables->folder;
            sorelume::OpenedSystem opened = sorelume::openKanaSystem(options);
            tables->kana = std::move(opened.data);
            tables->kanaProblem = std::move(opened.problem);
        });
        if (!tables->kana) {
            if (message)
                copyText(message, message_size, tables->kanaProblem);
            return SORELUME_ERROR_DICTIONARY;
        }
        *translator = new sorelume_translator(*tables->kana);
        return SORELUME_OK;
    } catch (const std::bad_alloc&) {
        return SORELUME_ERROR_MEMORY;
    } catch (...) {
        return SORELUME_ERROR_SYSTEM;
    }
}

sorelume_status sorelume_translator_new_kana(const sorelume_tables* tables, const char* user_dictionary,
                                             sorelume_translator** translator, char* message, size_t message_size)
{
    if (translator)
        *translator = nullptr;
    if (message && message_size > 0)
        message[0] = 0;
    if (!tables || !translator)
        return SORELUME_ERROR_ARGUMENT;
    try {
        sorelume::DataFolder files("");
        sorelume::KanaOptions options;
        options.files = &files;
        options.dataFolder = tables->folder;
        if (user_dictionary)
            options.userDictionary = user_dictionary;
        std::vector<sorelume::UserDictionaryProblem> problems;
        sorelume::OpenedSystem opened = sorelume::openKanaSystem(options, problems);
        if (!opened.data) {
            if (message)
                copyText(message, message_size, opened.problem);
            return SORELUME_ERROR_DICTIONARY;
        }
        auto made = std::make_unique<sorelume_translator>(std::move(opened.data));
        made->userDictionaryProblems = std::move(problems);
        *translator = made.release();
        return SORELUME_OK;
    } catch (const std::bad_alloc&) {
        return SORELUME_ERROR_MEMORY;
    } catch (...) {
        return SORELUME_ERROR_SYSTEM;
    }
}

size_t sorelume_user_dictionary_problem_count(const sorelume_translator* translator)
{
    return translator ? translator->userDictionaryProblems.size() : 0;
}

sorelume_status sorelume_get_user_dictionary_problem(const sorelume_translator* translator, size_t index,
                                                     size_t* line, const char** reason)
{
    if (!translator || !line || !reason || index >= translator->userDictionaryProblems.size())
        return SORELUME_ERROR_ARGUMENT;
    const sorelume::UserDictionaryProblem& problem = translator->userDictionaryProblems[index];
    *line = problem.line;
    *reason = problem.reason.c_str();
    return SORELUME_OK;
}

void sorelume_translator_free(sorelume_translator* translator) { delete translator; }

sorelume_status sorelume_translator_reset(sorelume_translator* translator)
{
    if (!translator)
        return SORELUME_ERROR_ARGUMENT;
    translator->converter->reset();
    return SORELUME_OK;
}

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
    const std::string_view utf8(text, length);
    if (!sorelume::isValidUtf8(utf8))
        return SORELUME_ERROR_INVALID_UTF8;
    try {
        // A byte order mark at the start says how the text is encoded; it
        // is no character of the text.
        const std::string_view withoutMark = sorelume::withoutByteOrderMark(utf8);
        return translate(*translator, withoutMark, utf8.size() - withoutMark.size(), width);
    } catch (const std::bad_alloc&) {
        clearResults(*translator);
        return SORELUME_ERROR_MEMORY;
    } catch (...) {
        clearResults(*translator);
        return SORELUME_ERROR_SYSTEM;
    }
}

size_t sorelume_cell_count(const sorelume_translator* translator) { return translator ? translator->cells.size() : 0; }

const sorelume_cell* sorelume_cells(const sorelume_translator* translator)
{
    return translator ? translator->cells.data() : nullptr;
}

const size_t* sorelume_cell_sources(const sorelume_translator* translator)
{
    return translator && translator->converter->system() == sorelume::BrailleSystem::Kana ? translator->sources.data()
                                                                                         : nullptr;
}

const char* sorelume_spelling(const sorelume_translator* translator)
{
    return translator ? translator->spelling.c_str() : "";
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

sorelume_status sorelume_format_pages(const char* braille, size_t length, sorelume_format format, int columns,
                                      int lines, char** file, size_t* size)
{
    if (!braille || !file || !size)
        return SORELUME_ERROR_ARGUMENT;
    *file = nullptr;
    *size = 0;
    if (length == SORELUME_NUL_TERMINATED)
        length = std::strlen(braille);
    sorelume::BrailleFormat chosen;
    switch (format) {
    case SORELUME_FORMAT_UNICODE: chosen = sorelume::BrailleFormat::Unicode; break;
    case SORELUME_FORMAT_BRF: chosen = sorelume::BrailleFormat::Brf; break;
    case SORELUME_FORMAT_BES: chosen = sorelume::BrailleFormat::Bes; break;
    default: return SORELUME_ERROR_ARGUMENT;
    }
    sorelume::PageSize page;
    if (columns != 0 || lines != 0) {
        std::string problem;
        if (!sorelume::parsePageSize(std::to_string(columns) + "x" + std::to_string(lines), page, problem))
            return SORELUME_ERROR_ARGUMENT;
    }
    try {
        sorelume::DocumentFormatter formatter(chosen, page);
        std::string out;
        if (!formatter.feed(std::string_view(braille, length), out) || !formatter.finish(out))
            return formatter.notBraille() ? SORELUME_ERROR_ARGUMENT : SORELUME_ERROR_FORMAT;
        char* bytes = static_cast<char*>(std::malloc(out.size() + 1));
        if (!bytes)
            return SORELUME_ERROR_MEMORY;
        std::memcpy(bytes, out.data(), out.size());
        bytes[out.size()] = '\0';
        *file = bytes;
        *size = out.size();
        return SORELUME_OK;
    } catch (const std::bad_alloc&) {
        return SORELUME_ERROR_MEMORY;
    }
}

void sorelume_free(void* memory) { std::free(memory); }

} // extern "C"
