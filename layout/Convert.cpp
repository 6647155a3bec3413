// The Convert command and the line breaker.
#include "engine/Engine.h"
#include "layout/Layout.h"

#include <cstring>

namespace sorelume {

namespace {

constexpr std::uint8_t kPageEndDot = 0x8C;
constexpr int kLowerBound = 6;

bool isBlankAtBreak(const CellStream& cells, int i) { return cells.dots[i] == 0 && cells.code1(i) != 'B'; }

// Phase 1: a group of cells marked in the upper row that starts the line
// gets the line-start mark, unless it shows dot 3 or dot 6.
void markLineStart(CellStream& cells)
{
    int first = 0;
    while (first < cells.count && cells.dots[first] == 0)
        ++first;
    if (first == cells.count)
        return;
    const std::uint8_t dot = cells.dots[first];
    if (dot == kPageEndDot || !(dot & 0x80))
        return;
    auto dotAt = [&](int i) -> std::uint8_t { return i < cells.count ? cells.dots[i] : 0; };
    int end = -1;
    for (int i = first; i <= first + 2; ++i) {
        if (dotAt(i) & 0x08) {
            end = i;
            break;
        }
    }
    if (end < 0)
        return;
    for (int i = first; i <= end; ++i)
        if (dotAt(i) & 0x11)
            return;
    if (first > 0) {
        cells.codes[2 * (first - 1)] = '*';
        cells.codes[2 * (first - 1) + 1] = 'h';
        cells.classes[first - 1] = kTiedNext;
        cells.dots[first - 1] = 0x01;
    } else {
        cells.insert(0, "*h", kTiedNext, 0x01);
    }
}

// Phase 3: how many cells stay on a line that does not hold the rest.
int breakPoint(const CellStream& cells, int width)
{
    const int o = width;
    if (isBlankAtBreak(cells, o))
        return width + 1;
    if (cells.isLineEnd(o) || (cells.code0(o) == 0x87 && cells.code1(o) == 0x6E))
        return width + 1;
    int k = width;
    if (cells.classes[o] == kTiedPrevious) {
        while (cells.classes[k - 1] == kTiedPrevious && k > kLowerBound)
            --k;
        --k;
    }
    if (cells.classes[k - 1] == kTiedNext) {
        --k;
        while (cells.classes[k - 1] == kTiedNext && k > kLowerBound)
            --k;
    }
    while (k < cells.count && cells.codeIs(k, '\x81', '\x40'))
        ++k;
    return k;
}

} // namespace

void Engine::storeLine()
{
    if (lines.current < 0 || lines.current >= LineStore::kMaxLines)
        return;
    StoredLine& line = lines.lines[lines.current];
    const int n = cells.count < StoredLine::kMaxCells ? cells.count : StoredLine::kMaxCells;
    std::memset(line.dots, 0, sizeof line.dots);
    std::memcpy(line.codes, cells.codes, 2 * static_cast<std::size_t>(n));
    line.codes[2 * n] = 0;
    std::memcpy(line.classes, cells.classes, static_cast<std::size_t>(n));
    line.classes[n] = 0;
    std::memcpy(line.dots, cells.dots, static_cast<std::size_t>(n));
    line.count = n;
}

void Engine::loadLine()
{
    cells.reset();
    if (lines.current < 0 || lines.current >= LineStore::kMaxLines)
        return;
    const StoredLine& line = lines.lines[lines.current];
    std::memcpy(cells.codes, line.codes, 2 * static_cast<std::size_t>(line.count) + 1);
    std::memcpy(cells.classes, line.classes, static_cast<std::size_t>(line.count) + 1);
    std::memcpy(cells.dots, line.dots, static_cast<std::size_t>(line.count));
    cells.count = line.count;
}

void Engine::breakLine()
{
    markLineStart(cells);
    const int width = cellsPerLine;
    if (cells.count <= width) {
        if (cells.holdsLineEnd()) {
            storeLine();
            ++lines.current;
        }
        return;
    }
    const int k = breakPoint(cells, width);

    // Store the first k cells as the line (storeLine copies count cells and
    // ends the line itself), then keep the rest.
    const int all = cells.count;
    cells.count = k;
    storeLine();
    cells.count = all;
    ++lines.current;
    cells.dropLeading(k);

    int blanks = 0;
    while (blanks < cells.count && isBlankAtBreak(cells, blanks))
        ++blanks;
    cells.dropLeading(blanks);

    if (cells.count > 0 && cells.code0(0) == 0x82 && cells.code1(0) >= 0x4F && cells.code1(0) <= 0x5E)
        cells.insert(0, "*n", kTiedNext, 0x17);
}

void breakIntoLines(Engine& engine)
{
    while (engine.cells.count > engine.cellsPerLine) {
        const int before = engine.lines.current;
        engine.breakLine();
        if (engine.lines.current == before)
            break;
    }
    if (!engine.cells.empty())
        engine.breakLine();
    engine.lines.stored = engine.lines.current < LineStore::kMaxLines ? engine.lines.current : LineStore::kMaxLines;
    engine.lines.count = engine.lines.stored;
}

void convert(Engine& engine, const char* text, std::size_t length, Views& views, AfterTranslate afterTranslate,
             void* context)
{
    views.drawn = false;
    engine.lines.current = 0;
    if (length == 0 || text[0] == 0)
        return;
    engine.setInput(text, static_cast<int>(length));
    engine.translate();
    if (afterTranslate)
        afterTranslate(engine, context);
    breakIntoLines(engine);
    render(engine, views);
}

} // namespace sorelume
