// SPDX-License-Identifier: LGPL-2.1-or-later
// The kana system through the C interface: a translator of the chosen
// system, its 6-dot Unicode Braille, the spelling and the cell sources,
// with the real MeCab dictionary; a translator with a user dictionary of
// its own, and the lines of it that cannot be used.
#include <sorelume.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

class KanaCApi : public ::testing::Test {
protected:
    void SetUp() override
    {
        char message[256];
        ASSERT_EQ(sorelume_tables_open(SORELUME_DATA_DIR, &tables_, message, sizeof message), SORELUME_OK) << message;
        ASSERT_EQ(sorelume_translator_new_system(tables_, SORELUME_SYSTEM_KANA, &kana_, message, sizeof message),
                  SORELUME_OK)
            << message;
    }
    void TearDown() override
    {
        sorelume_translator_free(kana_);
        sorelume_tables_free(tables_);
    }

    sorelume_tables* tables_ = nullptr;
    sorelume_translator* kana_ = nullptr;
};

TEST_F(KanaCApi, WritesSpacedSixDotBrailleWithItsSpelling)
{
    const std::string text = "私は東京へ行きます";
    ASSERT_EQ(sorelume_translate(kana_, text.c_str(), SORELUME_NUL_TERMINATED, 32), SORELUME_OK);
    EXPECT_STREQ(sorelume_braille(kana_), "⠄⠕⠳⠄⠀⠞⠒⠈⠪⠒⠋⠀⠃⠣⠵⠹\n");
    EXPECT_STREQ(sorelume_spelling(kana_), "ワタシワ トーキョーエ イキマス");
    // The cells are 6-dot: the upper row of the dot byte stays clear.
    const sorelume_cell* cells = sorelume_cells(kana_);
    const size_t count = sorelume_cell_count(kana_);
    ASSERT_GT(count, 1u);
    for (size_t i = 0; i + 1 < count; ++i)
        EXPECT_EQ(cells[i].dots & 0x88, 0) << i;
}

TEST_F(KanaCApi, EveryCellSaysWhereInTheTextItComesFrom)
{
    const std::string text = "\xEF\xBB\xBF私は東京";
    ASSERT_EQ(sorelume_translate(kana_, text.data(), text.size(), 32), SORELUME_OK);
    const size_t* sources = sorelume_cell_sources(kana_);
    ASSERT_NE(sources, nullptr);
    const size_t count = sorelume_cell_count(kana_);
    // ワ タ シ ワ blank ト ー ... : offsets count from the byte order mark.
    ASSERT_GE(count, 7u);
    EXPECT_EQ(sources[0], 3u);          // 私
    EXPECT_EQ(sources[3], 6u);          // は
    EXPECT_EQ(sources[5], 9u);          // 東 (after the blank)
    EXPECT_EQ(sources[count - 1], text.size()); // the end of the text
    for (size_t i = 1; i < count; ++i)
        EXPECT_GE(sources[i], sources[i - 1]) << i;
}

TEST_F(KanaCApi, KantenjiKeepsItsMeaningAndSaysNoPositions)
{
    sorelume_translator* kantenji = nullptr;
    ASSERT_EQ(sorelume_translator_new_system(tables_, SORELUME_SYSTEM_KANTENJI, &kantenji, nullptr, 0), SORELUME_OK);
    sorelume_translator* old = nullptr;
    ASSERT_EQ(sorelume_translator_new(tables_, &old), SORELUME_OK);
    ASSERT_EQ(sorelume_translate(kantenji, "東京", SORELUME_NUL_TERMINATED, 32), SORELUME_OK);
    ASSERT_EQ(sorelume_translate(old, "東京", SORELUME_NUL_TERMINATED, 32), SORELUME_OK);
    EXPECT_STREQ(sorelume_braille(kantenji), sorelume_braille(old));
    EXPECT_EQ(sorelume_cell_sources(kantenji), nullptr);
    EXPECT_STREQ(sorelume_spelling(kantenji), "");
    sorelume_translator_free(old);
    sorelume_translator_free(kantenji);
}

