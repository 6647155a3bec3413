// SPDX-License-Identifier: LGPL-2.1-or-later
// One Enter of the window (convert, break and render) and the throughput of
// the document mode.
#include "cli/Document.h"
#include "engine/Translator.h"
#include "format/BrailleFile.h"
#include "layout/Layout.h"
#include "text/Codec.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace sorelume;

// 120 characters of mixed Japanese: kanji, hiragana, katakana, full-width
// digits and Latin letters, punctuation and brackets.
const char* const kTypicalLine =
    "点字は、視覚に障害のある人が指で読む文字です。日本語の点字では、かなを６つの点で表し、"
    "漢字は「漢点字」の８点で書きます。ＪＩＳ規格のコードで２０２４年に、ソフトウェア（Ｓｏｒｅｌｕｍｅ）が"
    "文章を変換しました。";

std::unique_ptr<Tables> loadedTables()
{
    std::unique_ptr<Tables> tables = Tables::load(SORELUME_DATA_DIR);
    if (!tables->loaded())
        std::abort();
    return tables;
}

void Enter(benchmark::State& state)
{
    Codec codec;
    const std::unique_ptr<Tables> tables = loadedTables();
    Translator translator(*tables);
    Conversion conversion;
    const std::string line = codec.toSjis(firstCharacters(kTypicalLine, Translator::kInputBoxCharacters));
    for (auto _ : state) {
        convert(translator, line, conversion);
        benchmark::DoNotOptimize(conversion.views.raised.data());
    }
    state.counters["lines"] = conversion.lines.size();
}
BENCHMARK(Enter);

// The document: SORELUME_CORPUS (one text line per line, e.g. the corpus of
// bench/compare-liblouis) or a few hundred lines of mixed Japanese.
std::vector<std::string> documentLines()
{
    std::vector<std::string> lines;
    if (const char* path = std::getenv("SORELUME_CORPUS")) {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    if (lines.empty()) {
        const std::string text = kTypicalLine;
        for (int i = 0; i < 100; ++i) {
            lines.push_back(text.substr(0, 3 * (i % 40 + 1)));
            lines.push_back("ls -la 2024 で「設定」（config）を読み込む。");
            lines.push_back(text + text);
        }
    }
    return lines;
}

void Document(benchmark::State& state)
{
    Codec codec;
    const std::unique_ptr<Tables> tables = loadedTables();
    Translator translator(*tables);
    const std::vector<std::string> lines = documentLines();
    const std::unique_ptr<SystemData> system = openSystem(BrailleSystem::Kantenji, *tables).data;
    const std::unique_ptr<TextConverter> converter8 = system->newConverter();
    long long bytes = 0;
    for (const std::string& line : lines)
        bytes += static_cast<long long>(line.size()) + 1;
    std::string out;
    for (auto _ : state) {
        DocumentConverter converter(*converter8, 32);
        long number = 0;
        for (const std::string& line : lines) {
            converter.convertLine(line, ++number, out);
            if (out.size() > (1 << 16))
                out.clear();
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(Document)->Unit(benchmark::kMillisecond);

// The lines of the document without kanji (6-dot Braille only, which every
// format holds).
std::vector<std::string> kanaLines()
{
    std::vector<std::string> kept;
    for (const std::string& line : documentLines()) {
        bool kanji = false;
        for (std::size_t i = 0; i + 2 < line.size() && !kanji; ++i) {
            const auto lead = static_cast<unsigned char>(line[i]);
            if ((lead & 0xF0) != 0xE0)
                continue;
            const unsigned codePoint = ((lead & 0x0Fu) << 12) |
                                       ((static_cast<unsigned char>(line[i + 1]) & 0x3Fu) << 6) |
                                       (static_cast<unsigned char>(line[i + 2]) & 0x3Fu);
            kanji = (codePoint >= 0x3400 && codePoint < 0xA000) || (codePoint >= 0xF900 && codePoint < 0xFB00);
        }
        if (!kanji)
            kept.push_back(line);
    }
    if (kept.empty())
        for (int i = 0; i < 300; ++i)
            kept.push_back("てんじの ほんは ぺーじに わけて よみます。 ＡＢＣ 1,048,576 と 3.14 です。");
    return kept;
}

// The document mode with its pages and files: argument 0 writes Unicode
// Braille lines as they are (no formatter), 1 Unicode Braille on 32x22
// pages, 2 BRF on 32x22 pages, 3 BES on 32x18 pages. The text is the
// document's lines without kanji, the same for every argument: what
// paging and formatting add is the difference to argument 0.
void DocumentFormats(benchmark::State& state)
{
    const std::unique_ptr<Tables> tables = loadedTables();
    const std::vector<std::string> lines = kanaLines();
    const std::unique_ptr<SystemData> system = openSystem(BrailleSystem::Kantenji, *tables).data;
    const std::unique_ptr<TextConverter> converter8 = system->newConverter();
    const int kind = static_cast<int>(state.range(0));
    const BrailleFormat format = kind == 2 ? BrailleFormat::Brf : kind == 3 ? BrailleFormat::Bes : BrailleFormat::Unicode;
    const PageSize page = kind == 3 ? kTwoSidedPage : kOneSidedPage;
    long long bytes = 0;
    for (const std::string& line : lines)
        bytes += static_cast<long long>(line.size()) + 1;
    std::string out;
    std::string file;
    for (auto _ : state) {
        DocumentConverter converter(*converter8, 32);
        DocumentFormatter formatter(format, page);
        // As sorelume-cli does: Unicode Braille laid out as it is written,
        // BRF and BES from cell bytes.
        if (kind == 1) {
            formatter.takeTextUnchecked();
        } else if (kind > 1) {
            converter.writeCellBytes();
            formatter.takeCellBytes();
        }
        long number = 0;
        const auto drain = [&] {
            if (kind > 0 && !formatter.feed(out, file))
                std::abort();
            out.clear();
            file.clear();
        };
        for (const std::string& line : lines) {
            converter.convertLine(line, ++number, out);
            if (out.size() > (1 << 16))
                drain();
        }
        drain();
        if (kind > 0 && !formatter.finish(file))
            std::abort();
        benchmark::DoNotOptimize(file.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(DocumentFormats)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
