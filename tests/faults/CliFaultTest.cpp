// SPDX-License-Identifier: LGPL-2.1-or-later
// sorelume-cli as a user meets it when things go wrong: output that cannot
// be written, input that is no text, bytes that are not UTF-8. The real
// program runs with its standard descriptors set up by the test.
#include "tests/CliProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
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
#include <pty.h>
#include <sys/ioctl.h>
#include <cerrno>

namespace {

namespace fs = std::filesystem;

enum class Out { Captured, Full, Closed, BrokenPipe };
enum class In { Text, Folder };

namespace test = sorelume::test;
using Result = test::CliResult;
using test::readFile;

class Cli : public ::testing::Test {
protected:
    fs::path file(const std::string& name, const std::string& bytes) const { return scratch_.file(name, bytes); }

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
        const int status = test::runProcess(args, inPath, outPath, errPath, [out, &pipeEnds] {
            switch (out) {
            case Out::Captured: break;
            case Out::Full: ::dup2(::open("/dev/full", O_WRONLY), 1); break;
            case Out::Closed: ::close(1); break;
            case Out::BrokenPipe:
                // The reader is gone and SIGPIPE ignored: writes fail with EPIPE.
                ::close(pipeEnds[0]);
                ::dup2(pipeEnds[1], 1);
                ::signal(SIGPIPE, SIG_IGN);
                break;
            }
        }, [&pipeEnds] {
            // The reader is gone before the program writes.
            if (pipeEnds[0] >= 0) {
                ::close(pipeEnds[0]);
                ::close(pipeEnds[1]);
            }
        });
        Result result;
        result.status = status;
        result.out = out == Out::Captured ? readFile(outPath) : "";
        result.err = readFile(errPath);
        return result;
    }

    // Runs a shell script with CLI (the program with its data folder), DIR
    // (the test's folder) in its environment, standard input from
    // /dev/null; its standard output and error are captured.
    Result shell(const std::string& script) const
    {
        const fs::path outPath = folder_ / "shell-out";
        const fs::path errPath = folder_ / "shell-err";
        const int status = test::runProcess({"/bin/sh", "-c", script}, "/dev/null", outPath, errPath, [this] {
            ::setenv("CLI", SORELUME_CLI, 1);
            ::setenv("DATA", SORELUME_DATA_DIR, 1);
            ::setenv("DIR", folder_.c_str(), 1);
        });
        return {status, readFile(outPath), readFile(errPath)};
    }

