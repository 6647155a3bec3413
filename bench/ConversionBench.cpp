// SPDX-License-Identifier: LGPL-2.1-or-later
// One Enter of the window (convert, break and render) and the throughput of
// the document mode.
#include "cli/Document.h"
#include "engine/Translator.h"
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

} // namespace

BENCHMARK_MAIN();
