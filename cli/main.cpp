// SPDX-License-Identifier: LGPL-2.1-or-later
// sorelume-cli: converts Japanese text to Braille on the command line, one
// conversion per argument or per input line, exactly as the window does.
#include "cli/Document.h"
#include "cli/DocumentRun.h"
#include "cli/Input.h"
#include "cli/Output.h"
#include "cli/Progress.h"
#include "convert/KanaSystem.h"
#include "convert/Limits.h"
#include "convert/Pipeline.h"
#include "engine/Translator.h"
#include "format/BrailleFile.h"
#include "layout/Layout.h"
#include "platform/DataFolder.h"
#include "text/Codec.h"
#include "SorelumeVersion.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <getopt.h>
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
    "Usage: sorelume-cli [--system kantenji|kana] [--user-dict FILE] [--dict-dir DIR]\n"
    "                    [--view raised|recessed|clipboard|cells|lines|unicode|spelling] [--width N]\n"
    "                    [-o OUTPUT] [TEXT ...]\n"
    "       sorelume-cli [--system kantenji|kana] [--user-dict FILE] [--dict-dir DIR] [--width N]\n"
    "                    [--jobs N] [--page COLSxLINES] [--format unicode|brf|bes] [-o OUTPUT]\n"
    "                    --document [FILE]\n"
    "       sorelume-cli [--system kantenji|kana] [--page COLSxLINES] [-o OUTPUT] --read brf|bes FILE\n";

constexpr const char* kHelp =
    "Converts Japanese text (UTF-8) into Japanese Braille.\n"
    "\n"
    "Each TEXT is one conversion, as if typed into the input box and Enter pressed\n"
    "(at most 120 characters; the state of the translation carries over from one\n"
    "conversion to the next). Without TEXT, each line of standard input is one\n"
    "conversion.\n"
    "\n"
    "Options:\n"
    "  --system SYSTEM the Braille to write:\n"
    "      kantenji    kana Braille with kanji as 8-dot Kantenji, character by\n"
    "                  character (default)\n"
    "      kana        standard 6-dot kana Braille: kanji read, words spaced,\n"
    "                  kana written in Braille kana spelling (needs the MeCab\n"
    "                  dictionary of the package open-jtalk-mecab-naist-jdic)\n"
    "  --user-dict FILE\n"
    "                  with --system kana: the user dictionary, lines of\n"
    "                  'word<TAB>spelling[<TAB>part of speech]' (default:\n"
    "                  ~/.config/sorelume/user-dictionary.txt when it exists)\n"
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
    "      spelling    with --system kana: the Braille kana spelling (katakana,\n"
    "                  a space between words), one line per conversion\n"
    "  --document [FILE]\n"
    "                  convert a whole document (FILE, or standard input): every\n"
    "                  Braille line of every line, as Unicode Braille, with an\n"
    "                  LF at the end of each Braille line; each line of the text\n"
    "                  is one conversion, however long, and begins with two blank\n"
    "                  cells; an empty line of the text is an empty line; a page\n"
    "                  end is a form feed; ASCII is read as text (full width)\n"
    "  --page COLSxLINES\n"
    "                  lay the document out on pages of COLS cells by LINES\n"
    "                  lines, each headed by its page number in Braille at the\n"
    "                  right end of its first line: 32x22 is the one-sided\n"
    "                  Japanese Braille page, 32x18 the two-sided one (default:\n"
    "                  no pages; BES: 32x18)\n"
    "  --format FORMAT the file written by --document:\n"
    "      unicode     Unicode Braille text, UTF-8 (default)\n"
    "      brf         ASCII Braille (BRF): 6-dot cells only, CR LF, form feeds\n"
    "      bes         BES, the Japanese Braille library format: 6-dot cells\n"
    "  --read FORMAT FILE\n"
    "                  read a brf or bes FILE and write it as Unicode Braille\n"
    "                  (BES pages of --page lines, 18 unless it says), drawn\n"
    "                  as the --system draws its cells (kana: 6-dot Braille)\n"
    "  -o, --output OUTPUT\n"
    "                  write to the file OUTPUT instead of standard output: it\n"
    "                  is replaced only once everything is written, and keeps\n"
    "                  what it held when the run fails; never the input file\n"
    "  --width N       cells per Braille line (default 20; 32 with --document)\n"
    "  --jobs N        threads for --document (default: one per processor); the\n"
    "                  output is the same for any N\n"
    "  --help          this text\n"
    "  --version       the version of Sorelume\n"
    "\n"
    "Messages go to standard error as 'CAPTION: TEXT'. A character that code page\n"
    "932 cannot hold is reported by its code point, bytes that are not UTF-8 by\n"
    "their values; either is converted as \"\xE3\x80\x93\".\n"
    "Exit status: 0 done, 1 a data file or the MeCab dictionary is missing or the\n"
    "input cannot be read,\n"
    "2 wrong command line, 3 the output cannot be written (OUTPUT then keeps what\n"
    "it held), 4 out of memory,\n"
    "5 the Braille does not fit the format (8-dot cells in BRF or BES).\n";