    test::ScratchFolder scratch_{"sorelume-cli-faults"};
    const fs::path folder_ = scratch_.path();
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

// Reports are part of the result: when standard error cannot take them,
// the run does not claim success.
TEST_F(Cli, ReportsThatCannotBeWrittenFailTheRun)
{
    file("bad.txt", "い😀う\n髙い\n");
    for (const char* command : {"\"$CLI\" --dict-dir \"$DATA\" --document \"$DIR/bad.txt\"",
                                "\"$CLI\" --dict-dir \"$DATA\" --document --jobs 2 \"$DIR/bad.txt\"",
                                "\"$CLI\" --dict-dir \"$DATA\" --view unicode い😀う",
                                "\"$CLI\" --dict-dir \"$DATA\" --view unicode 髙い"}) {
        const Result r = shell(std::string(command) + " 2>/dev/full");
        EXPECT_EQ(r.status, 3) << command;
        EXPECT_FALSE(r.out.empty()) << command; // the Braille itself was written
    }
    EXPECT_EQ(shell("\"$CLI\" --dict-dir \"$DATA\" --document \"$DIR/bad.txt\" 2>/dev/null").status, 0);
}

// As cat does: a document appended to itself would be read forever.
TEST_F(Cli, AnInputThatIsTheOutputIsRefused)
{
    const std::string text = "てんじ\nかな\n";
    const fs::path document = file("self.txt", text);
    for (const char* command : {"\"$CLI\" --dict-dir \"$DATA\" --document \"$DIR/self.txt\" >> \"$DIR/self.txt\"",
                                "\"$CLI\" --dict-dir \"$DATA\" --document < \"$DIR/self.txt\" >> \"$DIR/self.txt\"",
                                "\"$CLI\" --dict-dir \"$DATA\" --view unicode < \"$DIR/self.txt\" >> \"$DIR/self.txt\""}) {
        const Result r = shell(command);
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_TRUE(contains(r.err, "it is the output file")) << r.err;
        EXPECT_EQ(readFile(document), text) << command;
    }
    // Another file, or the same file read and written elsewhere, is fine.
    EXPECT_EQ(shell("\"$CLI\" --dict-dir \"$DATA\" --document \"$DIR/self.txt\" >> \"$DIR/other.txt\"").status, 0);
}

// Memory follows the line, not the text: under an address-space limit a
// document of 64 threads, an endless line of zero bytes and a huge line in
// the input box's mode all go through.
TEST_F(Cli, MemoryIsBoundedByTheLine)
{
#if SORELUME_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit here";
#endif
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "点字の文書を６４のスレッドで変換する。\n";
    file("many.txt", text);
    const struct {
        const char* name;
        const char* script;
    } kCases[] = {
        {"64 threads", "ulimit -v 300000; \"$CLI\" --dict-dir \"$DATA\" --jobs 64 --document \"$DIR/many.txt\" > /dev/null"},
        {"default threads", "ulimit -v 300000; \"$CLI\" --dict-dir \"$DATA\" --document \"$DIR/many.txt\" > /dev/null"},
        {"a 64 MB line of zero bytes, one thread",
         "ulimit -v 120000; head -c 64000000 /dev/zero | \"$CLI\" --dict-dir \"$DATA\" --jobs 1 --document > /dev/null"},
        {"a 64 MB line of zero bytes, four threads",
         "ulimit -v 200000; head -c 64000000 /dev/zero | \"$CLI\" --dict-dir \"$DATA\" --jobs 4 --document > /dev/null"},
        {"a 256 MB line typed into the input box",
         "ulimit -v 60000; head -c 256000000 /dev/zero | tr '\\0' 'x' | \"$CLI\" --dict-dir \"$DATA\" --view cells > /dev/null"},
    };
    for (const auto& c : kCases) {
        const Result r = shell(c.script);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    }
}

// A long line in pieces keeps every character: its Braille, the pieces'
// lines one after another, matches what one thread writes, and nothing but
// the pieces' own line breaks differs from the line converted whole.
TEST_F(Cli, ALineLongerThanAPieceKeepsEveryCell)
{
    std::string line;
    while (line.size() < 700 * 1024)
        line += "かなのぶんしょう";
    const fs::path document = file("long-line.txt", "まえ\n" + line + "\nあと\n");
    const Result one = run({"--jobs", "1", "--document", document.string()});
    ASSERT_EQ(one.status, 0) << one.err;
    for (const char* jobs : {"2", "4"}) {
        const Result r = run({"--jobs", jobs, "--document", document.string()});
        EXPECT_EQ(r.out, one.out) << jobs;
    }
    // Three document lines, none empty: no empty line, also none inside the
    // long one.
    EXPECT_EQ(one.out.find("\n\n"), std::string::npos);
    std::size_t inked = 0;
    for (std::size_t i = 0; i + 2 < one.out.size(); ++i)
        inked += one.out.compare(i, 3, "\xE2\xA0\x80") != 0 && one.out[i] == '\xE2' ? 1 : 0;
    // かなのぶんしょう: 8 characters, 9 cells (ぶ takes the voiced mark).
    EXPECT_EQ(inked, 2 + line.size() / 24 * 9 + 2);
}

// The input box stops at 255 cells; sorelume-cli says so instead of
// dropping the rest without a word.
TEST_F(Cli, TheCellStopIsReported)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "\u334Aあ";
    for (const char* view : {"lines", "unicode", "raised", "cells"}) {
        const Result r = run({"--view", view, "--width", "80", text});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "sorelume-cli: the conversion stopped after 255 cells; the rest of the text is not converted\n")
            << view;
    }
    EXPECT_EQ(run({"--view", "lines", "--width", "80", "\u334Aあ"}).err, "");
}

