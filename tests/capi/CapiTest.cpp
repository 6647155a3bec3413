// SPDX-License-Identifier: LGPL-2.1-or-later
// The C interface through its own header and shared library: text that is
// not UTF-8 refused in every form, the status texts, the reset of the
// carried state, the version macros, and the edges of a text (empty, a
// byte order mark) as the other doors treat them.
#include <sorelume.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

class CApi : public ::testing::Test {
protected:
    void SetUp() override
    {
        char message[256];
        ASSERT_EQ(sorelume_tables_open(SORELUME_DATA_DIR, &tables_, message, sizeof message), SORELUME_OK) << message;
        ASSERT_EQ(sorelume_translator_new(tables_, &translator_), SORELUME_OK);
    }
    void TearDown() override
    {
        sorelume_translator_free(translator_);
        sorelume_tables_free(tables_);
    }

    sorelume_status translate(const std::string& text, int width = 20)
    {
        return sorelume_translate(translator_, text.data(), text.size(), width);
    }
    std::string braille(const std::string& text)
    {
        EXPECT_EQ(translate(text), SORELUME_OK) << text;
        return sorelume_braille(translator_);
    }

    sorelume_tables* tables_ = nullptr;
    sorelume_translator* translator_ = nullptr;
};

TEST_F(CApi, TextThatIsNotUtf8IsRefusedWhole)
{
    const struct {
        const char* name;
        std::string bytes;
    } kInvalid[] = {
        {"first surrogate U+D800", "\xED\xA0\x80"},
        {"last surrogate U+DFFF", "\xED\xBF\xBF"},
        {"a surrogate pair written as two", "\xED\xA0\xBD\xED\xB8\x80"},
        {"U+110000", "\xF4\x90\x80\x80"},
        {"lead byte past U+10FFFF", "\xF5\x80\x80\x80"},
        {"overlong slash, two bytes", "\xC0\xAF"},
        {"overlong, lead C1", "\xC1\xBF"},
        {"overlong slash, three bytes", "\xE0\x80\xAF"},
        {"overlong U+07FF, three bytes", "\xE0\x9F\xBF"},
        {"overlong slash, four bytes", "\xF0\x80\x80\xAF"},
        {"cut three-byte character", "\xE3\x81"},
        {"cut four-byte character", "\xF0\x9F\x98"},
        {"lone lead byte", "\xE3"},
        {"stray continuation byte", "\x80"},
        {"FE", "\xFE"},
        {"FF", "\xFF"},
    };
    for (const auto& invalid : kInvalid) {
        for (const std::string& text : {invalid.bytes, "あ" + invalid.bytes + "い", "い" + invalid.bytes}) {
            EXPECT_EQ(translate(text), SORELUME_ERROR_INVALID_UTF8) << invalid.name;
            EXPECT_EQ(sorelume_cell_count(translator_), 0u) << invalid.name;
            EXPECT_EQ(sorelume_line_count(translator_), 0u) << invalid.name;
            EXPECT_STREQ(sorelume_braille(translator_), "") << invalid.name;
        }
    }
    // The characters at the edges of those forms are text.
    for (const char* valid : {"\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xBF\xBD", "\xF0\x90\x80\x80",
                                     "\xF4\x8F\xBF\xBF", "\xC2\x80", "\xE0\xA0\x80"})
        EXPECT_EQ(translate(valid), SORELUME_OK);
}

TEST_F(CApi, EveryStatusSaysWhatItMeans)
{
    std::set<std::string> texts;
    for (sorelume_status status : {SORELUME_OK, SORELUME_ERROR_ARGUMENT, SORELUME_ERROR_DATA,
                                   SORELUME_ERROR_INVALID_UTF8, SORELUME_ERROR_MEMORY, SORELUME_ERROR_SYSTEM,
                                   SORELUME_ERROR_DICTIONARY, SORELUME_ERROR_FORMAT}) {
        const char* text = sorelume_strerror(status);
        ASSERT_NE(text, nullptr);
        EXPECT_GT(std::strlen(text), 5u);
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), 8u);
    // A C caller may pass any int; in C++ that value lies outside the
    // enum's range, which the compiler rightly warns about here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
    EXPECT_STREQ(sorelume_strerror(static_cast<sorelume_status>(SORELUME_ERROR_FORMAT + 1)), "unknown status");
