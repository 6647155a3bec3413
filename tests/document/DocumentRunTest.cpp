// SPDX-License-Identifier: LGPL-2.1-or-later
// Whole documents read from a file: on several threads, in blocks of any
// size, the Braille and the reports are byte for byte those of one
// translator going through the document line after line, also where the
// state a line ends in (a quotation, a run of capitals) changes the next.
#include "cli/DocumentRun.h"
#include "text/Codec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace sorelume {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File fileHolding(const std::string& bytes)
{
    File file(std::tmpfile());
    std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    std::rewind(file.get());
    return file;
}

std::string contentsOf(std::FILE* file)
{
    std::rewind(file);
    std::string bytes;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.append(chunk, got);
    return bytes;
}

// Lines that leave a state for the next one, and lines with reports.
const std::vector<std::string> kLines = {
    "\xE2\x80\x9C" "ここから引用が始まる",           // “ opens a quotation that goes on
    "引用の中の ABC と DEF",
    "終わり\xE2\x80\x9D" "です。",                    // ” closes it
    "ABC",                                          // a run of capitals at the end
    "DEF GHI",
    "Linux カーネル 5.10 の「設定」（config）を読む；",
    "",
    "かなとカナ\r",                                   // CR LF
    "い😀う",                                        // a character code page 932 lacks
    "髙い",                                          // a character the tables lack
    "ＸＹＺ",
    "一二三、四五",
    "点字の表示は、漢字とかなで「ＯＫ」です。２０２４年",
};

// A document of `count` lines picked from kLines in a fixed scrambled
// order; it starts with a byte order mark and its last line has no line
// feed.
std::string document(int count)
{
    std::string text = "\xEF\xBB\xBF";
    unsigned pick = 7;
    for (int i = 0; i < count; ++i) {
        pick = pick * 1103515245u + 12345u;
        text += kLines[(pick >> 16) % kLines.size()];
        if (i + 1 < count)
            text += '\n';
    }
    return text;
}

struct Written {
    std::string braille;
    std::string reports;
};

class DocumentRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        tables_ = Tables::load(SORELUME_DATA_DIR).release();
        system_ = openSystem(BrailleSystem::Kantenji, *tables_).data.release();
    }
    static void TearDownTestSuite()
    {
        delete system_;
        delete tables_;
    }

    // jobs 1: DocumentRun; more: ParallelDocumentRun in blocks of blockBytes.
    static Written run(const std::string& text, int jobs, std::size_t blockBytes = 1, int width = 32,
                       const std::optional<SystemState>& assumed = std::nullopt)
    {
        File in = fileHolding(text);
        File out(std::tmpfile());
        File reports(std::tmpfile());
        CheckedOutput output(out.get());
        if (jobs == 1) {
            const std::unique_ptr<TextConverter> converter = system_->newConverter();
            DocumentRun run(*converter, width);
            run.run(in.get(), 0, output, reports.get());
        } else {
            ParallelDocumentRun run(*system_, width, jobs, blockBytes);
            if (assumed)
                run.assumeStartingState(*assumed);
            run.run(in.get(), 0, output, reports.get());
        }
        EXPECT_TRUE(output.finish());
        return {contentsOf(out.get()), contentsOf(reports.get())};
    }

    static Tables* tables_;
    static SystemData* system_;
};

Tables* DocumentRunTest::tables_ = nullptr;
SystemData* DocumentRunTest::system_ = nullptr;

TEST_F(DocumentRunTest, TheDocumentHandsStateFromLineToLine)
{
    // Without states that carry over, the parallel test below would prove
    // little: count the line ends that leave one.
    const std::unique_ptr<TextConverter> translator = system_->newConverter();
    DocumentConverter converter(*translator, 32);
    int carried = 0;
    std::string out;
    for (int i = 0; i < 200; ++i) {
        converter.convertLine(kLines[static_cast<std::size_t>(i) % kLines.size()], i + 1, out);
        carried += translator->carriedState() == SystemState{CarriedState{}} ? 0 : 1;
    }
    EXPECT_GT(carried, 30);
}

