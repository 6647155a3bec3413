// SPDX-License-Identifier: LGPL-2.1-or-later
// The document mode on arbitrary lines at arbitrary widths: each line is
// one complete translation, every cell of it reaches a Braille line, every
// cell of a line up to its line end is drawn, and the output is Unicode
// Braille and line feeds only.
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
    checkTranslation(r.translation, 0);
    SORELUME_CHECK(r.translation.complete);
    checkLines(r.translation.cells, r.lines, width);
    // What is drawn: each line's cells up to its line end, one Braille
    // character a cell.
    std::string expected;
    for (int l = 0; l < r.lines.size(); ++l) {
        for (const Cell& c : drawnCells(r.lines.line(l)))
            appendUnicodeCell(c.dots, expected);
        expected += '\n';
    }
    SORELUME_CHECK(r.written == expected, static_cast<long>(r.written.size()), static_cast<long>(expected.size()));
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
    // The whole output: Unicode Braille and line feeds only.
    for (std::size_t i = 0; i < out.size();) {
        if (out[i] == '\n') {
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
