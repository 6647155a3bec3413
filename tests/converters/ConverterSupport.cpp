// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ConverterSupport.h"

#include "layout/UnicodeBraille.h"
#include "text/Codec.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace sorelume::test {

namespace {

Codec& codec()
{
    static Codec instance;
    return instance;
}

struct KanaDots {
    const char* kana;
    const char* dots;
};

// The Japanese Braille cells of the plain kana, digits and small letters.
constexpr KanaDots kCells[] = {
    {"あ", "1"}, {"い", "1-2"}, {"う", "1-4"}, {"え", "1-2-4"}, {"お", "2-4"},
    {"か", "1-6"}, {"き", "1-2-6"}, {"く", "1-4-6"}, {"け", "1-2-4-6"}, {"こ", "2-4-6"},
    {"さ", "1-5-6"}, {"し", "1-2-5-6"}, {"す", "1-4-5-6"}, {"せ", "1-2-4-5-6"}, {"そ", "2-4-5-6"},
    {"た", "1-3-5"}, {"ち", "1-2-3-5"}, {"つ", "1-3-4-5"}, {"て", "1-2-3-4-5"}, {"と", "2-3-4-5"},
    {"な", "1-3"}, {"に", "1-2-3"}, {"ぬ", "1-3-4"}, {"ね", "1-2-3-4"}, {"の", "2-3-4"},
    {"は", "1-3-6"}, {"ひ", "1-2-3-6"}, {"ふ", "1-3-4-6"}, {"へ", "1-2-3-4-6"}, {"ほ", "2-3-4-6"},
    {"ま", "1-3-5-6"}, {"み", "1-2-3-5-6"}, {"む", "1-3-4-5-6"}, {"め", "1-2-3-4-5-6"}, {"も", "2-3-4-5-6"},
    {"や", "3-4"}, {"ゆ", "3-4-6"}, {"よ", "3-4-5"},
    {"ら", "1-5"}, {"り", "1-2-5"}, {"る", "1-4-5"}, {"れ", "1-2-4-5"}, {"ろ", "2-4-5"},
    {"わ", "3"}, {"を", "3-5"}, {"ん", "3-5-6"}, {"っ", "2"},
    {"０", "2-4-5"}, {"１", "1"}, {"２", "1-2"}, {"３", "1-4"}, {"４", "1-4-5"},
    {"５", "1-5"}, {"６", "1-2-4"}, {"７", "1-2-4-5"}, {"８", "1-2-5"}, {"９", "2-4"},
    {"ａ", "1"}, {"ｂ", "1-2"}, {"ｃ", "1-4"}, {"ｄ", "1-4-5"}, {"ｅ", "1-5"},
    {"ｆ", "1-2-4"}, {"ｇ", "1-2-4-5"}, {"ｈ", "1-2-5"}, {"ｉ", "2-4"}, {"ｊ", "2-4-5"},
    {"ｋ", "1-3"}, {"ｌ", "1-2-3"}, {"ｍ", "1-3-4"}, {"ｎ", "1-3-4-5"}, {"ｏ", "1-3-5"},
    {"ｐ", "1-2-3-4"}, {"ｑ", "1-2-3-4-5"}, {"ｒ", "1-2-3-5"}, {"ｓ", "2-3-4"}, {"ｔ", "2-3-4-5"},
    {"ｕ", "1-3-6"}, {"ｖ", "1-2-3-6"}, {"ｗ", "2-4-5-6"}, {"ｘ", "1-3-4-6"}, {"ｙ", "1-3-4-5-6"},
    {"ｚ", "1-3-5-6"},
};

std::string hex2(unsigned v)
{
    char text[4];
    std::snprintf(text, sizeof text, "%02X", v & 0xFF);
    return text;
}

} // namespace

std::uint8_t dots(const char* numbers)
{
    static constexpr std::uint8_t kBit[7] = {0, 0x40, 0x20, 0x10, 0x04, 0x02, 0x01};
    std::uint8_t value = 0;
    for (const char* p = numbers; *p; ++p)
        if (*p >= '1' && *p <= '6')
            value = static_cast<std::uint8_t>(value | kBit[*p - '0']);
    return value;
}

std::string sjis(const std::string& utf8) { return codec().toSjis(utf8); }

void fillKanaAndLetters(Dictionary& dictionary)
{
    int record = 1;
    for (const KanaDots& cell : kCells) {
        const std::string code = sjis(cell.kana);
        dictionary.section1[record].key = static_cast<std::uint16_t>(jisIndex(code.c_str()));
        dictionary.section1[record].value = dots(cell.dots);
        ++record;
    }
    dictionary.indexSection1();
    // Greek α (Α), β (Β), γ (Γ): records 1..3.
    std::strcpy(dictionary.section2[1], "40");
    std::strcpy(dictionary.section2[2], "60");
    std::strcpy(dictionary.section2[3], "7B");
}

