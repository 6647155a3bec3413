// Draws Braille lines as four rows of full-width marks: the raised side
// that is read, its mirror image for the recessed side, and the clipboard.
#include "engine/Engine.h"
#include "layout/Layout.h"

#include <cstring>

namespace sorelume {

namespace {

constexpr char kRaisedDot[] = "\x81\x9c";   // ●
constexpr char kFlat[] = "\x81\x7c";        // －
constexpr char kRecessedDot[] = "\x81\x9b"; // ○
constexpr char kSpace[] = "\x81\x40";       // 　
constexpr int kClipboardFold = 78;
constexpr std::uint8_t kLineEndDot = 0x98;
// The longest row: a line of 34 cells, three characters a cell.
constexpr int kMaxRowChars = 3 * StoredLine::kMaxCells + 1;

// Appends bytes to a fixed buffer; what does not fit is left out.
struct Appender {
    char* buffer;
    int* length;
    void add(const char* bytes, int count)
    {
        int room = Views::kCapacity - 1 - *length;
        if (count > room)
            count = room;
        if (count <= 0)
            return;
        std::memcpy(buffer + *length, bytes, static_cast<std::size_t>(count));
        *length += count;
        buffer[*length] = 0;
    }
    void add(const char* text) { add(text, static_cast<int>(std::strlen(text))); }
};

// One row as full-width characters, each kept as its two bytes.
struct Row {
    char chars[kMaxRowChars + 64][2];
    int count = 0;
    void put(const char* mark)
    {
        if (count >= kMaxRowChars + 64)
            return;
        chars[count][0] = mark[0];
        chars[count][1] = mark[1];
        ++count;
    }
};

void buildRow(const std::uint8_t* dots, int cellCount, int row, int cellsPerLine, Row& out)
{
    out.count = 0;
    out.put(kSpace);
    const int leftBit = 8 - row;
    const int rightBit = 4 - row;
    for (int i = 0; i < cellCount; ++i) {
        out.put((dots[i] >> leftBit) & 1 ? kRaisedDot : kFlat);
        out.put((dots[i] >> rightBit) & 1 ? kRaisedDot : kFlat);
        out.put(kSpace);
    }
    while (out.count < 3 * cellsPerLine + 1)
        out.put(kSpace);
}

// The recessed side: the row read backwards from its second-to-last
// character, behind one leading space, with dots drawn hollow.
void buildMirror(const Row& row, Row& out)
{
    out.count = 0;
    out.put(kSpace);
    for (int i = row.count - 2; i >= 0; --i) {
        const char* c = row.chars[i];
        out.put(c[0] == kRaisedDot[0] && c[1] == kRaisedDot[1] ? kRecessedDot : c);
    }
}

} // namespace

int drawnCellCount(const Engine& engine, int line)
{
    const StoredLine& stored = engine.lines.lines[line];
    for (int i = 0; i < stored.count; ++i)
        if (stored.dots[i] == kLineEndDot)
            return i;
    return stored.count;
}

void render(Engine& engine, Views& views)
{
    engine.lines.current = 0;
    if (engine.lines.count > 2)
        engine.lines.count = 2;
    views.raisedLength = views.recessedLength = views.clipboardLength = 0;
    views.raised[0] = views.recessed[0] = views.clipboard[0] = 0;
    Appender raised{views.raised, &views.raisedLength};
    Appender recessed{views.recessed, &views.recessedLength};
    Appender clipboard{views.clipboard, &views.clipboardLength};

    Row row;
    Row mirror;
    for (; engine.lines.current < engine.lines.count; ++engine.lines.current) {
        engine.loadLine();
        const int drawn = drawnCellCount(engine, engine.lines.current);
        char firstPart[4 * (kClipboardFold + 2) + 2];
        char secondPart[4 * (2 * kMaxRowChars + 2) + 2];
        int firstLength = 0;
        int secondLength = 0;
        for (int r = 1; r <= 4; ++r) {
            buildRow(engine.cells.dots, drawn, r, engine.cellsPerLine, row);
            buildMirror(row, mirror);
            const int rowBytes = 2 * row.count;
            raised.add(&row.chars[0][0], rowBytes);
            raised.add("\r\n");
            recessed.add(&mirror.chars[0][0], 2 * mirror.count);
            recessed.add("\r\n");
            // The row with its line end, folded after 78 bytes.
            char withEnd[2 * (kMaxRowChars + 64) + 2];
            std::memcpy(withEnd, &row.chars[0][0], static_cast<std::size_t>(rowBytes));
            withEnd[rowBytes] = '\r';
            withEnd[rowBytes + 1] = '\n';
            const int total = rowBytes + 2;
            const int head = total < kClipboardFold ? total : kClipboardFold;
            std::memcpy(firstPart + firstLength, withEnd, static_cast<std::size_t>(head));
            firstLength += head;
            firstPart[firstLength++] = '\r';
            firstPart[firstLength++] = '\n';
            if (total > kClipboardFold) {
                std::memcpy(secondPart + secondLength, withEnd + kClipboardFold,
                            static_cast<std::size_t>(total - kClipboardFold));
                secondLength += total - kClipboardFold;
            }
        }
        firstPart[firstLength++] = '\r';
        firstPart[firstLength++] = '\n';
        secondPart[secondLength++] = '\r';
        secondPart[secondLength++] = '\n';
        clipboard.add(firstPart, firstLength);
        clipboard.add(secondPart, secondLength);
        raised.add("\r\n");
        recessed.add("\r\n");
    }
    engine.lines.current = 0;
    views.drawn = true;
}

} // namespace sorelume
