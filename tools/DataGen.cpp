// SPDX-License-Identifier: LGPL-2.1-or-later
#include "DataGen.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <sstream>

namespace sorelume::datagen {

void fail(const std::string& where, const std::string& what)
{
    throw GenerationError{where.empty() ? what : where + ": " + what};
}

namespace {

std::string convert(std::string_view text, const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        fail("iconv", std::string("no conversion from ") + from + " to " + to);
    std::string in(text);
    std::string out(in.size() * 4 + 8, '\0');
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1) || inLeft != 0)
        fail("iconv", "\"" + std::string(text) + "\" has no form in " + to);
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace

std::string utf8ToCp932(std::string_view utf8) { return convert(utf8, "CP932", "UTF-8"); }
std::string cp932ToUtf8(std::string_view cp932) { return convert(cp932, "UTF-8", "CP932"); }

std::string sjisOfJis(int row, int column)
{
    int lead = (row + 1) / 2 + 0x80;
    if (lead > 0x9F)
        lead += 0x40;
    int trail = 0;
    if (row % 2 == 1) {
        trail = column + 0x3F;
        if (trail >= 0x7F)
            ++trail; // 0x7F is no trail byte
    } else {
        trail = column + 0x9E;
    }
    return std::string{static_cast<char>(lead), static_cast<char>(trail)};
}

unsigned jisIndexOfSjis(std::string_view sjis)
{
    if (sjis.size() != 2)
        return 0;
    int lead = static_cast<unsigned char>(sjis[0]);
    int trail = static_cast<unsigned char>(sjis[1]);
    if (lead >= 0xE0)
        lead -= 0x40;
    if (lead < 0x81 || lead > 0xAF || trail < 0x40 || trail == 0x7F || trail > 0xFC)
        return 0;
    int row = (lead - 0x80) * 2 - 1;
    int column = 0;
    if (trail >= 0x9F) {
        ++row;
        column = trail - 0x9E;
    } else {
        column = trail - 0x3F - (trail > 0x7F ? 1 : 0);
    }
    return static_cast<unsigned>((row - 1) * 94 + (column - 1) + 256);
}

long decodeUtf8(std::string_view text, std::size_t& count)
{
    count = 0;
    if (text.empty())
        return -1;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char first = byte(0);
    std::size_t length = first < 0x80 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
    if ((first & 0xC0) == 0x80 || first >= 0xF8 || text.size() < length)
        return -1;
    long value = length == 1 ? first : first & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return -1;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    count = length;
    return value;
}

std::string encodeUtf8(long cp)
{
    std::string out;
    auto add = [&](long v) { out.push_back(static_cast<char>(v)); };
    if (cp < 0x80) {
        add(cp);
    } else if (cp < 0x800) {
        add(0xC0 | (cp >> 6));
        add(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        add(0xE0 | (cp >> 12));
        add(0x80 | ((cp >> 6) & 0x3F));
        add(0x80 | (cp & 0x3F));
    } else {
        add(0xF0 | (cp >> 18));
        add(0x80 | ((cp >> 12) & 0x3F));
        add(0x80 | ((cp >> 6) & 0x3F));
        add(0x80 | (cp & 0x3F));
    }
    return out;
}

int sixDotByte(std::string_view dots)
{
    if (dots == "0")
        return 0;
    static constexpr int kBit[7] = {0, 0x40, 0x20, 0x10, 0x04, 0x02, 0x01};
    int value = 0;
    char previous = '0';
    for (char d : dots) {
        if (d <= previous || d > '6')
            return -1;
        value |= kBit[d - '0'];
        previous = d;
    }
    return dots.empty() ? -1 : value;
}

std::string hexByte(int value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[(value >> 4) & 0xF], kDigits[value & 0xF]};
}

std::vector<std::string> splitFields(std::string_view line)
{
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            fields.emplace_back(line.substr(start, i - start));
    }
    return fields;
}

std::vector<std::string> readLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail(path, "cannot open");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void writeFileAtomically(const std::string& path, const std::string& bytes)
{
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            fail(temporary, "cannot create");
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            fail(temporary, "cannot write");
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error)
        fail(path, "cannot replace: " + error.message());
}

} // namespace sorelume::datagen
