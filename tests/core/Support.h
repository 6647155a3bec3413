// Shared helpers of the core tests: an engine with recorded messages, UTF-8
// input and readable cells.
#pragma once

#include "engine/Engine.h"
#include "engine/Messages.h"
#include "layout/Layout.h"
#include "text/Codec.h"

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace sorelume::test {

struct Message {
    std::string text;    // UTF-8
    std::string caption; // UTF-8
    bool operator==(const Message&) const = default;
};

class RecordingMessages final : public MessageBox {
public:
    void show(const char* text, const char* caption) override
    {
        Codec codec;
        shown.push_back({codec.toUtf8(text), codec.toUtf8(caption)});
    }
    std::vector<Message> shown;
};

// One cell as the tests write it: dot byte, class letter, code bytes.
struct Cell {
    int dot;
    char cls;
    std::string code; // two bytes, Shift-JIS or ASCII
    bool operator==(const Cell&) const = default;
};

inline void PrintTo(const Cell& cell, std::ostream* os)
{
    char text[32];
    std::snprintf(text, sizeof text, "{%02X %c %02X%02X}", cell.dot, cell.cls,
                  cell.code.size() > 0 ? static_cast<unsigned char>(cell.code[0]) : 0,
                  cell.code.size() > 1 ? static_cast<unsigned char>(cell.code[1]) : 0);
    *os << text;
}

inline std::string sjis(const std::string& utf8) { return Codec().toSjis(utf8); }

inline std::vector<Cell> cellsOf(const CellStream& cells)
{
    std::vector<Cell> out;
    for (int i = 0; i < cells.count; ++i)
        out.push_back({cells.dots[i], cells.classes[i], std::string(cells.codes + 2 * i, 2)});
    return out;
}

inline std::vector<Cell> cellsOf(const StoredLine& line)
{
    std::vector<Cell> out;
    for (int i = 0; i < line.count; ++i)
        out.push_back({line.dots[i], line.classes[i], std::string(line.codes + 2 * i, 2)});
    return out;
}

inline const std::string kLineEnd = "\x98\x9e";

// An engine with a small dictionary: the digits of KIGOU1 section 1 only.
struct EngineFixture {
    RecordingMessages messages;
    std::unique_ptr<Engine> engine = std::make_unique<Engine>(messages);
    std::unique_ptr<Views> views = std::make_unique<Views>();

    EngineFixture()
    {
        static constexpr std::uint8_t kDigits[10] = {0x26, 0x40, 0x60, 0x44, 0x46, 0x42, 0x64, 0x66, 0x62, 0x24};
        for (int d = 0; d < 10; ++d)
            engine->dictionary.section1[d + 1] = {static_cast<std::uint16_t>(459 + d), kDigits[d]};
        engine->dictionary.indexSection1();
    }

    // Translates one UTF-8 text as the Convert command does, without breaking.
    std::vector<Cell> translate(const std::string& utf8)
    {
        const std::string text = sjis(utf8);
        engine->setInput(text.data(), static_cast<int>(text.size()));
        engine->translate();
        return cellsOf(engine->cells);
    }

    void convertText(const std::string& utf8)
    {
        const std::string text = sjis(utf8);
        convert(*engine, text.data(), text.size(), *views);
    }

    // Puts cells into the stream, for the line breaker.
    void setStream(const std::vector<Cell>& cells)
    {
        engine->cells.reset();
        for (const Cell& c : cells)
            engine->cells.append(c.code.data(), c.cls, static_cast<std::uint8_t>(c.dot));
    }
};

} // namespace sorelume::test
