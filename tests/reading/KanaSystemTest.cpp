// SPDX-License-Identifier: LGPL-2.1-or-later
// The kana system behind the pipeline, with the real MeCab dictionary: a
// missing dictionary, the input box's limits, the reports and positions, and
// documents converted on several threads exactly as on one.
#include "cli/DocumentRun.h"
#include "convert/KanaSystem.h"
#include "convert/Limits.h"
#include "platform/DataFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace sorelume {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string contentsOf(std::FILE* file)
{
    std::rewind(file);
    std::string bytes;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.append(chunk, got);
    return bytes;
}

class KanaSystem : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        OpenedSystem opened = openKanaSystem(KanaOptions{});
        ASSERT_TRUE(opened.data) << opened.problem;
        system_ = opened.data.release();
    }
    static void TearDownTestSuite() { delete system_; }

    static std::string runDocument(const std::string& text, int jobs)
    {
        File in(std::tmpfile());
        std::fwrite(text.data(), 1, text.size(), in.get());
        std::rewind(in.get());
        File out(std::tmpfile());
        File reports(std::tmpfile());
        CheckedOutput output(out.get());
        if (jobs == 1) {
            const std::unique_ptr<TextConverter> converter = system_->newConverter();
            DocumentRun run(*converter, 20);
            run.run(in.get(), 0, output, reports.get());
        } else {
            ParallelDocumentRun run(*system_, 20, jobs, 1);
            run.run(in.get(), 0, output, reports.get());
        }
        EXPECT_TRUE(output.finish());
        return contentsOf(out.get()) + "--\n" + contentsOf(reports.get());
    }

    static SystemData* system_;
};

SystemData* KanaSystem::system_ = nullptr;

TEST(KanaSystemOpening, AMissingDictionaryNamesThePackageToInstall)
{
    const OpenedSystem opened = openKanaSystem(KanaOptions{"/nonexistent/mecab-dictionary", {}});
    EXPECT_FALSE(opened.data);
    EXPECT_NE(opened.problem.find("install"), std::string::npos) << opened.problem;
}

TEST(KanaSystemOpening, AUserDictionarysBadLinesAreReportedAndTheRestUsed)
{
    const std::string path = ::testing::TempDir() + "sorelume-user-dictionary.txt";
    {
        File file(std::fopen(path.c_str(), "w"));
        std::fputs("東京\tヒガシキョー\nno tab here\n", file.get());
    }
    std::vector<std::string> problems;
    const OpenedSystem opened = openKanaSystem(KanaOptions{{}, path}, &problems);
    ASSERT_TRUE(opened.data) << opened.problem;
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind(path + ":2: ", 0), 0u) << problems[0];
    const std::unique_ptr<TextConverter> converter = opened.data->newConverter();
    EXPECT_EQ(converter->convert("東京", Reading::Text).systemText, "ヒガシキョー");
    std::remove(path.c_str());
}

// Kanji compounds MeCab's dictionary does not hold whole, and compounds
// written with kana inside, are read from the generated file of compound
// readings, full names from that of name readings, both found in the data
// folder. Without the files (none asked for, or a folder without them) the
// kana system still opens, reads with MeCab alone and says why in a note.
TEST(KanaSystemOpening, CompoundReadingsComeFromTheDataFolderAndAreOptional)
{
    const std::string dataFolder = SORELUME_DATA_DIR;
    if (!std::filesystem::exists(dataFolder + "compound-readings.tsv"))
        GTEST_SKIP() << "built without the SKK dictionary (Debian package skkdic)";
    if (!std::filesystem::exists(dataFolder + "name-readings.tsv"))
        GTEST_SKIP() << "built without the SKK dictionaries of names (Debian package skkdic-extra)";
    const std::pair<const char*, const char*> cases[] = {
        {"ファイルの拡張子と行番号を調べる", "ファイルノ カクチョーシト ギョーバンゴーヲ シラベル"},
        {"前景色を変える", "ゼンケイショクヲ カエル"},
        {"入力行の安定性を保つ", "ニューリョクギョーノ アンテイセイヲ タモツ"},
        {"この値を推", "コノ ネヲ スイ"}, // a kanji without a word: its own reading
        {"送り手の名前を見る", "オクリテノ ナマエヲ ミル"},
        {"負の値を返す", "フノ アタイヲ カエス"},
        {"悪ガキどもが走り回る", "ワルガキドモガ ハシリマワル"}, // a prefix read anew stays one
        {"十時裕樹さんに会う", "トトキ ユーキ サンニ アウ"}, // a full name from name-readings.tsv
    };
    KanaOptions withFile;
    withFile.dataFolder = dataFolder;
    const OpenedSystem opened = openKanaSystem(withFile);
    ASSERT_TRUE(opened.data) << opened.problem;
    EXPECT_EQ(opened.note, "");
    const std::unique_ptr<TextConverter> converter = opened.data->newConverter();
    for (const auto& [text, spelled] : cases) {
        const ConvertedText converted = converter->convert(text, Reading::Text);
        EXPECT_EQ(converted.systemText, spelled) << text;
        EXPECT_TRUE(converted.reports.empty()) << text; // a guessed reading is no missing Braille
    }

    KanaOptions elsewhere;
    elsewhere.dataFolder = ::testing::TempDir() + "no-such-data-folder";
    for (const KanaOptions& options : {KanaOptions{}, elsewhere}) {
        const OpenedSystem without = openKanaSystem(options);
        ASSERT_TRUE(without.data) << without.problem;
        EXPECT_EQ(without.note.empty(), options.dataFolder.empty()) << without.note;
        const std::unique_ptr<TextConverter> plain = without.data->newConverter();
        for (const auto& [text, spelled] : cases) {
            const std::string got(plain->convert(text, Reading::Text).systemText);
            EXPECT_FALSE(got.empty()) << text;
            EXPECT_NE(got, spelled) << text; // MeCab alone reads these compounds otherwise
        }
    }
}

