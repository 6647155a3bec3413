// SPDX-License-Identifier: LGPL-2.1-or-later
// The translation driver: blanks, line and page ends, backslash commands,
// tabs and the state that carries over between conversions.
#include "Support.h"
#include "tests/EngineAccess.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

namespace sorelume::test {
namespace {

const std::string kSpace = "\x81\x40";
const Cell kLeadingBlank{0, 'B', kSpace};
const Cell kEnd{0x98, 'N', kLineEnd};

struct DriverCase {
    const char* name;
    std::string input;
    std::vector<Cell> expected;
};

class DriverCases : public ::testing::TestWithParam<DriverCase> {};

TEST_P(DriverCases, GivesTheCells)
{
    EngineFixture f;
    EXPECT_EQ(f.translate(GetParam().input), GetParam().expected) << GetParam().name;
}

// Inputs built only from cells the driver and the direct cell entry make,
// so that each case shows one rule of the driver.
INSTANTIATE_TEST_SUITE_P(
    Driver, DriverCases,
    ::testing::Values(
        DriverCase{"one leading space", "\u3000" "41", {kLeadingBlank, kLeadingBlank, {0x41, 'N', "41"}, kEnd}},
        DriverCase{"two leading spaces", "\u3000\u3000" "41", {kLeadingBlank, kLeadingBlank, {0x41, 'N', "41"}, kEnd}},
        DriverCase{"three leading spaces", "\u3000\u3000\u3000" "41",
                   {kLeadingBlank, kLeadingBlank, {0, 'N', kSpace}, {0x41, 'N', "41"}, kEnd}},
        DriverCase{"half-width leading spaces", "  41", {kLeadingBlank, kLeadingBlank, {0x41, 'N', "41"}, kEnd}},
        DriverCase{"two half-width spaces are one blank", "41  41",
                   {{0x41, 'N', "41"}, {0, 'N', kSpace}, {0x41, 'N', "41"}, kEnd}},
        DriverCase{"blank before the line end is dropped", "41\u3000", {{0x41, 'N', "41"}, kEnd}},
        DriverCase{"typed blank", "41*B41", {{0x41, 'N', "41"}, {0, 'N', "*B"}, {0x41, 'N', "41"}, kEnd}},
        DriverCase{"forced line end at the end", "41\\\\", {{0x41, 'N', "41"}, {0x98, 'R', "\\R"}}},
        DriverCase{"forced line end inside", "41\\\\42", {{0x41, 'N', "41"}, {0x98, 'R', "\\R"}, {0x42, 'N', "42"}, kEnd}},
        DriverCase{"restart drops what came before", "4142\\1" "43", {{0, 'X', "\\1"}, {0x43, 'N', "43"}, kEnd}},
        DriverCase{"backslash at the end restarts with the carriage return", "41\\", {{0, 'X', "\\\r"}}},
        DriverCase{"page end uses up the carriage return", "41\u333b", {{0x41, 'N', "41"}, {0x8C, 'N', "\x87\x6e"}}},
        DriverCase{"forced page end", "41\\\\\f42", {{0x41, 'N', "41"}, {0x8C, 'R', "\\P"}, {0x42, 'N', "42"}, kEnd}},
        DriverCase{"a tab is skipped", "\t41", {{0x41, 'N', "41"}, kEnd}},
        DriverCase{"group marks decide the classes", "8008", {{0x80, 'T', "80"}, {0x08, 'H', "08"}, kEnd}},
        DriverCase{"a control dot byte is written blank", "88", {{0, 'N', "88"}, kEnd}},
        DriverCase{"a lone hex digit makes no cell", "4", {kEnd}}),
    [](const auto& param) {
        std::string name = param.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(Driver, PassageSwitchCarriesOverBetweenConversions)
{
    EngineFixture f;
    EXPECT_EQ(f.translate("\\e"), (std::vector<Cell>{{0, 'N', "\\e"}, kEnd}));
    EXPECT_TRUE(f.translator->carriedState().passage);
    // Switched off again, the carriage return after it is used up.
    EXPECT_EQ(f.translate("\\e"), (std::vector<Cell>{{0, 'N', "\\e"}}));
    EXPECT_FALSE(f.translator->carriedState().passage);
}

TEST(Driver, HexPairingCarriesOverAndIsRead)
{
    EngineFixture f;
    EXPECT_EQ(f.translate("A0"), (std::vector<Cell>{{0xA0, 'T', "A0"}, kEnd}));
    EXPECT_TRUE(f.translator->carriedState().typedPairOpen);
    EXPECT_EQ(f.translate("12"), (std::vector<Cell>{{0x12, 'H', "12"}, kEnd}));
    EXPECT_FALSE(f.translator->carriedState().typedPairOpen) << "closed by the plain cell";
    EXPECT_EQ(f.translate("12"), (std::vector<Cell>{{0x12, 'N', "12"}, kEnd}));
    EXPECT_FALSE(f.translator->carriedState().typedPairOpen);
}

TEST(Driver, LastCellBlankFlag)
{
    EngineFixture f;
    f.translate("41");
    EXPECT_FALSE(f.translator->carriedState().lastCellBlank) << "after the line-end cell";
    f.translate("41\\\\");
    EXPECT_FALSE(f.translator->carriedState().lastCellBlank);
}

TEST(Driver, ControlCharacterLosesNothingAfterIt)
{
    // A control character with no full-width form used to empty its slot,
    // which ended the conversion there and lost the line end.
    EngineFixture f;
    const auto cells = f.translate(std::string("@1") + "\x01" + "41");
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.back(), kEnd);
    EXPECT_EQ(cells[cells.size() - 2], (Cell{0x41, 'N', "41"}));
}

TEST(Driver, StopsOnceMoreThan255CellsAreHeld)
{
    EngineFixture f;
    // A five-cell symbol word for "、": 120 of them pass the limit.
    std::strcpy(f.dictionary->list1[2], "4142434445");
    std::string text;
    for (int i = 0; i < 120; ++i)
        text += "\u3001";
    const auto cells = f.translate(text);
    EXPECT_EQ(cells.size(), 260u) << "the character that crossed the limit is finished";
    EXPECT_NE(cells.back(), kEnd) << "no line end after the stop";
}

TEST(Driver, InputHoldsAt120Characters)
{
    EngineFixture f;
    std::string text;
    for (int i = 0; i < 70; ++i)
        text += "@@";
    Engine engine(*f.dictionary);
    engine.setInput(text.data(), text.size());
    EXPECT_EQ(EngineAccess(engine).input().length, 122u) << "120 characters, CR and LF";
}

TEST(Driver, InputIsCutAtTheFirstCarriageReturn)
{
    EngineFixture f;
    EXPECT_EQ(f.translate("41\r42"), (std::vector<Cell>{{0x41, 'N', "41"}, kEnd}));
}

// A whole text (no character limit) ends at its first carriage return or
// zero byte, and a first byte left there without its second is dropped.
// Pairs are counted from the start of the text: second bytes that could
// also be first bytes (0x88 0x9F is 亜) must not shift the pairing.
std::string wholeTextAsRead(const std::string& text)
{
    std::string kept;
    bool lead = false; // the last byte kept is the first of a pair
    for (char c : text) {
        if (c == '\r' || c == '\0')
            break;
        lead = !lead && isLeadByte(static_cast<std::uint8_t>(c));
        kept += c;
    }
    if (lead)
        kept.pop_back();
    return kept + "\r\n";
}

TEST(Driver, AWholeTextEndsAtItsFirstCarriageReturnOnACharacter)
{
    EngineFixture f;
    std::vector<std::string> texts = {
        "\x88", "\x82\xA0\x88", "\x88\x9F\x88", "\x88\x9F\x88\x9F", "\x88\x9F\x88\x9F\x88",
        "A\x88\x9F\x88\rB", std::string("\x88\x9F\x88\0\x41", 5), "\xE0\xFC\xE0", "\x9F\x9F\x9F",
    };
    // And short texts of the bytes that matter, in every kind of order.
    const char alphabet[] = {'A', '\x40', '\x82', '\x88', '\x9F', '\xA0', '\xE0', '\xFC', '\r', '\0'};
    unsigned seed = 1;
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        seed = seed * 1103515245u + 12345u;
        const unsigned length = (seed >> 16) % 24;
        for (unsigned k = 0; k < length; ++k) {
            seed = seed * 1103515245u + 12345u;
            text += alphabet[(seed >> 16) % sizeof alphabet];
        }
        texts.push_back(text);
    }
    Engine engine(*f.dictionary);
    const EngineAccess inside(engine);
    for (const std::string& text : texts) {
        engine.setInput(text.data(), text.size(), 0);
        const InputBuffer& input = inside.input();
        EXPECT_EQ(input.bytes.substr(0, static_cast<std::size_t>(input.length)), wholeTextAsRead(text))
            << testing::PrintToString(text);
    }
}

} // namespace
} // namespace sorelume::test
