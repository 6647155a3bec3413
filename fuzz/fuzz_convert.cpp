// SPDX-License-Identifier: LGPL-2.1-or-later
// Sequences of conversions of arbitrary bytes through the whole path, with
// the engine state carried from one conversion to the next: translate, break
// into lines, draw the views, and send the current line to a pin display
// over a recording link, stepping and panning through the lines.
//
// Input: the first byte picks the pin display model (its value modulo 4);
// the rest is split at zero bytes into the texts of successive conversions.
#include "FuzzSupport.h"

#include "settings/Settings.h"
#include "device/PinDisplay.h"

#include <memory>

using namespace sorelume;
using namespace sorelume::fuzz;

namespace {

std::unique_ptr<Tables> loaded;

constexpr std::uint8_t kControlDots[] = {0x88, 0x89, 0x8A, 0x8C, 0x98, 0xC8};

std::uint8_t pinByte(std::uint8_t dot)
{
    for (std::uint8_t c : kControlDots)
        if (dot == c)
            return 0;
    return dot;
}

int headerLength(int model) { return model == 1 ? 3 : model == 2 ? 5 : 6; }
int frameCells(int model) { return model == 3 ? 16 : 32; }

// One frame of the current line: exactly 35, 37 or 22 bytes, the cells of
// the stored line from the window offset, control dot bytes and cells past
// the line's end as blanks.
void checkFrame(const RecordingPort& port, int model, const Conversion& conversion, const PinDisplay& display)
{
    const int expected = model == 1 ? 35 : model == 2 ? 37 : 22;
    SORELUME_CHECK(port.length == expected, port.length, expected);
    const std::span<const Cell> line = conversion.currentLine();
    const int offset = display.windowOffset();
    SORELUME_CHECK(offset == 0 || (model == 3 && offset == PinDisplay::kPannedWindow), offset, model);
    for (int k = 0; k < frameCells(model); ++k) {
        const std::size_t i = static_cast<std::size_t>(offset + k);
        const std::uint8_t want = i < line.size() ? pinByte(line[i].dots) : 0;
        SORELUME_CHECK(port.bytes[headerLength(model) + k] == want, i, port.bytes[headerLength(model) + k]);
    }
}

// A command that acted sends one frame; one that did not sends nothing.
template <typename Command>
void step(RecordingPort& port, int model, Conversion& conversion, PinDisplay& display, Command command)
{
    port.clear();
    const bool acted = command();
    if (acted && model != 0)
        checkFrame(port, model, conversion, display);
    else
        SORELUME_CHECK(port.length == 0, port.length);
    SORELUME_CHECK(conversion.current >= 0 && conversion.current < 2, conversion.current);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    loaded = loadTablesOrExit("fuzz_convert");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Translator translator(*loaded);
    static Conversion conversion;
    conversion = Conversion{};
    RecordingPort port;
    PinDisplay display(port);

    const int model = data[0] % 4;
    display.initPinDisplay(model, "", "");
    static constexpr int kInitLength[4] = {0, 49, 57, 30};
    SORELUME_CHECK(port.length == kInitLength[model], port.length, model);

    const char* text = reinterpret_cast<const char*>(data + 1);
    std::size_t left = size - 1;
    while (left > 0) {
        std::size_t length = 0;
        while (length < left && text[length] != 0)
            ++length;

        // Only characters that cannot be converted are reported.
        const Translation t = convert(translator, std::string_view(text, length), conversion);
        checkAfterConvert(t, conversion, length > 0);

        // What the window's link does for Enter and the arrow commands.
        Conversion& c = conversion;
        const auto sendCurrent = [&] {
            display.sendLine(model, c.currentLine());
            return model != 0;
        };
        step(port, model, c, display, sendCurrent);
        step(port, model, c, display, [&] { return c.lineDown() && sendCurrent(); });
        step(port, model, c, display, [&] { return display.panRight(model, c.currentLine()); });
        step(port, model, c, display, [&] { return display.panLeft(model, c.currentLine()); });
        step(port, model, c, display, [&] { return c.lineUp() && sendCurrent(); });

        text += length;
        left -= length;
        if (left > 0) { // the zero byte between two texts
            ++text;
            --left;
        }
    }
    return 0;
}
