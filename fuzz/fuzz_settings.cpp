// SPDX-License-Identifier: LGPL-2.1-or-later
// The settings file reader on arbitrary file contents: the values read from
// the bytes and from the file agree, stay within their read limits, and a
// file written from them reads back the same.
#include "FuzzCheck.h"
#include "settings/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <stdlib.h>
#include <unistd.h>

using namespace sorelume;
using namespace sorelume::fuzz;

namespace {

bool sameSettings(const Settings& a, const Settings& b)
{
    return a.port == b.port && a.speed == b.speed && a.model == b.model;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ScratchFolder::create("settings", {kSettingsFileName});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Settings parsed = parseSettings(bytes);

    // Each value is cut at its read limit, holds no line feed and no zero
    // byte (it is a zero-terminated text).
    SORELUME_CHECK(parsed.port.size() <= kPortReadLimit);
    SORELUME_CHECK(parsed.speed.size() <= kSpeedReadLimit);
    SORELUME_CHECK(parsed.port.find('\n') == std::string::npos && parsed.speed.find('\n') == std::string::npos);
    SORELUME_CHECK(parsed.port.find('\0') == std::string::npos && parsed.speed.find('\0') == std::string::npos);
    // Only the bytes up to the three read limits matter.
    const std::size_t limit = kPortReadLimit + kSpeedReadLimit + kModelReadLimit;
    if (size > limit)
        SORELUME_CHECK(sameSettings(parseSettings(bytes.substr(0, limit)), parsed));

    // The same bytes as a file.
    const std::string path = ScratchFolder::folder() + kSettingsFileName;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size))
        fail("cannot write the scratch settings file");
    std::fclose(f);
    Settings loaded{"x", "y", 7};
    SORELUME_CHECK(loadSettings(ScratchFolder::folder(), loaded) == LoadOutcome::Read);
    SORELUME_CHECK(sameSettings(loaded, parsed));

    // Written back and read again: the same values, unless a value fills its
    // whole read limit (its line feed then starts the next value).
    SORELUME_CHECK(saveSettings(ScratchFolder::folder(), parsed));
    Settings again;
    SORELUME_CHECK(loadSettings(ScratchFolder::folder(), again) == LoadOutcome::Read);
    if (parsed.port.size() < kPortReadLimit && parsed.speed.size() < kSpeedReadLimit)
        SORELUME_CHECK(sameSettings(again, parsed));
    SORELUME_CHECK(formatSettings(parsed).size() <= limit + 12);
    return 0;
}
