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

struct Tables {
    CountingMessages messages;
    std::unique_ptr<Engine> loaded;
};

Tables& tables()
{
    static Tables t;
    return t;
}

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
void checkFrame(const RecordingPort& port, int model, const Engine& engine, const PinDisplay& display)
{
    const int expected = model == 1 ? 35 : model == 2 ? 37 : 22;
    SORELUME_CHECK(port.length == expected, port.length, expected);
    const StoredLine& line = engine.lines.lines[engine.lines.current];
    const int offset = display.windowOffset();
    SORELUME_CHECK(offset == 0 || (model == 3 && offset == PinDisplay::kPannedWindow), offset, model);
    for (int k = 0; k < frameCells(model); ++k) {
        const int i = offset + k;
        const std::uint8_t want = i < line.count ? pinByte(line.dots[i]) : 0;
        SORELUME_CHECK(port.bytes[headerLength(model) + k] == want, i, port.bytes[headerLength(model) + k]);
    }
}

// A command that acted sends one frame; one that did not sends nothing.
template <typename Command>
void step(RecordingPort& port, int model, Engine& engine, PinDisplay& display, Command command)
{
    port.clear();
    const bool acted = command();
    if (acted && model != 0)
        checkFrame(port, model, engine, display);
    else
        SORELUME_CHECK(port.length == 0, port.length);
    SORELUME_CHECK(engine.lines.current >= 0 && engine.lines.current < 2, engine.lines.current);
}

void afterTranslate(const Engine& engine, void*)
{
    checkStream(engine.cells);
    // Translation stops after the character that passed 255 cells.
    SORELUME_CHECK(engine.cells.count <= CellStream::kCapacity, engine.cells.count);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Tables& t = tables();
    t.loaded = std::make_unique<Engine>(t.messages);
    const std::string folder = dataFolder();
    if (loadDictionaries(t.loaded->dictionary, folder, t.messages) != LoadResult::Loaded) {
        std::fprintf(stderr, "fuzz_convert: the data files are not in %s\n", folder.c_str());
        std::exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Tables& t = tables();
    CountingMessages messages;
    auto engine = std::make_unique<Engine>(messages);
    engine->dictionary = t.loaded->dictionary;
    static Views views;
    RecordingPort port;
    PinDisplay display(port);

    const int model = data[0] % 4;
    Settings settings;
    settings.model = model;
    display.initPinDisplay(settings);
    static constexpr int kInitLength[4] = {0, 49, 57, 30};
    SORELUME_CHECK(port.length == kInitLength[model], port.length, model);

    const char* text = reinterpret_cast<const char*>(data + 1);
    std::size_t left = size - 1;
    while (left > 0) {
        std::size_t length = 0;
        while (length < left && text[length] != 0)
            ++length;

        const int shownBefore = messages.shown;
        convert(*engine, text, length, views, afterTranslate, nullptr);
        checkAfterConvert(*engine, views, length > 0);
        // Only characters that cannot be converted are reported.
        if (messages.shown != shownBefore)
            SORELUME_CHECK(messages.lastCaption == text::kConversionErrorCaption);

        Engine& e = *engine;
        step(port, model, e, display, [&] {
            display.sendCurrentLine(model, e);
            return model != 0;
        });
        step(port, model, e, display, [&] { return display.lineDown(model, e); });
        step(port, model, e, display, [&] { return display.panRight(model, e); });
        step(port, model, e, display, [&] { return display.panLeft(model, e); });
        step(port, model, e, display, [&] { return display.lineUp(model, e); });

        text += length;
        left -= length;
        if (left > 0) { // the zero byte between two texts
            ++text;
            --left;
        }
    }
    return 0;
}