enum class View { Raised, Recessed, Clipboard, Cells, Lines, Unicode, Spelling };

constexpr int kInputFailed = 1;
constexpr int kFormatRefused = 5;
constexpr int kOutputFailed = 3;

int outputFailed(int error)
{
    std::fprintf(stderr, "sorelume-cli: cannot write the output: %s\n",
                 error == EBADF ? "standard output is closed" : std::strerror(error));
    return kOutputFailed;
}

int outputFileFailed(const OutputFile& file)
{
    std::fprintf(stderr, "sorelume-cli: cannot write %s: %s\n", file.path().c_str(), std::strerror(file.error()));
    return kOutputFailed;
}

int inputFailed(const std::string& problem)
{
    std::fprintf(stderr, "sorelume-cli: %s\n", problem.c_str());
    return kInputFailed;
}

// Shows a message as "CAPTION: TEXT" on standard error.
void showMessage(const std::string& caption, const std::string& text)
{
    const std::string line = caption + ": " + text + "\n";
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
        {"spelling", View::Spelling},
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
    Converter(TextConverter& converter, Codec& codec, View view, int width, CheckedOutput& output)
        : converter_(converter), codec_(codec), view_(view), width_(width), output_(output),
          layout_(dotLayout(converter.system()))
    {
    }

    void convertLine(std::string_view utf8)
    {
        out_.clear();
        const ConvertedText converted = converter_.convert(utf8, Reading::Typed);
        // The window shows its message boxes once the conversion is done;
        // the notices (characters the code page lacks, the cell limit) go
        // to standard error as the program's own messages.
        for (const Report& report : converted.reports) {
            const std::string line = (report.kind == Report::Kind::NoBraille ? "" : "sorelume-cli: ") +
                                     reportText(report) + "\n";
            std::fputs(line.c_str(), stderr);
        }
        if (view_ == View::Cells)
            appendCells(converted.cells, out_);
        showConversion(converted.cells, conversion_, width_);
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
                    appendUnicodeLine(conversion_.lines.line(line), out_, layout_);
            break;
        case View::Spelling:
            // The kana system reads the text as its Braille kana spelling.
            out_.assign(converted.systemText);
            out_ += '\n';
            break;
        }
        output_.write(out_);
    }

private:
    TextConverter& converter_;
    Codec& codec_;
    View view_;
    int width_;
    CheckedOutput& output_;
    DotLayout layout_;
    Conversion conversion_;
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

// Standard output through a formatter: the document run writes Unicode
// Braille text to a stream of its own, whose bytes are laid out in the
// chosen format and page size on their way to the real output.
class FormattedOutput {
public:
    FormattedOutput(BrailleFormat format, PageSize page, DotLayout layout, CheckedOutput& real)
        : formatter_(format, page, layout), real_(real)
    {
        // Unicode Braille is laid out on pages as the document run writes
        // it; for BRF and BES the run writes cell bytes (cellBytes()), with
        // nothing to decode.
        if (format == BrailleFormat::Unicode)
            formatter_.takeTextUnchecked();
        else
            formatter_.takeCellBytes();
        static const cookie_io_functions_t kFunctions{nullptr, &FormattedOutput::write, nullptr, nullptr};
        file_ = fopencookie(this, "w", kFunctions);
        if (file_)
            std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
        output_ = std::make_unique<CheckedOutput>(file_);
    }
    ~FormattedOutput()
    {
        if (file_)
            std::fclose(file_);
    }
    FormattedOutput(const FormattedOutput&) = delete;
    FormattedOutput& operator=(const FormattedOutput&) = delete;

