// SPDX-License-Identifier: LGPL-2.1-or-later
// What every fuzz target shares: a broken invariant stops the run as a
// finding, and a scratch folder for the files a target writes.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include <stdlib.h>
#include <unistd.h>

namespace sorelume::fuzz {

// Stops the run with a finding that libFuzzer records with its input.
[[noreturn]] inline void fail(const char* what, long a = 0, long b = 0)
{
    std::fprintf(stderr, "INVARIANT BROKEN: %s (%ld, %ld)\n", what, a, b);
    std::abort();
}

#define SORELUME_CHECK(cond, ...)                                                                  \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::sorelume::fuzz::fail(#cond __VA_OPT__(, ) __VA_ARGS__);                              \
    } while (0)

// A folder of its own under $TMPDIR (or /tmp), ending with '/', removed
// with the files named in cleanUp when the run ends.
class ScratchFolder {
public:
    static const std::string& create(const char* name, std::initializer_list<const char*> files)
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/sorelume-fuzz-" + name + "-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            fail("mkdtemp");
        path() = pattern + "/";
        int i = 0;
        for (const char* file : files)
            if (i < kMaxFiles)
                fileNames()[i++] = file;
        std::atexit(remove);
        return path();
    }
    static const std::string& folder() { return path(); }

private:
    static constexpr int kMaxFiles = 4;
    static std::string& path()
    {
        static std::string p;
        return p;
    }
    static const char** fileNames()
    {
        static const char* names[kMaxFiles] = {};
        return names;
    }
    static void remove()
    {
        for (int i = 0; i < kMaxFiles; ++i)
            if (fileNames()[i])
                ::unlink((path() + fileNames()[i]).c_str());
        ::rmdir(path().c_str());
    }
};

} // namespace sorelume::fuzz
