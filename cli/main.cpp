// SPDX-License-Identifier: LGPL-2.1-or-later
// sorelume-cli: converts Japanese text to Braille on the command line, one
// conversion per argument or per input line, exactly as the window does.
#include "cli/Document.h"
#include "cli/DocumentRun.h"
#include "cli/Input.h"
#include "cli/Output.h"
#include "cli/Progress.h"
#include "engine/Translator.h"
#include "layout/Layout.h"
#include "text/Codec.h"
#include "SorelumeVersion.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace sorelume;

constexpr const char* kUsage =
    "Usage: sorelume-cli [--dict-dir DIR] [--view raised|recessed|clipboard|cells|lines|unicode] [--width N]\n"
    "                    [TEXT ...]\n"
    "       sorelume-cli [--dict-dir DIR] [--width N] [--jobs N] --document [FILE]\n";

constexpr const char* kHelp =
    "Converts Japanese text (UTF-8) into Japanese Braille.\n"
    "\n"
    "Each TEXT is one conversion, as if typed into the input box and Enter pressed\n"
    "(at most 120 characters; the state of the translation carries over from one\n"
    "conversion to the next). Without TEXT, each line of standard input is one\n"
    "conversion.\n"
    "\n"
    "Options:\n"
    "  --dict-dir DIR  read KIGOU1.DIC, KIGOU2.DIC and kanjcodg.tbl from DIR\n"
    "                  (default: the folder of this program)\n"
    "  --view VIEW     what to print after each conversion:\n"
    "      raised      the raised-side dot view (default)\n"
    "      recessed    the recessed-side (mirrored) dot view\n"
    "      clipboard   the text the window puts on the clipboard\n"
    "      cells       the cells of the translation: 'DD C XXXX' per cell (dot\n"
    "                  byte, class letter, code bytes in hex), then an empty line\n"
    "      lines       every Braille line: 'line N', then its cells as above,\n"
    "                  then an empty line\n"
    "      unicode     each shown Braille line as Unicode Braille characters\n"
    "  --document [FILE]\n"
    "                  convert a whole document (FILE, or standard input): every\n"
    "                  Braille line of every line, as Unicode Braille, with an\n"
    "                  empty line between the Braille of two lines of the text;\n"
    "                  each line is one conversion, however long; ASCII is read\n"
    "                  as text (full width)\n"
    "  --width N       cells per Braille line (default 20; 32 with --document)\n"
    "  --jobs N        threads for --document (default: one per processor); the\n"
    "                  output is the same for any N\n"
    "  --help          this text\n"
    "  --version       the version of Sorelume\n"
    "\n"
    "Messages go to standard error as 'CAPTION: TEXT'. A character that code page\n"
    "932 cannot hold is reported by its code point, bytes that are not UTF-8 by\n"
    "their values; either is converted as \"\xE3\x80\x93\".\n"
    "Exit status: 0 done, 1 a data file is missing or the input cannot be read,\n"
    "2 wrong command line, 3 the output cannot be written, 4 out of memory.\n";

enum class View { Raised, Recessed, Clipboard, Cells, Lines, Unicode };

constexpr int kInputFailed = 1;
constexpr int kOutputFailed = 3;

int outputFailed(int error)
{
    std::fprintf(stderr, "sorelume-cli: cannot write the output: %s\n",
                 error == EBADF ? "standard output is closed" : std::strerror(error));
    return kOutputFailed;
}

int inputFailed(const std::string& problem)
{
    std::fprintf(stderr, "sorelume-cli: %s\n", problem.c_str());
    return kInputFailed;
}

// Shows a message as "CAPTION: TEXT" on standard error (both Shift-JIS).
void showMessage(Codec& codec, const char* prefix, const char* caption, const char* text)
{
    const std::string line = prefix + codec.toUtf8(caption) + ": " + codec.toUtf8(text) + "\n";
    std::fputs(line.c_str(), stderr);
}

std::string executableFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "";
    std::string folder(path, static_cast<std::size_t>(length));
    return folder.substr(0, folder.rfind('/') + 1);
}