// The clipboard text folds every row after 39 full-width characters (78
// bytes of code page 932, 117 of UTF-8), however wide the line.
TEST_F(Cli, ClipboardRowsFoldAtEveryWidth)
{
    for (const char* width : {"20", "26", "27", "40", "80"}) {
        const Result r = run({"--view", "clipboard", "--width", width, "点字はゆびでよむもじです。あいうえおかきくけこ"});
        EXPECT_EQ(r.status, 0);
        std::size_t marks = 0;
        for (std::size_t from = 0, lf; (lf = r.out.find('\n', from)) != std::string::npos; from = lf + 1) {
            EXPECT_LE(lf - from, 117u) << width;
            marks += lf - from;
        }
        // Nothing lost in the folding: the rows of the raised view, less
        // their line ends.
        const Result raised = run({"--view", "raised", "--width", width, "点字はゆびでよむもじです。あいうえおかきくけこ"});
        std::size_t rowBytes = 0;
        for (std::size_t from = 0, lf; (lf = raised.out.find('\n', from)) != std::string::npos; from = lf + 1)
            rowBytes += lf - from;
        EXPECT_EQ(marks, rowBytes) << width;
    }
}

TEST_F(Cli, OptionsTakeTheirValueEitherWay)
{
    const Result apart = run({"--view", "unicode", "--width", "8", "点字はゆびでよむもじです。"});
    EXPECT_EQ(run({"--view=unicode", "--width=8", "点字はゆびでよむもじです。"}).out, apart.out);
    EXPECT_EQ(run({"点字はゆびでよむもじです。", "--wid=8", "--view=unicode"}).out, apart.out);
    // A text that begins with a dash is a text; "--" ends the options.
    EXPECT_EQ(run({"--view=unicode", "-5"}).status, 0);
    EXPECT_EQ(run({"--view=unicode", "--", "--width"}).status, 0);
    EXPECT_EQ(run({"--width=0", "あ"}).status, 2);
    EXPECT_EQ(run({"--bogus", "あ"}).status, 2);
}

// On a terminal, one Ctrl+D at the start of a line ends the input, in
// every mode.
TEST_F(Cli, OneEndOfFileKeyEndsTerminalInput)
{
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{"--view", "unicode"}, {"--document", "--jobs", "1"}, {"--document", "--jobs", "2"}}) {
        int terminal = -1;
        const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::vector<std::string> args = {SORELUME_CLI, "--dict-dir", SORELUME_DATA_DIR};
            args.insert(args.end(), mode.begin(), mode.end());
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // The line discipline keeps the line and the end-of-file key apart
        // whenever the program reads them.
        const std::string typed = "てんじ\n\x04";
        ASSERT_EQ(::write(terminal, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
        std::string seen;
        char buffer[4096];
        for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR);)
            if (got > 0)
                seen.append(buffer, static_cast<std::size_t>(got));
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(terminal);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << mode[0];
        EXPECT_TRUE(contains(seen, "\xE2\xA0")) << mode[0] << ": " << seen; // its Braille
    }
}

// A reader that made the pipe non-blocking: the program waits for room
// instead of failing with EAGAIN once the pipe is full.
TEST_F(Cli, ANonBlockingOutputIsWaitedFor)
{
    std::string text;
    for (int i = 0; i < 4000; ++i)
        text += "てんじのぶんしょう\n";
    const fs::path document = file("nonblocking.txt", text);
    const Result expected = run({"--document", document.string()});
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--document", document.string()}, {"--jobs", "2", "--document", document.string()}}) {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ::fcntl(ends[1], F_SETPIPE_SZ, 4096);
        const int room = ::fcntl(ends[1], F_GETPIPE_SZ);
        ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(::open(document.c_str(), O_RDONLY), 0);
            ::dup2(ends[1], 1);
            ::close(ends[0]);
            std::vector<std::string> all = {SORELUME_CLI, "--dict-dir", SORELUME_DATA_DIR};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& a : all)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(ends[1]);
        // Not a byte is read until the pipe is full: the program has then
        // met a full pipe for certain.
        int queued = 0;
        int status = 0;
        pid_t ended = 0;
        while (::ioctl(ends[0], FIONREAD, &queued) == 0 && queued < room && (ended = ::waitpid(child, &status, WNOHANG)) == 0)
            ::usleep(1000);
        std::string out;
        char buffer[4096];
        for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) != 0;)
            if (got > 0)
                out.append(buffer, static_cast<std::size_t>(got));
        ::close(ends[0]);
        if (ended == 0)
            ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args[0] << " " << status;
        EXPECT_GT(out.size(), 8u * 4096) << args[0];
        if (args[0] == "--document") {
            EXPECT_EQ(out, expected.out);
        }
    }
}

