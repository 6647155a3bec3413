// SPDX-License-Identifier: LGPL-2.1-or-later
// sorelume-cli as a user meets it when things go wrong: output that cannot
// be written, input that is no text, bytes that are not UTF-8. The real
// program runs with its standard descriptors set up by the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

enum class Out { Captured, Full, Closed, BrokenPipe };
enum class In { Text, Folder };

struct Result {
    int status = -1; // exit status, or -1 when killed by a signal
    std::string out;
    std::string err;
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "sorelume-cli-faults-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path file(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
        return folder_ / name;
    }

    // Runs sorelume-cli with the data files, args, the given standard input
    // (text, or a folder) and standard output.
    Result run(std::vector<std::string> args, Out out = Out::Captured, const std::string& input = "",
               In in = In::Text) const
    {
        const fs::path inPath = in == In::Folder ? folder_ : file("stdin", input);
        const fs::path outPath = folder_ / "stdout";
        const fs::path errPath = folder_ / "stderr";
        args.insert(args.begin(), {SORELUME_CLI, "--dict-dir", SORELUME_DATA_DIR});
        int pipeEnds[2] = {-1, -1};
        if (out == Out::BrokenPipe && ::pipe(pipeEnds) != 0)
            return {};
        const pid_t child = ::fork();
        if (child == 0) {
            const int inFd = ::open(inPath.c_str(), O_RDONLY);
            ::dup2(inFd, 0);
            const int errFd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(errFd, 2);
            switch (out) {
            case Out::Captured: ::dup2(::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1); break;
            case Out::Full: ::dup2(::open("/dev/full", O_WRONLY), 1); break;
            case Out::Closed: ::close(1); break;
            case Out::BrokenPipe:
                // The reader is gone and SIGPIPE ignored: writes fail with EPIPE.
                ::close(pipeEnds[0]);
                ::dup2(pipeEnds[1], 1);
                ::signal(SIGPIPE, SIG_IGN);
                break;
            }
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (pipeEnds[0] >= 0) {
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        Result result;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = out == Out::Captured ? readFile(outPath) : "";
        result.err = readFile(errPath);
        return result;
    }

    fs::path folder_;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every way output can fail, in every view and in the document mode, ends
// with a message and status 3; nothing claims success.
TEST_F(Cli, OutputThatCannotBeWrittenEndsWithStatusThree)
{
    const fs::path document = file("doc.txt", "てんじ\nかな\n");
    const std::vector<std::vector<std::string>> commands = {
        {"--view", "raised", "あ"}, {"--view", "recessed", "あ"}, {"--view", "clipboard", "あ"},
        {"--view", "cells", "あ"},  {"--view", "lines", "あ"},    {"--view", "unicode", "あ"},
        {"--document", document.string()}, {"--view", "cells"}, {"--help"},
    };
    const struct {
        Out out;
        const char* reason;
    } failures[] = {
        {Out::Full, "No space left on device"},
        {Out::Closed, "standard output is closed"},
        {Out::BrokenPipe, "Broken pipe"},
    };
    for (const auto& command : commands) {
        for (const auto& failure : failures) {
            SCOPED_TRACE(command[0] + " " + failure.reason);
            const Result r = run(command, failure.out, "かな\n");
            EXPECT_EQ(r.status, 3);
            EXPECT_TRUE(contains(r.err, std::string("cannot write the output: ") + failure.reason)) << r.err;
        }
    }
}

// A document bigger than any buffer: the failure is noticed while writing,
// and the run stops instead of converting the rest into nothing.
TEST_F(Cli, ALongDocumentStopsAtTheFirstFailedWrite)
{
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "てんじのぶんしょう\n";
    const fs::path document = file("long.txt", text);
    for (const char* jobs : {"1", "2", "8"}) {
        const Result r = run({"--jobs", jobs, "--document", document.string()}, Out::Full);
        EXPECT_EQ(r.status, 3) << jobs;
        EXPECT_EQ(r.err, "sorelume-cli: cannot write the output: No space left on device\n") << jobs;
    }
}

// --jobs sets the threads of the document mode and nothing else: the
// Braille and the reports are the same for any number of them.
TEST_F(Cli, TheDocumentIsTheSameOnAnyNumberOfThreads)
{
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += i % 5 == 0 ? "\xE2\x80\x9C引用は次の行へ\n" : i % 7 == 0 ? "髙い ABC\n" : "てんじ” の ぶんしょう\n";
    const fs::path document = file("threads.txt", text);
    const Result one = run({"--jobs", "1", "--document", document.string()});
    ASSERT_EQ(one.status, 0);
    ASSERT_TRUE(contains(one.err, "line 2997: ")); // reports up to the end
    for (const char* jobs : {"2", "3", "64"}) {
        const Result r = run({"--jobs", jobs, "--document", document.string()});
        EXPECT_EQ(r.status, 0) << jobs;
        EXPECT_EQ(r.out, one.out) << jobs;
        EXPECT_EQ(r.err, one.err) << jobs;
    }
    for (const char* wrong : {"0", "65", "two", ""}) {
        const Result r = run({"--jobs", wrong, "--document", document.string()});
        EXPECT_EQ(r.status, 2) << wrong;
        EXPECT_TRUE(contains(r.err, "--jobs needs a whole number from 1 to 64")) << r.err;
    }
}

TEST_F(Cli, AFolderIsNoInput)
{
    Result r = run({"--document", folder_.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "Is a directory")) << r.err;
    EXPECT_EQ(r.out, "");

    for (const std::vector<std::string>& command : {std::vector<std::string>{"--document"},
                                                    std::vector<std::string>{"--document", "-"},
                                                    std::vector<std::string>{"--view", "cells"}}) {
        r = run(command, Out::Captured, "", In::Folder);
        EXPECT_EQ(r.status, 1) << command[0];
        EXPECT_EQ(r.err, "sorelume-cli: cannot read standard input: Is a directory\n");
    }

    // A device never ends (or is no text); a pipe is fine.
    for (const char* device : {"/dev/zero", "/dev/null"}) {
        r = run({"--document", device});
        EXPECT_EQ(r.status, 1) << device;
        EXPECT_EQ(r.err, std::string("sorelume-cli: cannot read ") + device + ": not a regular file or a pipe\n");
    }
    const fs::path fifo = folder_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
        std::ofstream(fifo) << "\xE3\x81\x82\n"; // "あ"
        ::_exit(0);
    }
    r = run({"--document", fifo.string()});
    ::kill(writer, SIGKILL); // still waiting only when the pipe was refused
    ::waitpid(writer, nullptr, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, run({"--document", file("a.txt", "\xE3\x81\x82\n").string()}).out);

    r = run({"--document", (folder_ / "missing.txt").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "No such file or directory")) << r.err;
}

// Bytes that are not UTF-8 are reported as bytes, never as characters they
// only resemble; in a document with their line number.
TEST_F(Cli, InvalidBytesAreReportedAsBytes)
{
    const struct {
        std::string text;
        std::string report;
    } cases[] = {
        {"a\xC0\xAF", "the byte C0 is not valid UTF-8"}, // an overlong "/"
        {"\xED\xA0\x80", "the byte ED is not valid UTF-8"}, // U+D800
        {"\xF4\x90\x80\x80", "the byte F4 is not valid UTF-8"}, // past U+10FFFF
        {"\xE3\x81", "the bytes E3 81 are not valid UTF-8"}, // a cut character
    };
    for (const auto& c : cases) {
        const Result r = run({"--view", "cells", c.text});
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(contains(r.err, "sorelume-cli: " + c.report + "; \xE3\x80\x93 stands in its place\n")) << r.err;
        EXPECT_FALSE(contains(r.err, "U+")) << r.err;
    }
    const Result r = run({"--document", file("bad.txt", "あ\nい\xC0\xAF\n").string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.err, "sorelume-cli: line 2: the byte C0 is not valid UTF-8")) << r.err;
    EXPECT_TRUE(contains(r.err, "sorelume-cli: line 2: the byte AF is not valid UTF-8")) << r.err;
    // A character outside code page 932 keeps its code point.
    EXPECT_TRUE(contains(run({"--view", "cells", "\xF0\x9F\x98\x80"}).err, "U+1F600 has no code page 932 form"));
}

TEST_F(Cli, AByteOrderMarkAtTheStartIsDropped)
{
    const std::string plain = run({"--view", "cells"}, Out::Captured, "あ\nい\n").out;
    const Result marked = run({"--view", "cells"}, Out::Captured, "\xEF\xBB\xBF" "あ\nい\n");
    EXPECT_EQ(marked.out, plain);
    EXPECT_EQ(marked.err, "");

    const fs::path document = file("marked.txt", "\xEF\xBB\xBF" "あ\n");
    const Result doc = run({"--document", document.string()});
    EXPECT_EQ(doc.out, run({"--document", file("plain.txt", "あ\n").string()}).out);
    EXPECT_EQ(doc.err, "");
}

// An empty text converts to nothing and shows nothing; it does not repeat
// the view of the text before it.
TEST_F(Cli, AnEmptyTextPrintsNothing)
{
    for (const char* view : {"raised", "recessed", "clipboard", "unicode"}) {
        EXPECT_EQ(run({"--view", view, "あ", ""}).out, run({"--view", view, "あ"}).out) << view;
    }
}

// A voiced mark after a page end is a character of its own: the text after
// it is still there.
TEST_F(Cli, AVoicedMarkAfterAPageEndKeepsTheRest)
{
    const Result r = run({"--view", "unicode", "あいうえお\u333b\uff9eかきくけこ"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, run({"--view", "unicode", "あいうえお\u333b\u309bかきくけこ"}).out);
    EXPECT_GT(r.out.size(), 3u * 11);
}

} // namespace
