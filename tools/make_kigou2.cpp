// SPDX-License-Identifier: LGPL-2.1-or-later
// Builds KIGOU2.DIC from data/kigou2.txt.
//
// Usage: make_kigou2 <kigou2.txt> <KIGOU2.DIC>
//
// KIGOU2.DIC is a Shift-JIS text of 201 lines: 108 symbol words for JIS
// rows 1 and 2 (list 1), then 93 for JIS row 13 (list 2). A line is the
// word, a space, the character and a short comment. A word is a run of
// two-character units: two hex digits are a cell ("00" a blank cell), "HH"
// and "TT" set the class letters of the following cells, "KK" asks for a
// blank before the symbol and "SS" for one after it.
//
// The source names each entry by list and line and shows the character, and
// the generator checks the character against the line it belongs to, so an
// entry can't silently slip to a neighbouring symbol.

#include "DataGen.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace sorelume::datagen;

namespace {

constexpr int kList1Lines = 108;
constexpr int kList2Lines = 93;
constexpr std::size_t kList1WordLength = 10;
constexpr std::size_t kList2WordLength = 16;
constexpr std::size_t kLineLimit = 76;

// Row 2 characters kept on list 2 lines that no row 13 character uses.
constexpr int kAngstromColumn = 82;
constexpr int kPerMilleColumn = 83;

struct Entry {
    bool present = false;
    std::string word;
    std::string character; // Shift-JIS, or "-" for a line of no character
    std::string comment;   // Shift-JIS
};

// The Shift-JIS character a line belongs to; list 2 lines 55 and 56 carry
// "Å" and "‰" from row 2.
std::string characterOfLine(int list, int line)
{
    if (list == 1)
        return line <= 94 ? sjisOfJis(1, line) : sjisOfJis(2, line - 94);
    if (line == 55)
        return sjisOfJis(2, kAngstromColumn);
    if (line == 56)
        return sjisOfJis(2, kPerMilleColumn);
    return sjisOfJis(13, line);
}

bool rowThirteenHasCharacter(int column)
{
    try {
        cp932ToUtf8(sjisOfJis(13, column));
        return true;
    } catch (const GenerationError&) {
        return false;
    }
}

std::string wordOf(const std::vector<std::string>& units, const std::string& where)
{
    if (units.size() == 1 && units[0] == "-")
        return {};
    std::string word;
    for (const std::string& unit : units) {
        if (unit == "KK" || unit == "SS" || unit == "HH" || unit == "TT") {
            word += unit;
            continue;
        }
        int value = sixDotByte(unit);
        if (value < 0)
            fail(where, "\"" + unit + "\" is neither a unit name nor six-dot Braille");
        word += hexByte(value);
    }
    if (word.empty())
        fail(where, "no word; write \"-\" for the empty word");
    return word;
}

std::string build(const std::string& sourcePath)
{
    std::vector<Entry> list1(kList1Lines + 1);
    std::vector<Entry> list2(kList2Lines + 1);
    std::vector<std::string> lines = readLines(sourcePath);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::string where = sourcePath + ":" + std::to_string(n + 1);
        std::string text = lines[n];
        std::string comment;
        if (std::size_t hash = text.find(" #"); hash != std::string::npos) {
            comment = text.substr(hash + 2);
            text.resize(hash);
            while (!comment.empty() && comment.front() == ' ')
                comment.erase(0, 1);
        }
        std::vector<std::string> fields = splitFields(text);
        if (fields.empty() || fields[0][0] == '#')
            continue;
        if (fields.size() < 3)
            fail(where, "expected list.line, the character and the word");
        int list = 0;
        int line = 0;
        if (std::sscanf(fields[0].c_str(), "%d.%d", &list, &line) != 2 || list < 1 || list > 2 ||
            line < 1 || line > (list == 1 ? kList1Lines : kList2Lines))
            fail(where, "\"" + fields[0] + "\" is no line of list 1 (1..108) or list 2 (1..93)");
        Entry& entry = (list == 1 ? list1 : list2)[static_cast<std::size_t>(line)];
        if (entry.present)
            fail(where, fields[0] + " is listed twice");
        entry.present = true;

        bool lineHasCharacter = list == 1 || line == 55 || line == 56 || rowThirteenHasCharacter(line);
        if (fields[1] == "-") {
            if (lineHasCharacter)
                fail(where, fields[0] + " belongs to a character; show it");
            entry.character = "-";
        } else {
            // Compared as Unicode: row 13 repeats some row 2 signs (≒, ∩ ...)
            // that encode back to their row 2 codes.
            entry.character = characterOfLine(list, line);
            if (cp932ToUtf8(entry.character) != fields[1])
                fail(where, fields[1] + " does not belong to line " + fields[0] + " (" +
                                cp932ToUtf8(entry.character) + ")");
        }
        entry.word = wordOf(std::vector<std::string>(fields.begin() + 2, fields.end()), where);
        std::size_t limit = list == 1 ? kList1WordLength : kList2WordLength;
        if (entry.word.size() > limit)
            fail(where, "word " + entry.word + " is longer than " + std::to_string(limit) + " characters");
        entry.comment = utf8ToCp932(comment);
    }

    std::string out;
    auto emit = [&](const std::vector<Entry>& list, int count, int number) {
        for (int k = 1; k <= count; ++k) {
            const Entry& entry = list[static_cast<std::size_t>(k)];
            std::string label = std::to_string(number) + "." + std::to_string(k);
            if (!entry.present)
                fail(sourcePath, "line " + label + " is missing");
            std::string line = entry.word + " " + entry.character;
            if (!entry.comment.empty())
                line += " " + entry.comment;
            if (line.size() > kLineLimit)
                fail(sourcePath, "line " + label + " is longer than 76 bytes; shorten its comment");
            out += line + "\r\n";
        }
    };
    emit(list1, kList1Lines, 1);
    emit(list2, kList2Lines, 2);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <kigou2.txt> <KIGOU2.DIC>\n", argv[0]);
        return 2;
    }
    try {
        writeFileAtomically(argv[2], build(argv[1]));
    } catch (const GenerationError& error) {
        std::fprintf(stderr, "make_kigou2: %s\n", error.message.c_str());
        return 1;
    }
    return 0;
}
