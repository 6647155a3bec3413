// SPDX-License-Identifier: LGPL-2.1-or-later
// Braille lines at narrow widths, through the document mode of
// sorelume-cli and through the C interface: numbers broken at their comma
// or decimal point go on with their numeric indicator, and no line holds
// nothing but a mark that the next line begins with again.
#include "sorelume.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kBlank = "\u2800";

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t lf; (lf = text.find('\n', from)) != std::string::npos; from = lf + 1)
        lines.push_back(text.substr(from, lf - from));
    if (from < text.size())
        lines.push_back(text.substr(from));
    return lines;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += (out.empty() ? "" : "/") + line;
    return out;
}

// The lines sorelume-cli --document writes for one line of text; empty
// with ok false when the run failed (the kana system without its
// dictionary: skipped).
struct CliRun {
    std::vector<std::string> lines;
    int status = -1;
};

CliRun runDocument(const std::string& text, int width, bool kana)
{
    char path[] = "/tmp/sorelume-layout-XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    close(fd);
    std::ofstream(path) << text << "\n";
    const std::string command = std::string(SORELUME_CLI) + " --dict-dir " SORELUME_DATA_DIR " --jobs 1" +
                                (kana ? " --system kana" : "") + " --document --width " + std::to_string(width) +
                                " " + path + " 2>/dev/null";
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    std::size_t got;
    while (pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    const int status = pipe ? pclose(pipe) : -1;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.lines = splitLines(out);
    unlink(path);
    return run;
}

class NarrowWidth : public ::testing::Test {
protected:
    void SetUp() override
    {
        char message[256] = "";
        ASSERT_EQ(sorelume_tables_open(SORELUME_DATA_DIR, &tables_, message, sizeof message), SORELUME_OK) << message;
    }
    void TearDown() override { sorelume_tables_free(tables_); }

    // The lines the C interface gives, without the blanks at their ends
    // (which the document mode leaves out); empty when the system cannot be
    // opened.
    bool capiLines(const std::string& text, int width, bool kana, std::vector<std::string>& lines)
    {
        sorelume_translator* translator = nullptr;
        if (sorelume_translator_new_system(tables_, kana ? SORELUME_SYSTEM_KANA : SORELUME_SYSTEM_KANTENJI,
                                           &translator, nullptr, 0) != SORELUME_OK)
            return false;
        EXPECT_EQ(sorelume_translate(translator, text.data(), text.size(), width), SORELUME_OK);
        lines = splitLines(sorelume_braille(translator));
        sorelume_translator_free(translator);
        for (std::string& line : lines)
            while (line.size() >= 3 && line.compare(line.size() - 3, 3, kBlank) == 0)
                line.resize(line.size() - 3);
        return true;
    }

    sorelume_tables* tables_ = nullptr;
};

struct Case {
    bool kana;
    const char* text;
    int width;
    const char* lines; // separated by "/"
};

// Each case through both doors.
const Case kCases[] = {
    // A number broken at its comma: the comma ends the line, the next line
    // begins with the numeric indicator; where there is no room for the
    // comma, the last digit goes along with it.
    {false, "1,048,576", 7, "⣰⠂⡀⠴⠲⠦⡀/⣰⠢⠶⠖"},
    {false, "1,048,576", 6, "⣰⠂⡀⠴⠲/⣰⠦⡀⠢⠶⠖"},
    {false, "1,048,576", 5, "⣰⠂⡀⠴/⣰⠲⠦⡀/⣰⠢⠶⠖"},
    {false, "1,048,576", 4, "⣰⠂⡀/⣰⠴⠲/⣰⠦⡀/⣰⠢⠶⠖"},
    {false, "1,048,576", 3, "⣰⠂⡀/⣰⠴/⣰⠲/⣰⠦⡀/⣰⠢⠶/⣰⠖"},
    {false, "1,048,576", 2, "⣰⠂/⣰⡀/⣰⠴/⣰⠲/⣰⠦/⣰⡀/⣰⠢/⣰⠶/⣰⠖"},
    // Width 1: one cell a line, no mark added; the text's own indicator
    // stands on its line.
    {false, "1,048,576", 1, "⣰/⠂/⡀/⠴/⠲/⠦/⡀/⠢/⠶/⠖"},
    // The decimal point likewise.
    {false, "3.14", 3, "⣰⠒⠄/⣰⠂⠲"},
    {false, "3.14", 2, "⣰⠒/⣰⠄/⣰⠂/⣰⠲"},
    // The numeric indicator never stands alone before a line that repeats it.
    {false, "960 アーキ", 3, "⣰⠔⠖/⣰⠴/⡄⠂⠤/⢆⡄"},
    {false, "960 アーキ", 2, "⣰⠔/⣰⠖/⣰⠴/⡄⠂/⠤/⢆⡄"},
    {false, "960 アーキ", 4, "⣰⠔⠖⠴/⡄⠂⠤/⢆⡄"},
    {false, "960 アーキ", 1, "⣰/⠔/⠖/⠴/⡄/⠂/⠤/⢆/⡄"},
    // The kana system's numbers, with its own separator.
    {true, "1,048,576", 7, "⠼⠁⠄⠚⠙⠓⠄/⠼⠑⠛⠋"},
    {true, "1,048,576", 3, "⠼⠁⠄/⠼⠚/⠼⠙/⠼⠓⠄/⠼⠑⠛/⠼⠋"},
    {true, "3.14", 4, "⠼⠉⠂/⠼⠁⠙"},
};

TEST_F(NarrowWidth, TheDocumentModeAndTheCInterfaceBreakAsTheTableSays)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.kana ? "kana " : "kantenji ") + c.text + " at width " + std::to_string(c.width));
        std::vector<std::string> lines;
        if (!capiLines(c.text, c.width, c.kana, lines)) {
            ASSERT_TRUE(c.kana) << "the Kantenji system always opens";
            continue; // no MeCab dictionary here
        }
        EXPECT_EQ(joined(lines), c.lines) << "C interface";
        const CliRun run = runDocument(c.text, c.width, c.kana);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(joined(run.lines), c.lines) << "sorelume-cli --document";
    }
}