#pragma GCC diagnostic pop
    EXPECT_STREQ(sorelume_strerror(SORELUME_ERROR_INVALID_UTF8), "the text is not valid UTF-8");
}

TEST_F(CApi, ResetForgetsTheCarriedState)
{
    // A quotation opened in one text goes on into the next: inside it the
    // capitals of "ABC" get no capital sign.
    const std::string fresh = braille("ABC");
    braille("“ここから引用");
    const std::string carried = braille("ABC");
    EXPECT_NE(carried, fresh);
    braille("“ここから引用");
    ASSERT_EQ(sorelume_translator_reset(translator_), SORELUME_OK);
    EXPECT_EQ(braille("ABC"), fresh);
    EXPECT_EQ(sorelume_translator_reset(nullptr), SORELUME_ERROR_ARGUMENT);
}

TEST_F(CApi, TheVersionMacrosAreTheLibrarysVersion)
{
    const std::string fromMacros = std::to_string(SORELUME_VERSION_MAJOR) + "." +
                                   std::to_string(SORELUME_VERSION_MINOR) + "." +
                                   std::to_string(SORELUME_VERSION_PATCH);
    EXPECT_EQ(fromMacros, sorelume_version());
    EXPECT_STREQ(SORELUME_VERSION_STRING, sorelume_version());
}

TEST_F(CApi, AnEmptyTextGivesNothingAndAByteOrderMarkIsNoCharacter)
{
    for (const std::string& empty : {std::string(), std::string("\xEF\xBB\xBF")}) {
        EXPECT_EQ(translate(empty), SORELUME_OK);
        EXPECT_EQ(sorelume_cell_count(translator_), 0u);
        EXPECT_EQ(sorelume_line_count(translator_), 0u);
        EXPECT_STREQ(sorelume_braille(translator_), "");
        EXPECT_EQ(sorelume_diagnostic_count(translator_), 0u);
    }
    EXPECT_EQ(sorelume_translate(translator_, "", SORELUME_NUL_TERMINATED, 20), SORELUME_OK);
    EXPECT_EQ(sorelume_line_count(translator_), 0u);
    const std::string plain = braille("点字");
    EXPECT_EQ(braille("\xEF\xBB\xBF点字"), plain);
    // Only at the start: inside a text it is a character code page 932 lacks.
    EXPECT_EQ(translate("点\xEF\xBB\xBF字"), SORELUME_OK);
    ASSERT_EQ(sorelume_diagnostic_count(translator_), 1u);
}

TEST_F(CApi, NoticesHaveNoCaptionMessageBoxesHaveOne)
{
    ASSERT_EQ(translate("😀髙"), SORELUME_OK);
    ASSERT_EQ(sorelume_diagnostic_count(translator_), 2u);
    sorelume_diagnostic notice{};
    sorelume_diagnostic box{};
    ASSERT_EQ(sorelume_get_diagnostic(translator_, 0, &notice), SORELUME_OK);
    ASSERT_EQ(sorelume_get_diagnostic(translator_, 1, &box), SORELUME_OK);
    EXPECT_EQ(notice.kind, SORELUME_NOT_IN_CODE_PAGE);
    EXPECT_STREQ(notice.message, "U+1F600");
    EXPECT_STREQ(notice.caption, "");
    EXPECT_EQ(box.kind, SORELUME_UNKNOWN_CHARACTER);
    EXPECT_STREQ(box.character, "髙");
    EXPECT_STRNE(box.caption, "");
}

} // namespace