    std::FILE* file() const { return file_; }
    CheckedOutput& output() { return *output_; }
    // Whether the document run writes cell bytes for it.
    bool cellBytes() const { return formatter_.writer().format() != BrailleFormat::Unicode; }
    // Writes what is left; false when a line could not be written in the
    // format (refused()) or the output failed.
    bool finish()
    {
        if (!output_->finish())
            return false;
        bytes_.clear();
        if (!formatter_.finish(bytes_))
            return false;
        return real_.write(bytes_);
    }
    bool refused() const { return formatter_.status() != BrailleWriter::Status::Written; }
    std::string problem() const { return formatter_.problem(); }

private:
    static ssize_t write(void* cookie, const char* bytes, std::size_t size)
    {
        auto* self = static_cast<FormattedOutput*>(cookie);
        self->bytes_.clear();
        const bool fits = self->formatter_.feed(std::string_view(bytes, size), self->bytes_);
        if (!self->bytes_.empty())
            self->real_.write(self->bytes_);
        if (!fits) {
            errno = EILSEQ;
            return -1;
        }
        if (self->real_.failed()) {
            errno = self->real_.error();
            return -1;
        }
        return static_cast<ssize_t>(size);
    }

    DocumentFormatter formatter_;
    CheckedOutput& real_;
    std::FILE* file_ = nullptr;
    std::unique_ptr<CheckedOutput> output_;
    std::string bytes_;
};

// Whether the input is the very file the output goes to (sorelume-cli
// --document f.txt >> f.txt would read its own Braille forever).
bool inputIsOutput(std::FILE* in, const OutputFile* outputFile)
{
    if (outputFile)
        return outputFile->isTheFileOf(fileno(in));
    struct stat input {};
    struct stat output {};
    return fstat(fileno(in), &input) == 0 && fstat(STDOUT_FILENO, &output) == 0 && S_ISREG(input.st_mode) &&
           S_ISREG(output.st_mode) && input.st_dev == output.st_dev && input.st_ino == output.st_ino;
}

// --read: a BRF or BES file to Unicode Braille, drawn in layout.
int readBrailleFile(BrailleFormat format, PageSize page, DotLayout layout, const std::vector<std::string>& files,
                    bool otherOptions, std::FILE* out, OutputFile* outputFile)
{
    if (otherOptions)
        return usageError("--read takes no other option than --system, --page and --output");
    if (files.size() != 1)
        return usageError("--read takes one FILE");
    InputFile input(files[0]);
    if (!input.file())
        return inputFailed(input.problem());
    if (inputIsOutput(input.file(), outputFile))
        return inputFailed("cannot read " + input.name() + ": it is the output file");
    std::string bytes;
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, input.file())) > 0)
        bytes.append(buffer, got);
    if (!input.readToTheEnd())
        return inputFailed(input.problem());
    std::string unicode;
    std::string problem;
    const bool read = format == BrailleFormat::Brf ? readBrf(bytes, unicode, problem, layout)
                                                   : readBes(bytes, page, unicode, problem, layout);
    if (!read)
        return inputFailed(files[0] + ": " + problem);
    CheckedOutput output(out);
    output.write(unicode);
    return output.finish() ? 0 : outputFailed(output.error());
}


// The text lines of standard input, one conversion each: only the bytes a
// conversion can use are kept (the input box's 120 characters), the rest
// of a long line is read past, so memory never grows with a line.
class TextLines {
public:
    explicit TextLines(std::FILE* in) : in_(in) {}

    // The next line without its line feed; false at the end of the input.
    bool next(std::string& line)
    {
        line.clear();
        int c = 0;
        bool any = false;
        while ((c = getc_unlocked(in_)) != EOF) {
            any = true;
            if (c == '\n')
                break;
            if (line.size() < limits::kInputBoxBytes)
                line += static_cast<char>(c);
        }
        return any;
    }

private:
    std::FILE* in_;
};

