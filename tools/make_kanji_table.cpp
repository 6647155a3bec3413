// SPDX-License-Identifier: LGPL-2.1-or-later
// Builds kanjcodg.tbl from liblouis' Kantenji table.
//
// Usage: make_kanji_table <ja-kantenji.utb> <kanjcodg.tbl>
//
// The table writes an 8-dot cell with liblouis' Kantenji numbering, which
// lies one row lower than six-dot Braille: dots 1 and 4 are the upper row,
// 2 3 7 the rest of the left column and 5 6 8 the rest of the right one.
// Every JIS X 0208 kanji (first level rows 16..47, second level rows
// 48..84) gets a three-byte record in JIS order; a kanji without a usable
// rule stops the build instead of leaving a hole.

#include "DataGen.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace sorelume::datagen;

namespace {

constexpr int kFirstLevelRecords = 2965;
constexpr int kKanjiRecords = 6355;
constexpr int kMaxCells = 3;

// liblouis Kantenji dot number -> bit of the dot byte.
int kantenjiBit(char dot)
{
    switch (dot) {
    case '1': return 0x80; // upper row, left
    case '4': return 0x08; // upper row, right
    case '2': return 0x40; // Braille dot 1
    case '3': return 0x20; // Braille dot 2
    case '7': return 0x10; // Braille dot 3
    case '5': return 0x04; // Braille dot 4
    case '6': return 0x02; // Braille dot 5
    case '8': return 0x01; // Braille dot 6
    default: return -1;
    }
}

bool isControlDotByte(int v)
{
    return v == 0x88 || v == 0x89 || v == 0x8A || v == 0x8C || v == 0x98 || v == 0xC8;
}

// The character operand of a rule: UTF-8 text with liblouis escapes.
std::string decodeOperand(const std::string& operand, const std::string& where)
{
    std::string out;
    for (std::size_t i = 0; i < operand.size();) {
        if (operand[i] != '\\') {
            out.push_back(operand[i++]);
            continue;
        }
        if (i + 1 >= operand.size())
            fail(where, "dangling backslash in \"" + operand + "\"");
        char kind = operand[i + 1];
        std::size_t digits = kind == 'x' ? 4 : kind == 'y' ? 5 : kind == 'z' ? 8 : 0;
        if (kind == '\\') {
            out.push_back('\\');
            i += 2;
            continue;
        }
        if (digits == 0 || i + 2 + digits > operand.size())
            fail(where, "unsupported escape in \"" + operand + "\"");
        std::string hex = operand.substr(i + 2, digits);
        if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            fail(where, "bad escape in \"" + operand + "\"");
        out += encodeUtf8(std::stol(hex, nullptr, 16));
        i += 2 + digits;
    }
    return out;
}

// The cells of a rule's dots, or an empty list with the reason in problem.
std::vector<int> parseCells(const std::string& dots, std::string& problem)
{
    std::vector<int> cells;
    std::size_t start = 0;
    while (true) {
        std::size_t end = dots.find('-', start);
        std::string cell = dots.substr(start, end == std::string::npos ? std::string::npos : end - start);
        int value = 0;
        for (char d : cell) {
            int bit = kantenjiBit(d);
            if (bit < 0 || (value & bit) != 0) {
                value = -1;
                break;
            }
            value |= bit;
        }
        if (cell == "0" || value == 0)
            problem = "dots \"" + dots + "\" hold a blank cell, which a record cannot store";
        else if (value < 0)
            problem = "dots \"" + dots + "\" are not cells of dots 1..8";
        else if (isControlDotByte(value))
            problem = "dots \"" + dots + "\" give a line or page control value";
        if (!problem.empty())
            return {};
        cells.push_back(value);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (cells.size() > static_cast<std::size_t>(kMaxCells))
        problem = "dots \"" + dots + "\" are " + std::to_string(cells.size()) + " cells; a record holds at most 3";
    return problem.empty() ? cells : std::vector<int>{};
}

// Reads the `sign` rules of the Kanji section: character -> dots. The dots
// are checked only for the kanji that the file holds.
std::map<std::string, std::string> readKanjiRules(const std::string& path)
{
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (!probe)
        fail(path, "cannot open the Kantenji table (Debian package liblouis-data; "
                   "or set SORELUME_KANTENJI_TABLE to its path)");
    std::fclose(probe);

    std::map<std::string, std::string> rules;
    std::vector<std::string> lines = readLines(path);
    bool inKanji = false;
    bool sawSection = false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        std::string where = path + ":" + std::to_string(n + 1);
        std::vector<std::string> fields = splitFields(line);
        if (fields.empty())
            continue;
        // Rules from another file would be missed here, so refuse them.
        if (fields[0] == "include")
            fail(where, "the table includes another table; only a self-contained table is read");
        if (line.rfind("#begin Kanji", 0) == 0 && fields.size() == 2) {
            inKanji = true;
            sawSection = true;
            continue;
        }
        if (line.rfind("#end Kanji", 0) == 0 && fields.size() == 2) {
            inKanji = false;
            continue;
        }
        if (!inKanji || fields[0] != "sign")
            continue;
        if (fields.size() < 3)
            fail(where, "sign rule without dots");
        std::string character = decodeOperand(fields[1], where);
        auto [it, inserted] = rules.emplace(character, fields[2]);
        if (!inserted && it->second != fields[2])
            fail(where, "two different rules for " + character);
    }
    if (!sawSection)
        fail(path, "no \"#begin Kanji\" section");
    return rules;
}

std::string buildTable(const std::map<std::string, std::string>& rules, const std::string& tablePath)
{
    std::string bytes;
    std::vector<std::string> problems;
    auto addLevel = [&](int firstRow, int lastRow, int lastColumn) {
        for (int row = firstRow; row <= lastRow; ++row) {
            int columns = row == lastRow ? lastColumn : 94;
            for (int column = 1; column <= columns; ++column) {
                std::string kanji = cp932ToUtf8(sjisOfJis(row, column));
                auto it = rules.find(kanji);
                std::string record(3, '\0');
                std::string position = " (JIS row " + std::to_string(row) + ", column " + std::to_string(column) + ")";
                if (it == rules.end()) {
                    problems.push_back(kanji + position + " has no rule");
                } else {
                    std::string problem;
                    std::vector<int> cells = parseCells(it->second, problem);
                    if (!problem.empty())
                        problems.push_back(kanji + position + ": " + problem);
                    for (std::size_t i = 0; i < cells.size(); ++i)
                        record[i] = static_cast<char>(cells[i]);
                }
                bytes += record;
            }
        }
    };
    addLevel(16, 47, 51);
    if (bytes.size() != 3u * kFirstLevelRecords)
        fail("kanjcodg.tbl", "first level does not end at record 2965");
    addLevel(48, 84, 6);
    if (bytes.size() != 3u * kKanjiRecords)
        fail("kanjcodg.tbl", "second level does not end at record 6355");
    if (!problems.empty()) {
        std::string message = std::to_string(problems.size()) + " kanji cannot be written from " + tablePath + ":";
        for (std::size_t i = 0; i < problems.size() && i < 20; ++i)
            message += "\n  " + problems[i];
        fail("kanjcodg.tbl", message);
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <ja-kantenji.utb> <kanjcodg.tbl>\n", argv[0]);
        return 2;
    }
    try {
        auto rules = readKanjiRules(argv[1]);
        writeFileAtomically(argv[2], buildTable(rules, argv[1]));
    } catch (const GenerationError& error) {
        std::fprintf(stderr, "make_kanji_table: %s\n", error.message.c_str());
        return 1;
    }
    return 0;
}
