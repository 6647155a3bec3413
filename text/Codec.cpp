#include "text/Codec.h"

#include <cerrno>
#include <cstdio>
#include <iconv.h>
#include <stdexcept>

namespace sorelume {

namespace {

iconv_t handle(void* h) { return static_cast<iconv_t>(h); }

// Length of the UTF-8 sequence that starts with b, and its code point;
// 1 and U+FFFD for a byte that starts none.
int decodeUtf8(std::string_view s, std::size_t at, char32_t& codePoint)
{
    const auto b = static_cast<unsigned char>(s[at]);
    int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + static_cast<std::size_t>(length) > s.size()) {
        codePoint = 0xFFFD;
        return 1;
    }
    char32_t value = length == 1 ? b : b & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
        if ((c >> 6) != 0x2) {
            codePoint = 0xFFFD;
            return 1;
        }
        value = (value << 6) | (c & 0x3F);
    }
    codePoint = value;
    return length;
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

Codec::Codec()
    : toSjis_(iconv_open("CP932", "UTF-8")), toUtf8_(iconv_open("UTF-8", "CP932"))
{
    if (toSjis_ == reinterpret_cast<void*>(-1) || toUtf8_ == reinterpret_cast<void*>(-1))
        throw std::runtime_error("iconv cannot convert between UTF-8 and CP932");
}

Codec::~Codec()
{
    iconv_close(handle(toSjis_));
    iconv_close(handle(toUtf8_));
}

void Codec::toSjis(std::string_view utf8, std::string& out, std::vector<char32_t>* unconvertible)
{
    convertWith(handle(toSjis_), utf8, out, [&](std::size_t at) -> std::size_t {
        char32_t codePoint = 0;
        const int length = decodeUtf8(utf8, at, codePoint);
        out.append(kSubstituteSjis);
        if (unconvertible)
            unconvertible->push_back(codePoint);
        return static_cast<std::size_t>(length);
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
        at += static_cast<std::size_t>(decodeUtf8(utf8, at, ignored));
    }
    return utf8.substr(0, at);
}

std::string codePointName(char32_t codePoint)
{
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
    return name;
}

} // namespace sorelume
