// SPDX-License-Identifier: LGPL-2.1-or-later
// The document mode on arbitrary lines at arbitrary widths: each line is
// one complete translation of valid cells, and what is written is Unicode
// Braille in lines that fit the width, with no blank at a line's end,
// separated by line feeds (and form feeds at page ends) only.
//
// Input: byte 0 picks the width (1, 2, 3, 5, 8, 20, 32 or one beyond any
// line, by its low three bits); the rest is the document, split into lines
// at line feeds.
#include "FuzzSupport.h"

#include "cli/Document.h"
#include "text/Codec.h"

#include <memory>

using namespace sorelume;
using namespace sorelume::fuzz;

namespace {

std::unique_ptr<Tables> loaded;

void checkLine(const DocumentLine& r, int width)
{
    checkCells(r.translation.cells);
    SORELUME_CHECK(r.translation.complete);
    for (int l = 0; l < r.lines.size(); ++l)
        SORELUME_CHECK(!r.lines.line(l).empty(), l);
    // Each written line: at most width Braille characters, the last of them
    // not a blank.
    long cells = 0;
    bool lastBlank = false;
    for (std::size_t i = 0; i < r.written.size();) {
        const auto byte = static_cast<unsigned char>(r.written[i]);
        if (byte == '\n' || byte == '\f') {
            SORELUME_CHECK(!lastBlank, static_cast<long>(i));
            cells = 0;
            lastBlank = false;
            ++i;
            continue;
        }
        SORELUME_CHECK(i + 2 < r.written.size() && byte == 0xE2 &&
                           (static_cast<unsigned char>(r.written[i + 1]) & 0xFC) == 0xA0,
                       static_cast<long>(i));
        lastBlank = static_cast<unsigned char>(r.written[i + 1]) == 0xA0 &&
                    static_cast<unsigned char>(r.written[i + 2]) == 0x80;
        ++cells;
        SORELUME_CHECK(cells <= width, cells, static_cast<long>(width));
        i += 3;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    loaded = loadTablesOrExit("fuzz_document");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // One converter per width (building its reading table takes a while);
    // each input starts from a fresh translation state.
    static const std::unique_ptr<SystemData> system = openSystem(BrailleSystem::Kantenji, *loaded).data;
    static const std::unique_ptr<TextConverter> translator = system->newConverter();
    static constexpr int kWidths[8] = {1, 2, 3, 5, 8, 20, 32, 1 << 30};
    static std::unique_ptr<DocumentConverter> converters[8];
    const int width = kWidths[data[0] & 7];
    translator->reset();
    std::unique_ptr<DocumentConverter>& slot = converters[data[0] & 7];
    if (!slot) {
        slot = std::make_unique<DocumentConverter>(*translator, width);
        slot->onLine = [width](const DocumentLine& r) { checkLine(r, width); };
    }
    DocumentConverter& converter = *slot;
    std::string out;
    const std::string_view document(reinterpret_cast<const char*>(data + 1), size - 1);
    long number = 0;
    for (std::size_t from = 0; from <= document.size();) {
        std::size_t lf = document.find('\n', from);
        if (lf == std::string_view::npos)
            lf = document.size();
        converter.convertLine(document.substr(from, lf - from), ++number, out);
        from = lf + 1;
    }
    // The whole output: Unicode Braille, line feeds and form feeds only.
    for (std::size_t i = 0; i < out.size();) {
        if (out[i] == '\n' || out[i] == '\f') {
            ++i;
            continue;
        }
        SORELUME_CHECK(i + 2 < out.size() && static_cast<unsigned char>(out[i]) == 0xE2 &&
                           (static_cast<unsigned char>(out[i + 1]) & 0xFC) == 0xA0,
                       static_cast<long>(i));
        i += 3;
    }
    return 0;
}