// Pages and Braille files: a kana document written as BRF or BES reads
// back as the cells of the same pages in Unicode Braille.
TEST_F(Cli, BrailleFilesReadBackAsTheSamePages)
{
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "てんじの ほんは ぺーじに わけて よみます。 かずは 1 2 3 です。\n" + std::string(i % 7 == 0 ? "\n" : "");
    const fs::path document = file("kana.txt", text);
    for (const char* page : {"32x22", "32x18", "20x5"}) {
        const Result unicode = run({"--document", "--page", page, document.string()});
        ASSERT_EQ(unicode.status, 0) << unicode.err;
        EXPECT_GT(std::count(unicode.out.begin(), unicode.out.end(), '\f'), 0) << page;
        for (const char* format : {"brf", "bes"}) {
            const Result written = run({"--document", "--page", page, "--format", format, document.string()});
            ASSERT_EQ(written.status, 0) << written.err;
            const Result read = run({"--page", page, "--read", format, file("pages", written.out).string()});
            EXPECT_EQ(read.status, 0) << read.err;
            EXPECT_EQ(read.out, unicode.out) << format << " " << page;
        }
    }
    // A form feed in the text is a page break, not a cell.
    const Result broken = run({"--document"}, Out::Captured, "\xE3\x81\x82\f\xE3\x81\x84\n");
    EXPECT_EQ(std::count(broken.out.begin(), broken.out.end(), '\f'), 1);
    EXPECT_EQ(broken.out.find("\xE2\xA0\x99"), std::string::npos); // the page-end cell
}

TEST_F(Cli, BadBrailleFilesAndPageSizesEndWithAMessage)
{
    const std::string header(1029, '\0');
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"--document", "--page", "0x0"}, 2, "a page has 12 to 100 cells"},
        {{"--document", "--page", "1x1"}, 2, "a page has 12 to 100 cells"},
        {{"--document", "--page", "10000x10000"}, 2, "a page has 12 to 100 cells"},
        {{"--document", "--page", "32"}, 2, "COLSxLINES"},
        {{"--page", "32x22", "あ"}, 2, "--page and --format go with --document"},
        {{"--document", "--format", "pdf"}, 2, "unknown format"},
        {{"--document", "--page", "20x10", "--width", "32"}, 2, "wider than the page"},
        {{"--read", "unicode", "x"}, 2, "--read takes brf or bes"},
        {{"--read", "brf"}, 2, "--read takes one FILE"},
        {{"--read", "brf", file("lower.brf", "ABC\r\nabc\r\n").string()}, 1, "lower-case letter (a) at line 2"},
        {{"--read", "brf", file("tilde.brf", "AB~\r\n").string()}, 1, "(0x7E) at line 1, character 3"},
        {{"--read", "bes", file("short.bes", header.substr(0, 100)).string()}, 1, "shorter than its header"},
        {{"--read", "bes", file("cut.bes", header + "\xA1\xA2").string()}, 1, "ends inside line 1"},
        {{"--read", "bes", file("bad.bes", header + "\xA1\x10\xFE").string()}, 1, "(0x10)"},
        {{"--read", "bes", (folder_ / "missing.bes").string()}, 1, "missing.bes"},
        {{"--document", "--format", "brf", file("kanji.txt", "かな\n漢字\n").string()}, 5, "Braille line 2 has cells of 8 dots"},
        {{"--document", "--format", "bes", file("kanji2.txt", "漢字\n").string()}, 5, "a BES file cannot hold"},
    };
    for (const Case& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.message << ": " << r.err;
        EXPECT_TRUE(contains(r.err, c.message)) << r.err;
        if (c.status == 1) {
            EXPECT_TRUE(r.out.empty()) << c.message;
        }
    }
}

} // namespace
