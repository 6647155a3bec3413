// SPDX-License-Identifier: LGPL-2.1-or-later
// sorelume-cli writing Braille files with --output and reading them back
// with --read in either Braille system's dot layout: the file gets all of
// the run's output or keeps what it held, and is never the input.
#include "tests/CliProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

namespace test = sorelume::test;
using Result = test::CliResult;
using test::readFile;

class OutputFile : public ::testing::Test {
protected:
    fs::path file(const std::string& name, const std::string& bytes) const { return scratch_.file(name, bytes); }

    // Runs sorelume-cli with the data files; fileLimit: the largest file
    // it may write (RLIMIT_FSIZE, SIGXFSZ ignored), 0 for none.
    Result run(std::vector<std::string> args, const std::string& input = "", rlim_t fileLimit = 0) const
    {
        const fs::path inPath = file("stdin", input);
        const fs::path outPath = folder_ / "stdout";
        const fs::path errPath = folder_ / "stderr";
        args.insert(args.begin(), {SORELUME_CLI, "--dict-dir", SORELUME_DATA_DIR});
        const int status = test::runProcess(args, inPath, outPath, errPath, [fileLimit] {
            if (fileLimit > 0) {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{fileLimit, fileLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
        });
        return {status, readFile(outPath), readFile(errPath)};
    }

    // The files of the folder other than the test's own (stdin, stdout,
    // stderr): what a run left behind.
    std::vector<std::string> leftOver(const std::vector<std::string>& expected) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            if (name != "stdin" && name != "stdout" && name != "stderr" &&
                std::find(expected.begin(), expected.end(), name) == expected.end())
                names.push_back(name);
        }
        return names;
    }

    test::ScratchFolder scratch_{"sorelume-output"};
    const fs::path folder_ = scratch_.path();
};

const std::string kText = "てんじの ほんは ぺーじに わけて よみます。\nかずは 1,048,576 です。\n\nつぎの ぎょう\n";

TEST_F(OutputFile, TheFileHoldsWhatStandardOutputWouldHold)
{
    const fs::path text = file("text.txt", kText);
    const std::vector<std::vector<std::string>> runs = {
        {"--document", text.string()},
        {"--document", "--page", "32x22", text.string()},
        {"--document", "--page", "20x5", "--format", "brf", text.string()},
        {"--document", "--format", "bes", text.string()},
        {"--view", "unicode", "かな", "１２３"},
    };
    for (const auto& args : runs) {
        SCOPED_TRACE(args[1]);
        const Result shown = run(args);
        ASSERT_EQ(shown.status, 0) << shown.err;
        ASSERT_FALSE(shown.out.empty());
        for (const char* option : {"-o", "--output"}) {
            std::vector<std::string> written = args;
            written.insert(written.begin(), {option, (folder_ / "out").string()});
            const Result r = run(written);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(r.out.empty()) << "nothing on standard output";
            EXPECT_EQ(readFile(folder_ / "out"), shown.out);
            EXPECT_TRUE(leftOver({"text.txt", "out"}).empty());
        }
    }
    // Text lines from standard input go to the file too.
    const Result lines = run({"--view", "unicode", "--output", (folder_ / "lines").string()}, "かな\n");
    EXPECT_EQ(lines.status, 0) << lines.err;
    EXPECT_EQ(readFile(folder_ / "lines"), run({"--view", "unicode"}, "かな\n").out);
}

