#include "cli/Output.h"

#include "engine/Engine.h"
#include "layout/Layout.h"

#include <cerrno>
#include <cstdio>

namespace sorelume {

bool CheckedOutput::write(std::string_view bytes)
{
    if (error_ != 0)
        return false;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::ferror(file_))
        error_ = errno != 0 ? errno : EIO;
    return error_ == 0;
}

bool CheckedOutput::finish()
{
    if (error_ != 0)
        return false;
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_))
        error_ = errno != 0 ? errno : EIO;
    return error_ == 0;
}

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

namespace {

// The UTF-8 bytes of the Unicode Braille character of every dot byte.
struct UnicodeCells {
    char bytes[256][3];
    constexpr UnicodeCells() : bytes()
    {
        // Dot byte bit -> Unicode Braille pattern bit.
        constexpr unsigned char kPattern[8] = {0x80, 0x20, 0x10, 0x08, 0x40, 0x04, 0x02, 0x01};
        for (unsigned dot = 0; dot < 256; ++dot) {
            unsigned pattern = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (dot & (1u << bit))
                    pattern |= kPattern[bit];
            const unsigned codePoint = 0x2800 + pattern;
            bytes[dot][0] = static_cast<char>(0xE0 | (codePoint >> 12));
            bytes[dot][1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            bytes[dot][2] = static_cast<char>(0x80 | (codePoint & 0x3F));
        }
    }
};

constexpr UnicodeCells kUnicodeCells;

} // namespace

void appendUnicodeCell(unsigned char dot, std::string& out) { out.append(kUnicodeCells.bytes[dot], 3); }

void appendUnicodeLine(const Engine& engine, int line, std::string& out)
{
    const StoredLine& stored = engine.lines.lines[line];
    const int drawn = drawnCellCount(engine, line);
    const std::size_t at = out.size();
    out.resize(at + 3 * static_cast<std::size_t>(drawn) + 1);
    char* to = out.data() + at;
    for (int i = 0; i < drawn; ++i) {
        const char* cell = kUnicodeCells.bytes[stored.dots[i]];
        to[0] = cell[0];
        to[1] = cell[1];
        to[2] = cell[2];
        to += 3;
    }
    *to = '\n';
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
