// SPDX-License-Identifier: LGPL-2.1-or-later
// Builds KIGOU1.DIC from data/kigou1.txt.
//
// Usage: make_kigou1 <kigou1.txt> <KIGOU1.DIC>
//
// Layout of the file (2170 bytes, little-endian):
//   section 1:  90 records of key (16 bits) and value (16 bits; low byte is
//               the dot byte), the key being the character's JIS index;
//   section 2:  56 entries of two hex digits, the Greek letters Α..Ω first;
//   section 3:  81 entries, not read by the engine;
//   section 4: 256 entries, the dot bytes of the user-defined characters;
//   sections 5 and 6: 256 entries each, not read by the engine.

#include "DataGen.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

using namespace sorelume::datagen;

namespace {

constexpr int kSection1Records = 90;
constexpr int kSection2Entries = 56;
constexpr int kGreekLetters = 24;
constexpr int kSection3Entries = 81;
constexpr int kUserDefinedEntries = 256;
constexpr std::size_t kFileSize = 2170;

// Records that no lookup matches: key 0 is no character's JIS index, and the
// value is what a failed lookup gives anyway.
constexpr unsigned kSpareKey = 0;
constexpr unsigned kSpareValue = 0xFF;

// Plain kana that the kana converter asks section 1 for.
constexpr const char* kLookedUpKana =
    "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをんっ";

constexpr unsigned kDigitZero = 459;  // ０
constexpr unsigned kSmallA = 508;     // ａ

std::set<unsigned> requiredKeys()
{
    std::set<unsigned> keys;
    for (unsigned k = 0; k < 10; ++k)
        keys.insert(kDigitZero + k);
    for (unsigned k = 0; k < 26; ++k)
        keys.insert(kSmallA + k);
    std::string kana = kLookedUpKana;
    for (std::size_t i = 0; i < kana.size();) {
        std::size_t length = 0;
        decodeUtf8(std::string_view(kana).substr(i), length);
        keys.insert(jisIndexOfSjis(utf8ToCp932(kana.substr(i, length))));
        i += length;
    }
    return keys;
}

// A Braille cell of a character: six dots, never blank.
int cellOf(const std::string& dots, const std::string& where)
{
    int value = sixDotByte(dots);
    if (value <= 0)
        fail(where, "\"" + dots + "\" is not a non-blank six-dot cell");
    return value;
}

void appendWord16(std::string& out, unsigned value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

std::string build(const std::string& sourcePath)
{
    std::vector<std::string> lines = readLines(sourcePath);
    std::string section1;
    std::string section2;
    std::set<unsigned> keys;
    int greekCount = 0;
    int section = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::string where = sourcePath + ":" + std::to_string(n + 1);
        std::vector<std::string> fields = splitFields(lines[n]);
        if (fields.empty() || fields[0][0] == '#')
            continue;
        if (fields[0] == "[section") {
            section = fields.size() == 2 ? std::atoi(fields[1].c_str()) : 0;
            if (section != 1 && section != 2)
                fail(where, "unknown section");
            continue;
        }
        if (section == 1) {
            if (fields.size() != 2)
                fail(where, "expected a character and its dots");
            unsigned key = jisIndexOfSjis(utf8ToCp932(fields[0]));
            if (key == 0)
                fail(where, fields[0] + " is not a two-byte character");
            if (!keys.insert(key).second)
                fail(where, fields[0] + " is listed twice");
            appendWord16(section1, key);
            appendWord16(section1, static_cast<unsigned>(cellOf(fields[1], where)));
        } else if (section == 2) {
            if (fields.size() != 3)
                fail(where, "expected a capital, its small letter and its dots");
            // The engine finds a Greek letter by its place after Α / α.
            std::string capital = utf8ToCp932(fields[0]);
            std::string small = utf8ToCp932(fields[1]);
            unsigned expectedCapital = 0x839F + static_cast<unsigned>(greekCount);
            unsigned expectedSmall = 0x83BF + static_cast<unsigned>(greekCount);
            auto code = [](const std::string& s) {
                return s.size() == 2 ? static_cast<unsigned>((static_cast<unsigned char>(s[0]) << 8) |
                                                             static_cast<unsigned char>(s[1]))
                                     : 0u;
            };
            if (code(capital) != expectedCapital || code(small) != expectedSmall)
                fail(where, "Greek letters must follow the order Α..Ω of the character set");
            section2 += hexByte(cellOf(fields[2], where));
            ++greekCount;
        } else {
            fail(where, "entry outside a section");
        }
    }
    if (keys != requiredKeys())
        fail(sourcePath, "section 1 must hold exactly ０..９, ａ..ｚ and the 47 looked-up kana");
    if (greekCount != kGreekLetters)
        fail(sourcePath, "section 2 must hold the 24 Greek letters");

    for (std::size_t k = keys.size(); k < kSection1Records; ++k) {
        appendWord16(section1, kSpareKey);
        appendWord16(section1, kSpareValue);
    }
    // Entries after Ω are reached only by unassigned codes: a blank cell.
    for (int k = kGreekLetters; k < kSection2Entries; ++k)
        section2 += "00";

    std::string out = section1 + section2;
    for (int k = 0; k < kSection3Entries; ++k)
        out += "00";
    // User-defined character n is the cell with dot byte n, the cell that
    // typing the two hex digits of n gives, so the user-defined area is a
    // complete 8-dot Braille font.
    for (int n = 0; n < kUserDefinedEntries; ++n)
        out += hexByte(n);
    for (int k = 0; k < 2 * kUserDefinedEntries; ++k)
        out += "00";
    if (out.size() != kFileSize)
        fail("KIGOU1.DIC", "size " + std::to_string(out.size()) + " instead of 2170");
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <kigou1.txt> <KIGOU1.DIC>\n", argv[0]);
        return 2;
    }
    try {
        writeFileAtomically(argv[2], build(argv[1]));
    } catch (const GenerationError& error) {
        std::fprintf(stderr, "make_kigou1: %s\n", error.message.c_str());
        return 1;
    }
    return 0;
}