// The end of a run: the output and every message written, or the status
// that says what was lost. A message that cannot be written leaves the
// status of an output that cannot be written.
int finishRun(CheckedOutput& output, InputFile& input)
{
    if (!output.finish())
        return outputFailed(output.error());
    if (!input.readToTheEnd())
        return inputFailed(input.problem());
    return 0;
}

int runCli(int argc, char** argv, std::unique_ptr<OutputFile>& outputFile)
{
    const bool stdoutOpen = standardOutputOpen();
    std::string dictDir;
    bool haveDictDir = false;
    View view = View::Raised;
    bool document = false;
    bool haveView = false;
    int width = 0;
    int jobs = 0;
    BrailleSystem brailleSystem = BrailleSystem::Kantenji;
    std::string userDictionary;
    PageSize page;
    BrailleFormat format = BrailleFormat::Unicode;
    bool haveFormat = false;
    bool read = false;
    BrailleFormat readFormat = BrailleFormat::Brf;
    std::string outputPath;
    bool haveOutput = false;

    enum OptionId {
        kDictDirOption = 256,
        kViewOption,
        kWidthOption,
        kJobsOption,
        kDocumentOption,
        kHelpOption,
        kVersionOption,
        kSystemOption,
        kUserDictOption,
        kPageOption,
        kFormatOption,
        kReadOption
    };
    static const option kOptions[] = {
        {"system", required_argument, nullptr, kSystemOption},
        {"user-dict", required_argument, nullptr, kUserDictOption},
        {"dict-dir", required_argument, nullptr, kDictDirOption},
        {"view", required_argument, nullptr, kViewOption},
        {"width", required_argument, nullptr, kWidthOption},
        {"jobs", required_argument, nullptr, kJobsOption},
        {"document", no_argument, nullptr, kDocumentOption},
        {"page", required_argument, nullptr, kPageOption},
        {"format", required_argument, nullptr, kFormatOption},
        {"read", required_argument, nullptr, kReadOption},
        {"output", required_argument, nullptr, 'o'},
        {"help", no_argument, nullptr, kHelpOption},
        {"version", no_argument, nullptr, kVersionOption},
        {nullptr, 0, nullptr, 0},
    };
    // Options are the long ones and -o; "--" ends them. TEXT stays where it
    // is among them ("-" in the option string), and a text that begins with
    // a single dash (such as "-5度") is a text: -o is the only short option.
    std::vector<std::string> texts;
    opterr = 0; // the messages below, with the usage
    optind = 1;
    for (;;) {
        int index = -1;
        const int element = optind;
        const int option = getopt_long(argc, argv, "-:o:", kOptions, &index);
        if (option == -1)
            break;
        const std::string value = optarg ? optarg : "";
        if (option == '?' && optopt != 0) {
            // Read as short options, character by character: the rest of
            // the word is passed over, and the word taken as a text.
            texts.emplace_back(argv[element]);
            while (optind == element && getopt_long(argc, argv, "-:o:", kOptions, &index) != -1) {
            }
            continue;
        }
        switch (option) {
        case 1: texts.push_back(value); break;
        case kDictDirOption:
            dictDir = value;
            haveDictDir = true;
            break;
        case kViewOption:
            if (!parseView(value, view))
                return usageError(("unknown view: " + value).c_str());
            haveView = true;
            break;
        case kWidthOption:
            if (!parseCount(value, limits::kMaxWidth, width))
                return usageError(("--width needs a whole number from 1 to " + std::to_string(limits::kMaxWidth) +
                                   ": " + value)
                                      .c_str());
            break;
        case kJobsOption:
            if (!parseCount(value, limits::kMaxJobs, jobs))
                return usageError(("--jobs needs a whole number from 1 to " + std::to_string(limits::kMaxJobs) +
                                   ": " + value)
                                      .c_str());
            break;
        case kDocumentOption: document = true; break;
        case kSystemOption:
            if (!parseSystemName(value, brailleSystem))
                return usageError(("--system is kantenji or kana: " + value).c_str());
            break;
        case kUserDictOption:
            if (value.empty())
                return usageError("--user-dict needs a file name");
            userDictionary = value;
            break;
        case kPageOption: {
            std::string problem;
            if (!parsePageSize(value, page, problem))
                return usageError(problem.c_str());
            break;
        }
        case kFormatOption:
            if (!parseBrailleFormat(value, format))
                return usageError(("unknown format (unicode, brf or bes): " + value).c_str());
            haveFormat = true;
            break;
        case kReadOption:
            if (!parseBrailleFormat(value, readFormat) || readFormat == BrailleFormat::Unicode)
                return usageError(("--read takes brf or bes: " + value).c_str());
            read = true;
            break;
        case 'o':
            if (value.empty())
                return usageError("--output needs a file name");
            outputPath = value;
            haveOutput = true;
            break;
        case kHelpOption: {
            if (!stdoutOpen)
                return outputFailed(EBADF);
            CheckedOutput help(stdout);
            help.write(kUsage);
            help.write(kHelp);
            return help.finish() ? 0 : outputFailed(help.error());
        }
        case kVersionOption: {
            if (!stdoutOpen)
                return outputFailed(EBADF);
            CheckedOutput version(stdout);
            version.write("sorelume-cli " SORELUME_VERSION "\n");
            return version.finish() ? 0 : outputFailed(version.error());
        }
        case ':': return usageError((std::string(argv[optind - 1]) + " needs a value").c_str());
        default: return usageError(("unknown option: " + std::string(argv[optind - 1])).c_str());
        }
    }
    texts.insert(texts.end(), argv + optind, argv + argc);
    if (haveDictDir && !dictDir.empty() && dictDir.back() != '/')
        dictDir += '/';
    // The output: standard output, or the file of --output, made beside it
    // and put in its place once the run succeeded.
    if (!haveOutput && !stdoutOpen)
        return outputFailed(EBADF);
    if (haveOutput && !stdoutOpen) {
        // Nothing this program opens may take the place of standard output.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0 && null != STDOUT_FILENO) {
            ::dup2(null, STDOUT_FILENO);
            ::close(null);
        }
    }
    if (haveOutput)
        outputFile = std::make_unique<OutputFile>(outputPath);
    const auto openOutput = [&]() -> std::FILE* {
        if (!outputFile)
            return stdout;
        return outputFile->open() ? outputFile->file() : nullptr;
    };
    if (read) {
        std::FILE* const out = openOutput();
        if (!out)
            return outputFileFailed(*outputFile);
        return readBrailleFile(readFormat, page, dotLayout(brailleSystem), texts,
                               document || haveFormat || haveView || width != 0, out, outputFile.get());
    }
    if (!document && (page.paged() || haveFormat))
        return usageError("--page and --format go with --document");
    if (page.paged() && width > page.columns)
        return usageError("--width is wider than the page");
    if (page.paged() && width == 0)
        width = page.columns;
    if (format == BrailleFormat::Bes && !page.paged()) {
        if (width > kTwoSidedPage.columns)
            return usageError("--width is wider than the page");
        page = kTwoSidedPage;
    }
    if (document && haveView && view != View::Unicode)
        return usageError("--document writes Unicode Braille; --view does not apply");
    if (document && texts.size() > 1)
        return usageError("--document takes one FILE");
    if (brailleSystem != BrailleSystem::Kana && view == View::Spelling)
        return usageError("--view spelling needs --system kana");
    if (brailleSystem != BrailleSystem::Kana && !userDictionary.empty())
        return usageError("--user-dict needs --system kana");

    if (width == 0)
        width = document ? limits::kDocumentWidth : kWindowCellsPerLine;

    Codec codec;
    const std::unique_ptr<Tables> tables = Tables::load(haveDictDir ? dictDir : executableFolder());
    if (!tables->loaded()) {
        showMessage(tables->caption(), tables->message());
        return 1;
    }
    OpenedSystem system;
    if (brailleSystem == BrailleSystem::Kana) {
        // A malformed line of the user dictionary is reported; the rest
        // of it is used.
        std::vector<std::string> problems;
        DataFolder files("");
        KanaOptions options{{}, userDictionary, &files, haveDictDir ? dictDir : executableFolder()};
        system = openKanaSystem(options, &problems);
        for (const std::string& problem : problems)
            std::fprintf(stderr, "sorelume-cli: %s\n", problem.c_str());
    } else {
        system = openSystem(brailleSystem, *tables);
    }
    if (!system.data)
        return inputFailed(system.problem);
    const std::unique_ptr<TextConverter> converter = system.data->newConverter();

    if (document) {
        InputFile input(texts.empty() ? "" : texts[0]);
        if (!input.file())
            return inputFailed(input.problem());
        if (inputIsOutput(input.file(), outputFile.get()))
            return inputFailed("cannot read " + input.name() + ": it is the output file");
        std::FILE* const out = openOutput();
        if (!out)
            return outputFileFailed(*outputFile);
        CheckedOutput output(out);
        if (jobs == 0)
            jobs = std::min(availableProcessors(), limits::kDefaultMaxJobs);
        // Pages and other formats: the Unicode Braille of the document is
        // laid out on its way to standard output.
        std::unique_ptr<FormattedOutput> formatted;
        if (page.paged() || format != BrailleFormat::Unicode) {
            formatted = std::make_unique<FormattedOutput>(format, page, dotLayout(brailleSystem), output);
            if (!formatted->file())
                throw std::bad_alloc();
        }
        CheckedOutput& documentOutput = formatted ? formatted->output() : output;
        if (jobs > 1) {
            ParallelDocumentRun run(*system.data, width, jobs);
            if (formatted && formatted->cellBytes())
                run.writeCellBytes();
            run.run(input.file(), fileSize(input.file()), documentOutput, stderr);
        } else {
            DocumentRun run(*converter, width);
            if (formatted && formatted->cellBytes())
                run.writeCellBytes();
            run.run(input.file(), fileSize(input.file()), documentOutput, stderr);
        }
        if (formatted && !formatted->finish()) {
            if (formatted->refused()) {
                std::fprintf(stderr, "sorelume-cli: %s\n", formatted->problem().c_str());
                return kFormatRefused;
            }
            return outputFailed(output.error() ? output.error() : formatted->output().error());
        }
        return finishRun(output, input);
    }

    InputFile input("");
    if (texts.empty()) {
        if (!input.file())
            return inputFailed(input.problem());
        if (inputIsOutput(input.file(), outputFile.get()))
            return inputFailed("cannot read " + input.name() + ": it is the output file");
    }
    std::FILE* const out = openOutput();
    if (!out)
        return outputFileFailed(*outputFile);
    CheckedOutput output(out);
    Converter textConverter(*converter, codec, view, width, output);
    if (!texts.empty()) {
        for (const std::string& text : texts)
            if (!output.failed())
                textConverter.convertLine(text);
        return output.finish() ? 0 : outputFailed(output.error());
    }
    // One conversion per line (its line feed left out), read with stdio
    // rather than iostreams, whose start-up alone would add a few hundred
    // kilobytes to every run of this program.
    TextLines lines(input.file());
    std::string line;
    bool first = true;
    while (!output.failed() && lines.next(line)) {
        textConverter.convertLine(first ? withoutByteOrderMark(line) : std::string_view(line));
        first = false;
    }
    return finishRun(output, input);
}

} // namespace

int main(int argc, char** argv)
{
    int status = 0;
    // The file of --output takes its name only after a run that succeeded;
    // otherwise it is removed with its new contents.
    std::unique_ptr<OutputFile> outputFile;
    try {
        status = runCli(argc, argv, outputFile);
        if (status == 0 && outputFile && !outputFile->commit())
            status = outputFileFailed(*outputFile);
    } catch (const std::bad_alloc&) {
        // A line too long for the memory at hand: say so, never a crash.
        std::fputs("sorelume-cli: out of memory\n", stderr);
        status = 4;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sorelume-cli: %s\n", error.what());
        status = 1;
    } catch (...) {
        std::fputs("sorelume-cli: an unexpected error ended the run\n", stderr);
        status = 1;
    }
    // Messages that could not be written (a full disk behind standard
    // error) are lost reports: the run did not succeed.
    if ((std::fflush(stderr) != 0 || std::ferror(stderr)) && status == 0)
        status = 3;
    return status;
}