TEST_F(OutputFile, ANewFileGetsTheUsualPermissionsAndAnOldOneKeepsItsOwn)
{
    const fs::path text = file("text.txt", kText);
    const mode_t mask = ::umask(022);
    ASSERT_EQ(run({"--document", "-o", (folder_ / "new").string(), text.string()}).status, 0);
    struct stat info {};
    ASSERT_EQ(::stat((folder_ / "new").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    const fs::path old = file("old", "old\n");
    ::chmod(old.c_str(), 0640);
    ASSERT_EQ(run({"--document", "-o", old.string(), text.string()}).status, 0);
    ASSERT_EQ(::stat(old.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_NE(readFile(old), "old\n");

    // A link stays a link; the file it names gets the Braille.
    const fs::path named = file("named", "named\n");
    fs::create_symlink(named, folder_ / "link");
    ASSERT_EQ(run({"--document", "-o", (folder_ / "link").string(), text.string()}).status, 0);
    EXPECT_TRUE(fs::is_symlink(folder_ / "link"));
    EXPECT_EQ(readFile(named), readFile(old));
    ::umask(mask);
}

TEST_F(OutputFile, AFailedRunLeavesTheFileAsItWas)
{
    std::string big;
    for (int i = 0; i < 400; ++i)
        big += kText;
    const fs::path text = file("big.txt", big);
    const fs::path kanji = file("kanji.txt", "かな\n漢字\n");
    const fs::path target = folder_ / "target";
    struct Case {
        std::vector<std::string> args;
        rlim_t fileLimit;
        int status;
        std::string message;
    } cases[] = {
        // The disk takes no more (a file size limit): the output cannot be
        // written.
        {{"--document", "-o", target.string(), text.string()}, 4096, 3, "File too large"},
        {{"--document", "--format", "brf", "-o", target.string(), text.string()}, 4096, 3, "File too large"},
        // Braille the format cannot hold.
        {{"--document", "--format", "brf", "-o", target.string(), kanji.string()}, 0, 5, "cells of 8 dots"},
        // The input cannot be read.
        {{"--document", "-o", target.string(), (folder_ / "missing.txt").string()}, 0, 1, "missing.txt"},
        {{"--read", "bes", "-o", target.string(), file("cut.bes", std::string(1029, '\0') + "\xA1").string()}, 0, 1,
         "ends inside line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        file("target", "what it held\n");
        const Result r = run(c.args, "", c.fileLimit);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(readFile(target), "what it held\n");
        EXPECT_TRUE(leftOver({"big.txt", "kanji.txt", "target", "cut.bes"}).empty()) << "no file left beside it";
    }
    // An output that cannot be made at all.
    for (const fs::path& where : {folder_ / "no-folder" / "out", folder_}) {
        const Result r = run({"--document", "-o", where.string(), text.string()});
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find("cannot write " + where.string()), std::string::npos) << r.err;
    }
}

TEST_F(OutputFile, TheInputIsNeverTheOutput)
{
    const fs::path text = file("text.txt", kText);
    const fs::path brf = file("text.brf", "ABC\r\n");
    const fs::path link = folder_ / "link.txt";
    fs::create_symlink(text, link);
    const std::vector<std::vector<std::string>> runs = {
        {"--document", "-o", text.string(), text.string()},
        {"--document", "-o", link.string(), text.string()},
        {"--read", "brf", "--output", brf.string(), brf.string()},
    };
    for (const auto& args : runs) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("it is the output file"), std::string::npos) << r.err;
    }
    EXPECT_EQ(readFile(text), kText);
    EXPECT_EQ(readFile(brf), "ABC\r\n");
    // Standard input that is the output file.
    const Result piped = run({"--document", "-o", (folder_ / "stdin").string()}, kText);
    EXPECT_EQ(piped.status, 1) << piped.err;
}

TEST_F(OutputFile, ReadingDrawsTheCellsInTheSystemsDotLayout)
{
    // ASCII Braille A (dot 1), B (dots 1 2), # (3 4 5 6).
    const fs::path brf = file("dots.brf", "AB#\r\n");
    struct Case {
        std::vector<std::string> system;
        std::string unicode;
    } cases[] = {
        {{}, "\u2802\u2806\u28F0\n"}, // Kantenji's eight dots: the upper row on top
        {{"--system", "kantenji"}, "\u2802\u2806\u28F0\n"},
        {{"--system", "kana"}, "\u2801\u2803\u283C\n"}, // standard 6-dot Braille
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.system;
        args.insert(args.end(), {"--read", "brf", brf.string()});
        const Result r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.unicode);
    }
    // A kana document written as BRF and BES and read back in its own
    // layout gives the document's own lines.
    const fs::path text = file("text.txt", kText);
    const Result unicode = run({"--system", "kana", "--document", "--page", "32x18", text.string()});
    if (unicode.status == 1)
        GTEST_SKIP() << "no MeCab dictionary: " << unicode.err;
    ASSERT_EQ(unicode.status, 0) << unicode.err;
    for (const char* format : {"brf", "bes"}) {
        const fs::path written = folder_ / (std::string("kana.") + format);
        ASSERT_EQ(run({"--system", "kana", "--document", "--page", "32x18", "--format", format, "-o", written.string(),
                       text.string()})
                      .status,
                  0);
        const Result back = run({"--system", "kana", "--page", "32x18", "--read", format, written.string()});
        EXPECT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(back.out, unicode.out) << format;
    }
}

} // namespace
