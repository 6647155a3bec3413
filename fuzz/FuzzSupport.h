// Shared parts of the fuzz targets: a message box that only counts, a
// serial port that records what a pin display would receive, the data files,
// and the checks that hold after every conversion.
#pragma once

#include "FuzzCheck.h"
#include "device/SerialPort.h"
#include "engine/Engine.h"
#include "engine/Messages.h"
#include "layout/Layout.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace sorelume::fuzz {

class CountingMessages final : public MessageBox {
public:
    void show(const char* text, const char* caption) override
    {
        SORELUME_CHECK(text != nullptr && caption != nullptr);
        // Both texts must be zero-terminated within a sane length.
        SORELUME_CHECK(std::strlen(text) < 256);
        SORELUME_CHECK(std::strlen(caption) < 64);
        last = text;
        lastCaption = caption;
        ++shown;
    }
    int shown = 0;
    std::string last;
    std::string lastCaption;
};

// A link that keeps the bytes of the last frame. Handle 3 stands for an
// opened port.
class RecordingPort final : public SerialPort {
public:
    static constexpr int kCapacity = 256;
    SerialHandle open(const char*, const char*) override
    {
        ++opens;
        return 3;
    }
    int writeByte(SerialHandle handle, std::uint8_t byte) override
    {
        SORELUME_CHECK(handle == 3, handle);
        SORELUME_CHECK(length < kCapacity, length);
        bytes[length++] = byte;
        return 0;
    }
    void clear() { length = 0; }

    std::uint8_t bytes[kCapacity];
    int length = 0;
    int opens = 0;
};

// Folder of the generated data files: $SORELUME_DATA_DIR, else the build's.
inline std::string dataFolder()
{
    if (const char* dir = std::getenv("SORELUME_DATA_DIR"); dir && dir[0]) {
        std::string folder = dir;
        if (folder.back() != '/')
            folder += '/';
        return folder;
    }
    return SORELUME_DATA_DIR;
}

inline bool isClassLetter(char c)
{
    return c == kTiedNext || c == kTiedPrevious || c == kFree || c == kLeadingBlank || c == kForcedEnd ||
           c == kRestart;
}

// The three sequences of cells in step: two non-zero-terminated code bytes
// per cell up to the terminating zero, one known class letter per cell.
inline void checkCells(const char* codes, const char* classes, int count, int capacity)
{
    SORELUME_CHECK(count >= 0 && count <= capacity, count, capacity);
    SORELUME_CHECK(classes[count] == 0, count);
    SORELUME_CHECK(codes[2 * count] == 0, count);
    SORELUME_CHECK(static_cast<int>(std::strlen(classes)) == count, static_cast<long>(std::strlen(classes)), count);
    SORELUME_CHECK(static_cast<int>(std::strlen(codes)) == 2 * count, static_cast<long>(std::strlen(codes)), count);
    for (int i = 0; i < count; ++i)
        SORELUME_CHECK(isClassLetter(classes[i]), i, classes[i]);
}

inline void checkStream(const CellStream& cells)
{
    checkCells(cells.codes, cells.classes, cells.count, CellStream::kCapacity);
}

// What holds after every Convert command.
inline void checkAfterConvert(const Engine& engine, const Views& views, bool textGiven)
{
    const LineStore& lines = engine.lines;
    SORELUME_CHECK(lines.current == 0, lines.current);
    SORELUME_CHECK(lines.count >= 0 && lines.count <= 2, lines.count);
    SORELUME_CHECK(lines.stored >= 0 && lines.stored <= LineStore::kMaxLines, lines.stored);
    SORELUME_CHECK(views.drawn == textGiven);
    for (int i = 0; i < lines.stored; ++i) {
        const StoredLine& line = lines.lines[i];
        SORELUME_CHECK(line.count <= StoredLine::kMaxCells, i, line.count);
        checkCells(line.codes, line.classes, line.count, StoredLine::kMaxCells);
    }
    if (!textGiven)
        return;
    for (const int length : {views.raisedLength, views.recessedLength, views.clipboardLength})
        SORELUME_CHECK(length >= 0 && length < Views::kCapacity, length);
    SORELUME_CHECK(static_cast<int>(std::strlen(views.raised)) <= views.raisedLength);
    SORELUME_CHECK(views.raised[views.raisedLength] == 0 || views.raisedLength == 0);
    // Each shown line: four rows of at least 21 full-width marks and CR LF,
    // then an empty row.
    if (lines.count > 0)
        SORELUME_CHECK(views.raisedLength >= lines.count * (4 * (2 * 61 + 2) + 2), views.raisedLength);
    else
        SORELUME_CHECK(views.raisedLength == 0 && views.clipboardLength == 0);
}

} // namespace sorelume::fuzz