class ParallelDocumentRunTest : public DocumentRunTest,
                                public ::testing::WithParamInterface<std::tuple<int, std::size_t>> {};

TEST_P(ParallelDocumentRunTest, WritesWhatOneTranslatorWrites)
{
    const auto [jobs, blockBytes] = GetParam();
    const std::string text = document(400);
    const Written one = run(text, 1);
    ASSERT_NE(one.reports.find("line "), std::string::npos); // the document has reports
    const Written many = run(text, jobs, blockBytes);
    EXPECT_EQ(many.braille, one.braille);
    EXPECT_EQ(many.reports, one.reports);
}

// Blocks of one line (each started in a guessed state), of a few lines, and
// of the size the program uses.
INSTANTIATE_TEST_SUITE_P(Blocks, ParallelDocumentRunTest,
                         ::testing::Combine(::testing::Values(2, 3, 8),
                                            ::testing::Values(std::size_t{1}, std::size_t{100},
                                                              ParallelDocumentRun::kBlockBytes)),
                         [](const auto& param) {
                             return "jobs" + std::to_string(std::get<0>(param.param)) + "_block" +
                                    std::to_string(std::get<1>(param.param));
                         });

// Every block first translated in a wrong state (each carried flag set,
// and all of them), so every block but those that start where the guess
// happens to be right must be put right before it is written.
TEST_F(DocumentRunTest, BlocksStartedInAWrongStateArePutRight)
{
    const std::string text = document(120);
    const Written one = run(text, 1);
    const struct {
        const char* name;
        CarriedState state;
    } kWrongStates[] = {
        {"capitals", {true, false, false, false, false}},
        {"quotation", {false, true, false, false, false}},
        {"passage", {false, false, true, false, false}},
        {"typed pair", {false, false, false, true, false}},
        {"last cell blank", {false, false, false, false, true}},
        {"all", {true, true, true, true, true}},
    };
    for (const auto& wrong : kWrongStates) {
        for (const auto& [jobs, blockBytes] : {std::pair{2, std::size_t{1}}, std::pair{3, std::size_t{100}}}) {
            const Written many = run(text, jobs, blockBytes, 32, SystemState{wrong.state});
            EXPECT_EQ(many.braille, one.braille) << wrong.name << ", " << jobs << " jobs";
            EXPECT_EQ(many.reports, one.reports) << wrong.name << ", " << jobs << " jobs";
        }
    }
    // The wrong state is wrong: a document started in it reads otherwise.
    const std::unique_ptr<TextConverter> converter = system_->newConverter();
    converter->setCarriedState(SystemState{kWrongStates[5].state});
    DocumentConverter wrongStart(*converter, 32);
    std::string out;
    wrongStart.convertLine("ABC", 1, out);
    const std::unique_ptr<TextConverter> fresh = system_->newConverter();
    DocumentConverter rightStart(*fresh, 32);
    std::string expected;
    rightStart.convertLine("ABC", 1, expected);
    EXPECT_NE(out, expected);
}

TEST_F(DocumentRunTest, EdgesOfTheDocumentAreKeptOnThreads)
{
    for (const std::string& text : {std::string(), std::string("\n"), std::string("\n\n\n"), std::string("あ"),
                                   std::string("\xEF\xBB\xBF" "あ\r\n"), std::string("あ\n\nい\n")}) {
        const Written one = run(text, 1);
        const Written many = run(text, 2);
        EXPECT_EQ(many.braille, one.braille) << text;
        EXPECT_EQ(many.reports, one.reports) << text;
    }
}

TEST_F(DocumentRunTest, ALongLineIsOneBlock)
{
    std::string text = "短い行\n";
    for (int i = 0; i < 3000; ++i)
        text += "漢字とかなの文章は、読点で区切られる。";
    text += "\n次の行\n";
    const Written one = run(text, 1, 1, 20);
    const Written many = run(text, 2, 64, 20);
    EXPECT_EQ(many.braille, one.braille);
    EXPECT_GT(many.braille.size(), 100000u);
}

} // namespace
} // namespace sorelume
