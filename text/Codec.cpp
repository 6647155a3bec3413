// SPDX-License-Identifier: LGPL-2.1-or-later
#include "text/Codec.h"

#include "text/Utf8.h"

#include <cerrno>
#include <cstdio>
#include <iconv.h>
#include <stdexcept>

namespace sorelume {

namespace {

iconv_t handle(void* h) { return static_cast<iconv_t>(h); }

// The unconvertible entry of the invalid bytes at `at`.
char32_t invalidBytesEntry(std::string_view s, std::size_t at, int length)
{
    char32_t bytes = 0;
    for (int i = 0; i < length; ++i)
        bytes = (bytes << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
    return kInvalidUtf8Flag | static_cast<char32_t>(length) << 24 | bytes;
}

// Runs iconv over the whole input; on a sequence it cannot convert, calls
// skip(position) which appends a stand-in and returns how many input bytes
// to pass over.
template <typename Skip>
void convertWith(iconv_t cd, std::string_view in, std::string& out, Skip skip)
{
    out.clear();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::size_t done = 0;
    char buffer[1024];
    while (done < in.size()) {
        char* source = const_cast<char*>(in.data() + done);
        std::size_t sourceLeft = in.size() - done;
        char* target = buffer;
        std::size_t targetLeft = sizeof buffer;
        const std::size_t result = iconv(cd, &source, &sourceLeft, &target, &targetLeft);
        out.append(buffer, static_cast<std::size_t>(target - buffer));
        done = in.size() - sourceLeft;
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            done += skip(done);
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
}

} // namespace

Codec::Codec(Open when)
{
    if (when == Open::Now)
        open();
}

void Codec::open()
{
    if (toSjis_)
        return;
    const auto failed = reinterpret_cast<void*>(-1);
    void* toSjis = iconv_open("CP932", "UTF-8");
    void* toUtf8 = iconv_open("UTF-8", "CP932");
    if (toSjis == failed || toUtf8 == failed) {
        if (toSjis != failed)
            iconv_close(handle(toSjis));
        if (toUtf8 != failed)
            iconv_close(handle(toUtf8));
        throw std::runtime_error("iconv cannot convert between UTF-8 and CP932");
    }
    toSjis_ = toSjis;
    toUtf8_ = toUtf8;
}

Codec::~Codec()
{
    if (!toSjis_)
        return;
    iconv_close(handle(toSjis_));
    iconv_close(handle(toUtf8_));
}

void Codec::toSjis(std::string_view utf8, std::string& out, std::vector<char32_t>* unconvertible)
{
    open();
    convertWith(handle(toSjis_), utf8, out, [&](std::size_t at) -> std::size_t {
        char32_t codePoint = 0;
        const int length = decodeUtf8(utf8, at, codePoint);
        out.append(kSubstituteSjis);
        if (unconvertible)
            unconvertible->push_back(length > 0 ? codePoint : invalidBytesEntry(utf8, at, -length));
        return static_cast<std::size_t>(length > 0 ? length : -length);
    });
}

std::string Codec::toSjis(std::string_view utf8, std::vector<char32_t>* unconvertible)
{
    std::string out;
    toSjis(utf8, out, unconvertible);
    return out;
}

void Codec::toUtf8(std::string_view sjis, std::string& out)
{
    open();
    convertWith(handle(toUtf8_), sjis, out, [&](std::size_t at) -> std::size_t {
        out.append("\xEF\xBF\xBD");
        const auto b = static_cast<unsigned char>(sjis[at]);
        const bool lead = (b >= 0x81 && b <= 0x9F) || b >= 0xE0;
        return lead && at + 1 < sjis.size() ? 2 : 1;
    });
}

std::string Codec::toUtf8(std::string_view sjis)
{
    std::string out;
    toUtf8(sjis, out);
    return out;
}

std::string_view firstCharacters(std::string_view utf8, int n)
{
    std::size_t at = 0;
    for (int i = 0; i < n && at < utf8.size(); ++i) {
        char32_t ignored = 0;
        const int length = decodeUtf8(utf8, at, ignored);
        at += static_cast<std::size_t>(length > 0 ? length : -length);
    }
    return utf8.substr(0, at);
}

std::string_view withoutByteOrderMark(std::string_view utf8)
{
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (utf8.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        utf8.remove_prefix(kByteOrderMark.size());
    return utf8;
}

std::string codePointName(char32_t codePoint)
{
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
    return name;
}

bool isInvalidUtf8(char32_t entry) { return (entry & kInvalidUtf8Flag) != 0; }

std::string describeUnconvertible(char32_t entry)
{
    if (!isInvalidUtf8(entry))
        return codePointName(entry) + " has no code page 932 form";
    const int length = static_cast<int>((entry >> 24) & 0x3);
    std::string text = length == 1 ? "the byte" : "the bytes";
    for (int i = length - 1; i >= 0; --i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned>((entry >> (8 * i)) & 0xFF));
        text += hex;
    }
    return text + (length == 1 ? " is not valid UTF-8" : " are not valid UTF-8");
}

} // namespace sorelume
