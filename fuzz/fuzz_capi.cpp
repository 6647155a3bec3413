// SPDX-License-Identifier: LGPL-2.1-or-later
// The C interface on arbitrary bytes at arbitrary widths: invalid UTF-8 is
// refused with its status and leaves no results; valid text gives Braille
// lines whose cells, line count and Unicode Braille agree.
//
// Input: bytes 0-1 (little-endian) give the width (0 stands for a width
// beyond any line); the rest is the text, translated twice by one
// translator (the state carries over).
#include "FuzzCheck.h"

#include "sorelume.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

sorelume_tables* tables = nullptr;

bool isBrailleText(const char* s)
{
    for (std::size_t i = 0; s[i];) {
        if (s[i] == '\n') {
            ++i;
            continue;
        }
        const auto b0 = static_cast<unsigned char>(s[i]);
        const auto b1 = static_cast<unsigned char>(s[i + 1]);
        if (b0 != 0xE2 || (b1 & 0xFC) != 0xA0 || (static_cast<unsigned char>(s[i + 2]) & 0xC0) != 0x80)
            return false;
        i += 3;
    }
    return true;
}

void check(sorelume_translator* translator, const char* text, std::size_t length, int width)
{
    const sorelume_status status = sorelume_translate(translator, text, length, width);
    if (status == SORELUME_ERROR_INVALID_UTF8) {
        SORELUME_CHECK(sorelume_cell_count(translator) == 0 && sorelume_line_count(translator) == 0);
        SORELUME_CHECK(sorelume_braille(translator)[0] == 0);
        return;
    }
    SORELUME_CHECK(status == SORELUME_OK, static_cast<long>(status));
    const char* braille = sorelume_braille(translator);
    SORELUME_CHECK(isBrailleText(braille));
    long lineFeeds = 0;
    for (const char* p = braille; *p; ++p)
        lineFeeds += *p == '\n';
    const std::size_t lines = sorelume_line_count(translator);
    SORELUME_CHECK(static_cast<std::size_t>(lineFeeds) == lines, lineFeeds, static_cast<long>(lines));
    std::size_t inLines = 0;
    for (std::size_t l = 0; l < lines; ++l) {
        const sorelume_cell* cells = nullptr;
        std::size_t count = 0;
        SORELUME_CHECK(sorelume_line(translator, l, &cells, &count) == SORELUME_OK);
        SORELUME_CHECK(count >= 1, static_cast<long>(l));
        inLines += count;
    }
    SORELUME_CHECK(sorelume_line(translator, lines, nullptr, nullptr) == SORELUME_ERROR_ARGUMENT);
    // Only blanks are dropped and only marks added (at most one a line).
    const std::size_t cells = sorelume_cell_count(translator);
    SORELUME_CHECK(inLines <= cells + lines, static_cast<long>(inLines), static_cast<long>(cells));
    for (std::size_t i = 0; i < sorelume_diagnostic_count(translator); ++i) {
        sorelume_diagnostic d;
        SORELUME_CHECK(sorelume_get_diagnostic(translator, i, &d) == SORELUME_OK);
        SORELUME_CHECK(std::memchr(d.message, 0, sizeof d.message) != nullptr);
        SORELUME_CHECK(std::memchr(d.character, 0, sizeof d.character) != nullptr);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* dir = std::getenv("SORELUME_DATA_DIR");
    const std::string folder = dir && dir[0] ? dir : SORELUME_DATA_DIR;
    char message[256];
    if (sorelume_tables_open(folder.c_str(), &tables, message, sizeof message) != SORELUME_OK) {
        std::fprintf(stderr, "fuzz_capi: %s (%s)\n", message, folder.c_str());
        std::exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int raw = data[0] | (data[1] << 8);
    const int width = raw == 0 ? 1 << 30 : raw;
    sorelume_translator* translator = nullptr;
    SORELUME_CHECK(sorelume_translator_new(tables, &translator) == SORELUME_OK);
    const char* text = reinterpret_cast<const char*>(data + 2);
    check(translator, text, size - 2, width);
    check(translator, text, size - 2, width);
    SORELUME_CHECK(sorelume_translate(translator, text, size - 2, 0) == SORELUME_ERROR_ARGUMENT);
    sorelume_translator_free(translator);
    return 0;
}
