// The settings file reader on arbitrary file contents: the values read from
// the bytes and from the file agree, stay within their read limits, and a
// file written from them reads back the same.
#include "app/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <stdlib.h>
#include <unistd.h>

using namespace sorelume;

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "INVARIANT BROKEN: %s\n", what);
    std::abort();
}

#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond))                                                                               \
            fail(#cond);                                                                           \
    } while (0)

std::string& folder()
{
    static std::string f;
    return f;
}

void removeFolder()
{
    ::unlink((folder() + kSettingsFileName).c_str());
    ::rmdir(folder().c_str());
}

bool sameSettings(const Settings& a, const Settings& b)
{
    return a.port == b.port && a.speed == b.speed && a.model == b.model;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/sorelume-fuzz-settings-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        fail("mkdtemp");
    folder() = pattern + "/";
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Settings parsed = parseSettings(bytes);

    // Each value is cut at its read limit, holds no line feed and no zero
    // byte (it is a zero-terminated text).
    CHECK(parsed.port.size() <= kPortReadLimit);
    CHECK(parsed.speed.size() <= kSpeedReadLimit);
    CHECK(parsed.port.find('\n') == std::string::npos && parsed.speed.find('\n') == std::string::npos);
    CHECK(parsed.port.find('\0') == std::string::npos && parsed.speed.find('\0') == std::string::npos);
    // Only the bytes up to the three read limits matter.
    const std::size_t limit = kPortReadLimit + kSpeedReadLimit + kModelReadLimit;
    if (size > limit)
        CHECK(sameSettings(parseSettings(bytes.substr(0, limit)), parsed));

    // The same bytes as a file.
    const std::string path = folder() + kSettingsFileName;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size))
        fail("cannot write the scratch settings file");
    std::fclose(f);
    Settings loaded{"x", "y", 7};
    CHECK(loadSettings(folder(), loaded) == LoadOutcome::Read);
    CHECK(sameSettings(loaded, parsed));

    // Written back and read again: the same values, unless a value fills its
    // whole read limit (its line feed then starts the next value).
    CHECK(saveSettings(folder(), parsed));
    Settings again;
    CHECK(loadSettings(folder(), again) == LoadOutcome::Read);
    if (parsed.port.size() < kPortReadLimit && parsed.speed.size() < kSpeedReadLimit)
        CHECK(sameSettings(again, parsed));
    CHECK(formatSettings(parsed).size() <= limit + 12);
    return 0;
}