void setSymbolWord(Dictionary& dictionary, const std::string& utf8Character, const char* word)
{
    const std::string code = sjis(utf8Character);
    auto index = static_cast<int>(jisIndex(code.c_str()));
    // ∪, ∩, Å and ‰ share the row 13 lines.
    if (index == 382)
        index = 1474;
    else if (index == 381)
        index = 1475;
    else if (index == 431 || index == 432)
        index += 1438 - 431;
    if (index >= 1384) {
        std::strcpy(dictionary.list2[index - 1383], word);
    } else {
        std::strcpy(dictionary.list1[index - 255], word);
    }
}

void fillSymbolWords(Dictionary& dictionary)
{
    static constexpr struct {
        const char* character;
        const char* word;
    } kWords[] = {
        {"、", "03"},       {"。", "23SS"},     {"？", "21"},     {"！", "32SS"},
        {"゛", "02"},       {"（", "33"},       {"）", "33"},     {"「", "3030"},
        {"」", "3030"},     {"＝", "KK2424SS"}, {"＋", "KK2323SS"}, {"，", "10SS"},
        {"％", "3474"},     {"＃", "0374"},     {"①", "77"},     {"∩", "35"},
        {"\u212B" /* Å */, "36"},  {"〟", "13"},       {"｀", "04"},     {"・", "0330"},
        {"：", "0323"},     {"…", "222222"},    {"‥", "2222"},   {"＆", "TT7474"},
        {"＊", ""},         {"※", ""},
    };
    for (const auto& w : kWords)
        setSymbolWord(dictionary, w.character, w.word);
}

std::string describe(std::span<const Cell> cells)
{
    std::string out;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i)
            out += ' ';
        const char* code = cells[i].code;
        const auto b0 = static_cast<std::uint8_t>(code[0]);
        const auto b1 = static_cast<std::uint8_t>(code[1]);
        if (b0 == 0x98 && b1 == 0x9E)
            out += "LE";
        else if (isLeadByte(b0))
            out += codec().toUtf8(std::string(code, 2));
        else
            out += std::string(code, 2);
        out += '/';
        out += cells[i].kind;
        out += '/';
        out += hex2(cells[i].dots);
    }
    return out;
}

std::string describe(const Engine& engine)
{
    return describe(std::span(engine.cells().data(), engine.cells().size()));
}

std::string describeText(const Engine& engine)
{
    std::string out = describe(engine);
    const std::string lineEnd = "LE/N/98";
    if (out == lineEnd)
        return "";
    if (out.size() > lineEnd.size() && out.compare(out.size() - lineEnd.size() - 1, std::string::npos, " " + lineEnd) == 0)
        out.resize(out.size() - lineEnd.size() - 1);
    return out;
}

void PrintTo(const BrailleCase& c, std::ostream* os) { *os << c.where << " " << c.text; }

std::vector<BrailleCase> readCases(const std::string& name, std::size_t columns)
{
    const std::string path = std::string(SORELUME_CASES_DIR) + name;
    std::vector<BrailleCase> cases;
    std::ifstream in(path);
    if (!in)
        return {{"", "(no such file)", "", path, {}}};
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::string where = name + ":" + std::to_string(number);
        std::vector<std::string> fields;
        for (std::size_t from = 0;;) {
            const std::size_t tab = line.find('\t', from);
            fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
            if (tab == std::string::npos)
                break;
            from = tab + 1;
        }
        if (fields.size() != columns) {
            cases.push_back({line, "(not " + std::to_string(columns) + " columns)", "", where, {}});
            continue;
        }
        cases.push_back({fields[0], fields[1], fields[2], where, std::vector<std::string>(fields.begin() + 3, fields.end())});
    }
    if (cases.empty())
        cases.push_back({"", "(no cases)", "", path, {}});
    return cases;
}

std::string brailleOf(std::span<const Cell> cells)
{
    std::string out;
    for (const Cell& cell : cells)
        appendUnicodeBraille(eightDotPattern(cell.dots), out);
    return out;
}

std::string tiesOf(std::span<const Cell> cells)
{
    std::string out;
    for (const Cell& cell : cells)
        out += cell.kind;
    return out;
}

std::string readable(std::span<const Cell> cells) { return brailleOf(cells) + " " + tiesOf(cells); }

void expectCase(std::span<const Cell> cells, const BrailleCase& expected)
{
    EXPECT_EQ(brailleOf(cells), expected.braille) << expected.where << " " << expected.text;
    EXPECT_EQ(tiesOf(cells), expected.ties) << expected.where << " " << expected.text;
}

} // namespace sorelume::test
