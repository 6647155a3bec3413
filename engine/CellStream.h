// The cell stream: the result of translating one text, as three sequences
// kept in step (two code bytes, one class letter and one dot byte per cell).
#pragma once

#include <cstdint>
#include <cstring>

namespace sorelume {

// Cell class letters, read only by the line breaker.
inline constexpr char kTiedNext = 'T';
inline constexpr char kTiedPrevious = 'H';
inline constexpr char kFree = 'N';
inline constexpr char kLeadingBlank = 'B';
inline constexpr char kForcedEnd = 'R';
inline constexpr char kRestart = 'X';

struct CellStream {
    // Translation stops once more than 255 cells are held; the check runs
    // after each whole character, so the room above 255 takes the most
    // cells one character can add (a symbol word of sixteen characters with
    // its blanks and indicators stays far below 64).
    static constexpr int kStopAfter = 255;
    static constexpr int kCapacity = kStopAfter + 65;

    char codes[2 * kCapacity + 1];
    char classes[kCapacity + 1];
    std::uint8_t dots[kCapacity];
    int count; // number of cells: the length of the class sequence

    void reset()
    {
        count = 0;
        codes[0] = 0;
        classes[0] = 0;
        std::memset(dots, 0, sizeof dots);
    }

    bool empty() const { return count == 0; }

    // Appends one cell. A cell beyond the capacity is dropped whole, so the
    // three sequences always stay in step.
    void append(const char* code, char cls, std::uint8_t dot)
    {
        if (count >= kCapacity)
            return;
        codes[2 * count] = code[0];
        codes[2 * count + 1] = code[1];
        codes[2 * count + 2] = 0;
        classes[count] = cls;
        classes[count + 1] = 0;
        dots[count] = dot;
        ++count;
    }

    // Appends one cell whose code is the two-byte value code.
    void appendCode(std::uint16_t code, char cls, std::uint8_t dot)
    {
        const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        append(bytes, cls, dot);
    }

    // Removes the last cell.
    void removeLast()
    {
        if (count == 0)
            return;
        --count;
        codes[2 * count] = 0;
        classes[count] = 0;
        dots[count] = 0;
    }

    // Moves the cells from index on back by one and puts a cell at index.
    void insert(int index, const char* code, char cls, std::uint8_t dot)
    {
        if (count >= kCapacity || index < 0 || index > count)
            return;
        std::memmove(codes + 2 * index + 2, codes + 2 * index, 2 * (count - index) + 1);
        std::memmove(classes + index + 1, classes + index, count - index + 1);
        std::memmove(dots + index + 1, dots + index, count - index);
        codes[2 * index] = code[0];
        codes[2 * index + 1] = code[1];
        classes[index] = cls;
        dots[index] = dot;
        ++count;
    }

    // Removes n cells from the front; the others move forward.
    void dropLeading(int n)
    {
        if (n <= 0)
            return;
        if (n > count)
            n = count;
        std::memmove(codes, codes + 2 * n, 2 * (count - n) + 1);
        std::memmove(classes, classes + n, count - n + 1);
        std::memmove(dots, dots + n, count - n);
        std::memset(dots + count - n, 0, n);
        count -= n;
    }

    const char* codeAt(int i) const { return codes + 2 * i; }
    std::uint8_t code0(int i) const { return static_cast<std::uint8_t>(codes[2 * i]); }
    std::uint8_t code1(int i) const { return static_cast<std::uint8_t>(codes[2 * i + 1]); }
    bool codeIs(int i, char a, char b) const { return codes[2 * i] == a && codes[2 * i + 1] == b; }
    // The line-end cell ends a text that was translated to its end.
    bool isLineEnd(int i) const { return code0(i) == 0x98 && code1(i) == 0x9E; }
    bool holdsLineEnd() const
    {
        for (int i = 0; i < count; ++i)
            if (isLineEnd(i))
                return true;
        return false;
    }
    char lastClass() const { return count ? classes[count - 1] : 0; }
    std::uint8_t lastDot() const { return count ? dots[count - 1] : 0; }
};

} // namespace sorelume