// A FIFO put where the compound readings lie would wait for a writer: it
// is refused at once, whether the standard library or a file source reads.
TEST(KanaSystemOpening, AFifoInPlaceOfTheCompoundReadingsNeverHoldsTheStart)
{
    const std::string folder = ::testing::TempDir() + "compound-readings-fifo/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ASSERT_EQ(::mkfifo((folder + "compound-readings.tsv").c_str(), 0600), 0);
    DataFolder files("");
    for (DataFileSource* source : {static_cast<DataFileSource*>(nullptr), static_cast<DataFileSource*>(&files)}) {
        KanaOptions options;
        options.dataFolder = folder;
        options.files = source;
        const OpenedSystem opened = openKanaSystem(options);
        ASSERT_TRUE(opened.data) << opened.problem;
        EXPECT_NE(opened.note.find("compound-readings.tsv"), std::string::npos) << opened.note;
    }
    std::filesystem::remove_all(folder);
}

TEST_F(KanaSystem, CellsEndInTheLineEndAndPointIntoTheText)
{
    const std::unique_ptr<TextConverter> converter = system_->newConverter();
    const std::string text = "今日は2026年です。";
    const ConvertedText converted = converter->convert(text, Reading::Text);
    ASSERT_TRUE(converted.complete);
    ASSERT_EQ(converted.sources.size(), converted.cells.size());
    EXPECT_TRUE(converted.cells.back().isLineEnd());
    EXPECT_EQ(converted.sources.back(), text.size());
    for (std::size_t i = 0; i + 1 < converted.sources.size(); ++i)
        EXPECT_LT(converted.sources[i], text.size()) << i;
    // An empty text converts to nothing.
    EXPECT_TRUE(converter->convert("", Reading::Text).cells.empty());
}

TEST_F(KanaSystem, TheInputBoxStopsAtItsCellLimit)
{
    const std::unique_ptr<TextConverter> converter = system_->newConverter();
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "東京";
    const ConvertedText converted = converter->convert(text, Reading::Typed);
    EXPECT_FALSE(converted.complete);
    EXPECT_EQ(converted.cells.size(), static_cast<std::size_t>(limits::kInputBoxCells));
    ASSERT_FALSE(converted.reports.empty());
    EXPECT_EQ(converted.reports.back().kind, Report::Kind::CellLimit);
    // As text, the whole of it.
    EXPECT_TRUE(converter->convert(text, Reading::Text).complete);
}

TEST_F(KanaSystem, CharactersWithoutReadingOrBrailleAreReported)
{
    const std::unique_ptr<TextConverter> converter = system_->newConverter();
    const ConvertedText converted = converter->convert("あ\xF0\x9F\x98\x80い", Reading::Text);
    ASSERT_FALSE(converted.reports.empty());
    EXPECT_EQ(converted.reports[0].kind, Report::Kind::NoBraille);
    EXPECT_EQ(converted.reports[0].character, "\xF0\x9F\x98\x80");
    EXPECT_GE(converted.cells.size(), 3u);
}

TEST_F(KanaSystem, ADocumentReportNamesTheLineAndTheCharacter)
{
    const std::string run = runDocument("あ\nい|う\n", 1);
    EXPECT_NE(run.find("sorelume-cli: line 2: U+007C has no kana Braille"), std::string::npos) << run;
}

TEST_F(KanaSystem, ADocumentOnSeveralThreadsIsWhatOneThreadWrites)
{
    const char* lines[] = {"私は東京へ行きます。", "ＡＢＣとabc、１２３と4ページ。", "",
                           "「こんにちは」と彼は言った。", "い😀う", "二十三日の午後3時に会いましょう。"};
    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += lines[i % 6];
        text += '\n';
    }
    const std::string one = runDocument(text, 1);
    EXPECT_NE(one.find("⠼"), std::string::npos);
    EXPECT_EQ(runDocument(text, 3), one);
}

} // namespace
} // namespace sorelume
