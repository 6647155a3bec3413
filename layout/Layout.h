// The Convert command, line breaking and the dot views.
#pragma once

#include <cstddef>

namespace sorelume {

class Engine;

// What a conversion shows: the raised-side and recessed-side view texts and
// the clipboard text, all Shift-JIS with CR LF line ends. Fixed room for
// two Braille lines of up to 34 cells.
struct Views {
    static constexpr int kCapacity = 4096;
    char raised[kCapacity];
    char recessed[kCapacity];
    char clipboard[kCapacity];
    int raisedLength = 0;
    int recessedLength = 0;
    int clipboardLength = 0;
    // Set by each draw: the views and the clipboard hold new text.
    bool drawn = false;
};

// Called between translation and line breaking, for tools that want the
// whole cell stream of a conversion.
using AfterTranslate = void (*)(const Engine&, void* context);

// The Convert command: text is the input box's text in Shift-JIS. An empty
// text changes nothing but the current line number (views.drawn stays
// false). Otherwise translates, breaks the stream into the line store and
// draws lines 0 and 1 into views.
void convert(Engine& engine, const char* text, std::size_t length, Views& views,
             AfterTranslate afterTranslate = nullptr, void* context = nullptr);

// Breaks the cell stream of a translation into the line store (the line
// breaking steps of convert): sets lines.stored and lines.count to the
// number of lines stored; the stream keeps the last piece.
void breakIntoLines(Engine& engine);

// Draws the stored lines (at most two) into views; caps the line count.
void render(Engine& engine, Views& views);

// The cells that a stored line draws: up to its first line-end dot byte.
int drawnCellCount(const Engine& engine, int line);

} // namespace sorelume
