// SPDX-License-Identifier: LGPL-2.1-or-later
// Kanji from their code records, kanji numerals, and user-defined
// characters with their hex pairing and the out-of-range message.
#include "ConverterSupport.h"

#include <cstring>

namespace sorelume::test {
namespace {

class KanjiConverter : public ConverterTest {
protected:
    KanjiConverter()
    {
        setRecord(1, {0x40});                // 亜
        setRecord(409, {0x44, 0x12});        // 漢
        setRecord(1124, {0x21, 0x62, 0x16}); // 字
        setRecord(2965, {0x66});             // 腕, the last of the first level
        setRecord(2966, {0x24});             // 弌, the first of the second level
        setRecord(6355, {0x26});             // 熙, the last of the second level
        setRecord(6356, {0x34});             // the first extended code
        std::strcpy(dictionary.section4[0], "37");
        std::strcpy(dictionary.section4[1], "A0");
        std::strcpy(dictionary.section4[2], "88");
        std::strcpy(dictionary.section4[62], "21");
        std::strcpy(dictionary.section4[63], "22");
        std::strcpy(dictionary.section4[64], "23");
        std::strcpy(dictionary.section4[255], "27");
    }

    void setRecord(int slot, std::initializer_list<std::uint8_t> cells)
    {
        std::uint8_t* record = dictionary.kanji[slot];
        std::memset(record, 0, 4);
        int i = 0;
        for (std::uint8_t dot : cells)
            record[i++] = dot;
    }
};

TEST_F(KanjiConverter, RecordSlotsOfBothLevelsAndTheExtendedCodes)
{
    const struct {
        const char* bytes;
        int slot; // 0: none
    } cases[] = {
        {"\x88\x9F", 1},     // 亜, row 16 column 1
        {"\x98\x72", 2965},  // 腕, row 47 column 51
        {"\x98\x9F", 2966},  // 弌, row 48 column 1
        {"\xEA\xA4", 6355},  // 熙, row 84 column 6
        {"\xEA\xA5", 0},     // row 84 column 7: unassigned
        {"\x88\x9E", 0},     // row 15
        {"\xF4\x81", 6356},  // first extended code
        {"\xF4\xFC", 6478},  // trail bytes above 0xDD count one less
        {"\xF6\xA0", 6899},  // the last record
        {"\xF6\xA1", 0},     // beyond the table
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        const std::uint8_t* record = inside.kanjiRecord(c.bytes);
        if (c.slot == 0)
            EXPECT_EQ(record, nullptr);
        else
            EXPECT_EQ(record, dictionary.kanji[c.slot]);
    }
}

class KanjiTable : public KanjiConverter, public ::testing::WithParamInterface<BrailleCase> {};

TEST_P(KanjiTable, GivesTheBrailleOfTheRules)
{
    expectCase(convertCells(GetParam().text), GetParam());
}

// The cases: tests/converters/cases/kanji.txt
INSTANTIATE_TEST_SUITE_P(Kanji, KanjiTable, ::testing::ValuesIn(readCases("kanji.txt")));

TEST_F(KanjiConverter, ExtendedCodesAreShiftedOntoTheTable)
{
    // 0xEB9F moves to 0xF481, the first extended record.
    convertBytes("\xEB\x9F");
    ASSERT_EQ(engine.cells().size(), 2u); // the kanji and the line end
    EXPECT_EQ(engine.cells()[0].dots, 0x34);
    EXPECT_EQ(engine.cells().code0(0), 0xF4);
    EXPECT_EQ(engine.cells().code1(0), 0x81);
}

// F05F, F15F, F25F and F35F move onto codes with a zero second byte: they
// are the user-defined characters 0, 64, 128 and 192, and take the same
// entry as F440, F540, F640 and F740.
TEST_F(KanjiConverter, ExtendedCodesOnAZeroSecondByteAreUserDefined)
{
    dictionary.section4[128][0] = '2';
    dictionary.section4[128][1] = '4';
    dictionary.section4[192][0] = '2';
    dictionary.section4[192][1] = '5';
    const struct {
        const char* extended;
        const char* userDefined;
        const char* cells;
    } cases[] = {
        {"\xF0\x5F", "\xF4\x40", "37/N/37"},
        {"\xF1\x5F", "\xF5\x40", "23/N/23"},
        {"\xF2\x5F", "\xF6\x40", "24/N/24"},
        {"\xF3\x5F", "\xF7\x40", "25/N/25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cells);
        EXPECT_EQ(convertBytes(c.extended), c.cells);
        EXPECT_EQ(convertBytes(c.userDefined), c.cells);
        EXPECT_EQ(convertBytes(std::string("\x82\xA0") + c.extended + "\x82\xA0"), "あ/N/40 " + std::string(c.cells) + " あ/N/40")
            << "between two kana";
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(KanjiConverter, UserDefinedCharactersTakeTheirEntry)
{
    const struct {
        const char* bytes;
        const char* cells;
    } cases[] = {
        {"\xF4\x40", "37/N/37"}, {"\xF4\x7E", "21/N/21"}, {"\xF4\x80", "22/N/22"},
        {"\xF5\x40", "23/N/23"}, {"\xF7\x80", "27/N/27"},
        // A control value is written as a blank with the code as it stands.
        {"\xF4\x42", "88/N/00"},
        // An entry the file did not fill.
        {"\xF4\x43", "00/N/00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cells);
        EXPECT_EQ(convertBytes(c.bytes), c.cells);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(KanjiConverter, UserDefinedCellsPairWithTypedCells)
{
    // A cell with only the upper-left mark set ties to the plain cell after it.
    EXPECT_EQ(convertBytes("\xF4\x41" "12" "12"), "A0/T/A0 12/H/12 12/N/12");
    EXPECT_FALSE(engine.carriedState().typedPairOpen);
    EXPECT_EQ(convertBytes("A0" "\xF4\x40"), "A0/T/A0 37/H/37");
    EXPECT_FALSE(engine.carriedState().typedPairOpen) << "the pair is closed";
}

TEST_F(KanjiConverter, UserDefinedNumberOutOfRangeIsReportedAndUsesEntryZero)
{
    EXPECT_EQ(convertBytes("\xF8\x40"), "37/N/37");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].first, "0100");
    EXPECT_EQ(messages.shown[0].second, "外字変換エラー");

    // 0xEB40 moves to 0xF422, below the first trail byte: a negative number.
    messages.shown.clear();
    EXPECT_EQ(convertBytes("\xEB\x40"), "37/N/37");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].first, "FFFFFFE2");
}

TEST_F(KanjiConverter, UserDefinedClosesKatakanaAndStartsKanaText)
{
    EXPECT_EQ(convertBytes(sjis("カ") + "\xF4\x40" + sjis("カ")),
              "*k/T/30 カ/N/41 *k/H/30 37/N/37 *k/T/30 カ/N/41 *k/H/30");
    EXPECT_EQ(convertBytes("\xF4\x40" + sjis("あ")), "37/N/37 あ/N/40");
    char current[3] = {'\xF4', '\x40', 0};
    inside.state().mode = Mode::None;
    inside.convertUserDefined(current);
    EXPECT_EQ(inside.state().mode, Mode::Kana);
    inside.state().mode = Mode::Numeric;
    inside.convertUserDefined(current);
    EXPECT_EQ(inside.state().mode, Mode::Numeric);
}

} // namespace
} // namespace sorelume::test