TEST_F(KanaCApi, RefusesMissingArgumentsAndNamesThePackageOfTheDictionary)
{
    sorelume_translator* translator = reinterpret_cast<sorelume_translator*>(1);
    EXPECT_EQ(sorelume_translator_new_system(nullptr, SORELUME_SYSTEM_KANA, &translator, nullptr, 0),
              SORELUME_ERROR_ARGUMENT);
    EXPECT_EQ(translator, nullptr);
    EXPECT_NE(std::strstr(sorelume_strerror(SORELUME_ERROR_DICTIONARY), "open-jtalk-mecab-naist-jdic"), nullptr);
}

// A user dictionary written by the test, in a folder of its own.
class UserDictionaryFile {
public:
    explicit UserDictionaryFile(const std::string& text)
        : folder_(std::filesystem::temp_directory_path() /
                  ("sorelume-capi-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
    {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::ofstream(path(), std::ios::binary) << text;
    }
    ~UserDictionaryFile() { std::filesystem::remove_all(folder_); }
    std::string folder() const { return folder_.string(); }
    std::string path() const { return (folder_ / "user-dictionary.txt").string(); }

private:
    std::filesystem::path folder_;
};

std::vector<std::pair<size_t, std::string>> problemsOf(const sorelume_translator* translator)
{
    std::vector<std::pair<size_t, std::string>> problems;
    for (size_t i = 0; i < sorelume_user_dictionary_problem_count(translator); ++i) {
        size_t line = 99;
        const char* reason = nullptr;
        EXPECT_EQ(sorelume_get_user_dictionary_problem(translator, i, &line, &reason), SORELUME_OK);
        problems.emplace_back(line, reason ? reason : "(null)");
    }
    return problems;
}

std::string spellingOf(sorelume_translator* translator, const char* text)
{
    EXPECT_EQ(sorelume_translate(translator, text, SORELUME_NUL_TERMINATED, 32), SORELUME_OK);
    return sorelume_spelling(translator);
}

TEST_F(KanaCApi, AUserDictionaryOverridesReadingsAndReportsTheLinesItCannotUse)
{
    const UserDictionaryFile file("# spellings a transcriber corrected\n"
                                  "東京\tヒガシキョー\n"
                                  "no tab on this line\n"
                                  "行く\t\n"
                                  "点字\tてんじ\n"
                                  "\n"
                                  "私\tワタクシ\t名詞\n");
    sorelume_translator* own = nullptr;
    char message[256] = "unchanged";
    ASSERT_EQ(sorelume_translator_new_kana(tables_, file.path().c_str(), &own, message, sizeof message), SORELUME_OK);
    EXPECT_STREQ(message, "");
    EXPECT_EQ(spellingOf(own, "私は東京へ行きます"), "ワタクシワ ヒガシキョーエ イキマス");
    EXPECT_EQ(problemsOf(own), (std::vector<std::pair<size_t, std::string>>{
                                   {3, "no tab between the word and its spelling"},
                                   {4, "the spelling is empty"},
                                   {5, "the spelling must be katakana (it holds hiragana or kanji)"},
                               }));
    // The translator of the tables keeps its own reading.
    EXPECT_EQ(spellingOf(kana_, "私は東京へ行きます"), "ワタシワ トーキョーエ イキマス");
    EXPECT_EQ(sorelume_user_dictionary_problem_count(kana_), 0u);
    sorelume_translator_free(own);
}

TEST_F(KanaCApi, AUserDictionaryThatCannotBeReadIsAProblemOfLineZero)
{
    const UserDictionaryFile file("");
    const std::string missing = file.folder() + "/none.txt";
    sorelume_translator* own = nullptr;
    ASSERT_EQ(sorelume_translator_new_kana(tables_, missing.c_str(), &own, nullptr, 0), SORELUME_OK);
    const auto problems = problemsOf(own);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].first, 0u);
    EXPECT_NE(problems[0].second.find(missing), std::string::npos) << problems[0].second;
    EXPECT_EQ(spellingOf(own, "東京"), "トーキョー");
    sorelume_translator_free(own);
}