bool parseView(const std::string& name, View& view)
{
    static const std::pair<const char*, View> kViews[] = {
        {"raised", View::Raised}, {"recessed", View::Recessed}, {"clipboard", View::Clipboard},
        {"cells", View::Cells},   {"lines", View::Lines},       {"unicode", View::Unicode},
    };
    for (const auto& [text, value] : kViews) {
        if (name == text) {
            view = value;
            return true;
        }
    }
    return false;
}

class Converter {
public:
    Converter(Translator& translator, Codec& codec, View view, int width, CheckedOutput& output)
        : translator_(translator), codec_(codec), view_(view), width_(width), output_(output)
    {
    }

    void convertLine(std::string_view utf8)
    {
        std::vector<char32_t> unconvertible;
        codec_.toSjis(firstCharacters(utf8, Translator::kInputBoxCharacters), sjis_, &unconvertible);
        for (char32_t c : unconvertible)
            std::fprintf(stderr, "sorelume-cli: %s; \xE3\x80\x93 stands in its place\n",
                         describeUnconvertible(c).c_str());
        out_.clear();
        const Translation translation = convert(translator_, sjis_, conversion_, width_);
        // The window shows its message boxes once the conversion is done.
        for (const Diagnostic& error : translation.diagnostics)
            showMessage(codec_, "", error.caption, error.text);
        if (view_ == View::Cells)
            appendCells(translation.cells, out_);
        if (conversion_.drawn) {
            raised_ = toLf(codec_.toUtf8(conversion_.views.raised));
            recessed_ = toLf(codec_.toUtf8(conversion_.views.recessed));
            clipboard_ = toLf(codec_.toUtf8(conversion_.views.clipboard));
        } else {
            // Nothing was converted (an empty text): nothing to show, not
            // the views of the conversion before.
            raised_.clear();
            recessed_.clear();
            clipboard_.clear();
        }
        switch (view_) {
        case View::Raised: out_ = raised_; break;
        case View::Recessed: out_ = recessed_; break;
        case View::Clipboard: out_ = clipboard_; break;
        case View::Cells: out_ += '\n'; break;
        case View::Lines:
            if (conversion_.drawn)
                appendStoredLines(conversion_.lines, out_);
            out_ += '\n';
            break;
        case View::Unicode:
            if (conversion_.drawn)
                for (int line = 0; line < conversion_.shown; ++line)
                    appendUnicodeLine(conversion_.lines.line(line), out_);
            break;
        }
        output_.write(out_);
    }

private:
    Translator& translator_;
    Codec& codec_;
    View view_;
    int width_;
    CheckedOutput& output_;
    Conversion conversion_;
    std::string sjis_;
    std::string out_;
    std::string raised_;
    std::string recessed_;
    std::string clipboard_;
};

// The size of a regular file, or 0.
long long fileSize(std::FILE* file)
{
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return static_cast<long long>(info.st_size);
}

// A Braille page line: what a transcriber's paper and embosser take.
constexpr int kDocumentWidth = 32;
// Wider than any Braille display or page; keeps a line's rows in memory.
constexpr int kMaxWidth = 10000;

// More threads than this gain nothing: writing the output in order is then
// the bottleneck.
constexpr int kMaxJobs = 64;

// A whole number from 1 to max.
bool parseCount(const std::string& text, int max, int& count)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    count = std::stoi(text);
    return count >= 1 && count <= max;
}

int usageError(const char* why)
{
    std::fprintf(stderr, "sorelume-cli: %s\n%s", why, kUsage);
    return 2;
}