bool isMark(const sorelume_cell& c) { return c.code[0] == '*' && (c.code[1] == 'n' || c.code[1] == 'h'); }
bool isDigit(const sorelume_cell& c)
{
    return static_cast<unsigned char>(c.code[0]) == 0x82 && static_cast<unsigned char>(c.code[1]) >= 0x4F &&
           static_cast<unsigned char>(c.code[1]) <= 0x58;
}
bool isSeparator(const sorelume_cell& c)
{
    const bool mark = (c.code[0] == '\x81' && (c.code[1] == '\x43' || c.code[1] == '\x44')) ||
                      (c.code[0] == '*' && c.code[1] == 's');
    return mark && (c.dots == 0x10 || c.dots == 0x20);
}

TEST_F(NarrowWidth, NoLineHoldsOnlyAMarkThatTheNextLineRepeats)
{
    const char* const texts[] = {
        "1,048,576",          "960 アーキ", "3.14159",     "価格は12,345.67円です", "2026年12月17日に9,999,999人",
        "ＡＢＣ123 と 45.6％", "漢字の 8 と 88 と 888", "第3章 12.5.1 節",
    };
    for (const bool kana : {false, true}) {
        for (const char* text : texts) {
            for (int width = 1; width <= 7; ++width) {
                SCOPED_TRACE(std::string(kana ? "kana " : "kantenji ") + text + " at width " + std::to_string(width));
                std::vector<std::string> lines;
                if (!capiLines(text, width, kana, lines))
                    break;
                const CliRun run = runDocument(text, width, kana);
                ASSERT_EQ(run.status, 0);
                EXPECT_EQ(run.lines, lines) << "the two doors break alike";

                // The cells of each line, with their codes.
                sorelume_translator* translator = nullptr;
                ASSERT_EQ(sorelume_translator_new_system(tables_, kana ? SORELUME_SYSTEM_KANA : SORELUME_SYSTEM_KANTENJI,
                                                         &translator, nullptr, 0),
                          SORELUME_OK);
                ASSERT_EQ(sorelume_translate(translator, text, SORELUME_NUL_TERMINATED, width), SORELUME_OK);
                std::vector<std::vector<sorelume_cell>> cells(sorelume_line_count(translator));
                for (std::size_t i = 0; i < cells.size(); ++i) {
                    const sorelume_cell* line = nullptr;
                    std::size_t count = 0;
                    ASSERT_EQ(sorelume_line(translator, i, &line, &count), SORELUME_OK);
                    cells[i].assign(line, line + count);
                }
                sorelume_translator_free(translator);

                for (std::size_t i = 0; i + 1 < cells.size(); ++i) {
                    const auto& line = cells[i];
                    const auto& next = cells[i + 1];
                    ASSERT_FALSE(line.empty());
                    ASSERT_FALSE(next.empty());
                    bool marksOnly = true;
                    for (const sorelume_cell& c : line)
                        marksOnly = marksOnly && isMark(c);
                    if (width >= 2 && marksOnly && isMark(next.front()) &&
                        std::memcmp(next.front().code, line.front().code, 2) == 0)
                        ADD_FAILURE() << "line " << i << " holds only marks that the next repeats: " << joined(lines);
                    // A number broken at its comma or decimal point goes on
                    // with its numeric indicator.
                    const bool inNumber = isDigit(line.back()) || isSeparator(line.back());
                    if (width >= 2 && inNumber && (isDigit(next.front()) || isSeparator(next.front())))
                        ADD_FAILURE() << "line " << i + 1 << " goes on with a number without its indicator: "
                                      << joined(lines);
                }
            }
        }
    }
}

} // namespace
