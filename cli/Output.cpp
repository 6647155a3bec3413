#include "cli/Output.h"

#include "engine/Engine.h"
#include "layout/Layout.h"

#include <cstdio>

namespace sorelume {

void appendCells(const char* codes, const char* classes, const unsigned char* dots, int count, std::string& out)
{
    char line[16];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "%02X %c %02X%02X\n", dots[i], classes[i],
                      static_cast<unsigned char>(codes[2 * i]), static_cast<unsigned char>(codes[2 * i + 1]));
        out += line;
    }
}

void appendCells(const CellStream& cells, std::string& out)
{
    appendCells(cells.codes, cells.classes, cells.dots, cells.count, out);
}

void appendStoredLines(const Engine& engine, std::string& out)
{
    for (int n = 0; n < engine.lines.stored; ++n) {
        const StoredLine& line = engine.lines.lines[n];
        out += "line " + std::to_string(n) + "\n";
        appendCells(line.codes, line.classes, line.dots, line.count, out);
    }
}

void appendUnicodeCell(unsigned char dot, std::string& out)
{
    // Dot byte bit -> Unicode Braille pattern bit.
    static constexpr unsigned char kPattern[8] = {0x80, 0x20, 0x10, 0x08, 0x40, 0x04, 0x02, 0x01};
    unsigned pattern = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (dot & (1u << bit))
            pattern |= kPattern[bit];
    const unsigned codePoint = 0x2800 + pattern;
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
}

void appendUnicodeLine(const Engine& engine, int line, std::string& out)
{
    const StoredLine& stored = engine.lines.lines[line];
    const int drawn = drawnCellCount(engine, line);
    for (int i = 0; i < drawn; ++i)
        appendUnicodeCell(stored.dots[i], out);
    out += '\n';
}

std::string toLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

} // namespace sorelume