// A FIFO or a folder in place of the user dictionary is no text to read:
// the translator is made at once, with one problem of line 0. A hang is
// ended by the test's time-out (tests/capi/CMakeLists.txt).
TEST_F(KanaCApi, AUserDictionaryThatIsNoRegularFileIsNotWaitedFor)
{
    const UserDictionaryFile file("");
    const std::string fifo = file.folder() + "/fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, file.folder()}) {
        SCOPED_TRACE(path);
        sorelume_translator* own = nullptr;
        ASSERT_EQ(sorelume_translator_new_kana(tables_, path.c_str(), &own, nullptr, 0), SORELUME_OK);
        const auto problems = problemsOf(own);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].first, 0u);
        EXPECT_NE(problems[0].second.find("not a regular file"), std::string::npos) << problems[0].second;
        EXPECT_EQ(spellingOf(own, "東京"), "トーキョー");
        sorelume_translator_free(own);
    }
}

TEST_F(KanaCApi, AUserDictionarySwappedForAFifoWhileItIsOpenedIsNeverWaitedFor)
{
    // The file and a FIFO take the dictionary's name in turn, each by a
    // rename, while translators are made: the file is opened without
    // waiting and checked once open, so each one either reads the words or
    // reports the file; none waits for a writer (ctest's time-out says so).
    const UserDictionaryFile file("東京\tヒガシキョー\n");
    const std::string words = file.folder() + "/words.txt";
    const std::string fifo = file.folder() + "/fifo.txt";
    std::filesystem::copy_file(file.path(), words);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        const std::string linked = file.folder() + "/linked";
        for (bool fifoNext = true; !done; fifoNext = !fifoNext) {
            ::link((fifoNext ? fifo : words).c_str(), linked.c_str());
            ::rename(linked.c_str(), file.path().c_str());
        }
    });
    int read = 0;
    for (int round = 0; round < 40; ++round) {
        sorelume_translator* own = nullptr;
        ASSERT_EQ(sorelume_translator_new_kana(tables_, file.path().c_str(), &own, nullptr, 0), SORELUME_OK);
        if (sorelume_user_dictionary_problem_count(own) == 0) {
            EXPECT_EQ(spellingOf(own, "東京"), "ヒガシキョー");
            ++read;
        }
        sorelume_translator_free(own);
    }
    done = true;
    swapper.join();
    RecordProperty("rounds_with_the_words", read);
}

TEST_F(KanaCApi, WithoutAPathTheDefaultUserDictionaryIsRead)
{
    const UserDictionaryFile file("東京\tヒガシキョー\n");
    std::filesystem::create_directories(file.folder() + "/sorelume");
    std::filesystem::copy_file(file.path(), file.folder() + "/sorelume/user-dictionary.txt");
    const char* before = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = before ? before : "";
    ::setenv("XDG_CONFIG_HOME", file.folder().c_str(), 1);
    sorelume_translator* own = nullptr;
    const sorelume_status status = sorelume_translator_new_kana(tables_, nullptr, &own, nullptr, 0);
    if (before)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(status, SORELUME_OK);
    EXPECT_EQ(spellingOf(own, "東京"), "ヒガシキョー");
    EXPECT_EQ(sorelume_user_dictionary_problem_count(own), 0u);
    sorelume_translator_free(own);
}

TEST_F(KanaCApi, UserDictionaryCallsRefuseMissingArguments)
{
    sorelume_translator* translator = reinterpret_cast<sorelume_translator*>(1);
    EXPECT_EQ(sorelume_translator_new_kana(nullptr, "x", &translator, nullptr, 0), SORELUME_ERROR_ARGUMENT);
    EXPECT_EQ(translator, nullptr);
    EXPECT_EQ(sorelume_translator_new_kana(tables_, "x", nullptr, nullptr, 0), SORELUME_ERROR_ARGUMENT);
    size_t line = 0;
    const char* reason = nullptr;
    EXPECT_EQ(sorelume_get_user_dictionary_problem(kana_, 0, &line, &reason), SORELUME_ERROR_ARGUMENT);
    EXPECT_EQ(sorelume_get_user_dictionary_problem(nullptr, 0, &line, &reason), SORELUME_ERROR_ARGUMENT);
    EXPECT_EQ(sorelume_user_dictionary_problem_count(nullptr), 0u);
}

} // namespace