int runCli(int argc, char** argv)
{
    if (!standardOutputOpen())
        return outputFailed(EBADF);
    std::string dictDir;
    bool haveDictDir = false;
    View view = View::Raised;
    std::vector<std::string> texts;
    bool document = false;
    bool haveView = false;
    int width = 0;
    int jobs = 0;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsDone && arg == "--") {
            optionsDone = true;
        } else if (!optionsDone && arg == "--help") {
            CheckedOutput help(stdout);
            help.write(kUsage);
            help.write(kHelp);
            return help.finish() ? 0 : outputFailed(help.error());
        } else if (!optionsDone && arg == "--version") {
            CheckedOutput version(stdout);
            version.write("sorelume-cli " SORELUME_VERSION "\n");
            return version.finish() ? 0 : outputFailed(version.error());
        } else if (!optionsDone && arg == "--document") {
            document = true;
        } else if (!optionsDone && (arg == "--dict-dir" || arg == "--view" || arg == "--width" ||
                                   arg == "--jobs")) {
            if (i + 1 >= argc)
                return usageError((arg + " needs a value").c_str());
            const std::string value = argv[++i];
            if (arg == "--jobs") {
                if (!parseCount(value, kMaxJobs, jobs))
                    return usageError(("--jobs needs a whole number from 1 to " + std::to_string(kMaxJobs) +
                                       ": " + value)
                                          .c_str());
            } else if (arg == "--width") {
                if (!parseCount(value, kMaxWidth, width))
                    return usageError(("--width needs a whole number from 1 to " + std::to_string(kMaxWidth) +
                                       ": " + value)
                                          .c_str());
            } else if (arg == "--dict-dir") {
                dictDir = value;
                haveDictDir = true;
            } else if (!parseView(value, view)) {
                return usageError(("unknown view: " + value).c_str());
            } else {
                haveView = true;
            }
        } else if (!optionsDone && arg.size() > 1 && arg.rfind("--", 0) == 0) {
            return usageError(("unknown option: " + arg).c_str());
        } else {
            texts.push_back(arg);
        }
    }
    if (haveDictDir && !dictDir.empty() && dictDir.back() != '/')
        dictDir += '/';
    if (document && haveView && view != View::Unicode)
        return usageError("--document writes Unicode Braille; --view does not apply");
    if (document && texts.size() > 1)
        return usageError("--document takes one FILE");

    if (width == 0)
        width = document ? kDocumentWidth : kWindowCellsPerLine;

    Codec codec;
    const std::unique_ptr<Tables> tables = Tables::load(haveDictDir ? dictDir : executableFolder());
    if (!tables->loaded()) {
        showMessage(codec, "", tables->caption().c_str(), tables->message().c_str());
        return 1;
    }
    Translator translator(*tables);

    CheckedOutput output(stdout);
    if (document) {
        InputFile input(texts.empty() ? "" : texts[0]);
        if (!input.file())
            return inputFailed(input.problem());
        if (jobs == 0)
            jobs = std::min(availableProcessors(), kMaxJobs);
        if (jobs > 1) {
            ParallelDocumentRun run(*tables, codec, width, jobs);
            run.run(input.file(), fileSize(input.file()), output, stderr);
        } else {
            DocumentRun run(translator, codec, width);
            run.run(input.file(), fileSize(input.file()), output, stderr);
        }
        if (!output.finish())
            return outputFailed(output.error());
        return input.readToTheEnd() ? 0 : inputFailed(input.problem());
    }

    Converter converter(translator, codec, view, width, output);
    if (!texts.empty()) {
        for (const std::string& text : texts)
            if (!output.failed())
                converter.convertLine(text);
        return output.finish() ? 0 : outputFailed(output.error());
    }
    InputFile input("");
    if (!input.file())
        return inputFailed(input.problem());
    // One conversion per line (its line feed left out), read with stdio
    // rather than iostreams, whose start-up alone would add a few hundred
    // kilobytes to every run of this program.
    struct LineBuffer {
        ~LineBuffer() { std::free(bytes); }
        char* bytes = nullptr;
        std::size_t room = 0;
    } buffer;
    bool first = true;
    while (!output.failed()) {
        errno = 0;
        const ssize_t got = ::getline(&buffer.bytes, &buffer.room, input.file());
        if (got < 0) {
            if (errno == ENOMEM)
                throw std::bad_alloc();
            break;
        }
        std::string_view line(buffer.bytes, static_cast<std::size_t>(got));
        if (!line.empty() && line.back() == '\n')
            line.remove_suffix(1);
        converter.convertLine(first ? withoutByteOrderMark(line) : line);
        first = false;
    }
    if (!output.finish())
        return outputFailed(output.error());
    return input.readToTheEnd() ? 0 : inputFailed(input.problem());
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return runCli(argc, argv);
    } catch (const std::bad_alloc&) {
        // A line too long for the memory at hand: say so, never a crash.
        std::fputs("sorelume-cli: out of memory\n", stderr);
        return 4;
    }
}
