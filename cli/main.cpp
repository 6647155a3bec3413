// sorelume-cli: converts Japanese text to Braille on the command line, one
// conversion per argument or per input line, exactly as the window does.
#include "cli/Output.h"
#include "engine/Engine.h"
#include "engine/Messages.h"
#include "layout/Layout.h"
#include "text/Codec.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace sorelume;

constexpr const char* kUsage =
    "Usage: sorelume-cli [--dict-dir DIR] [--view raised|recessed|clipboard|cells|lines|unicode] [TEXT ...]\n";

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
    "  --help          this text\n"
    "\n"
    "Messages go to standard error as 'CAPTION: TEXT'. A character that code page\n"
    "932 cannot hold is reported by its code point and converted as \"\xE3\x80\x93\".\n"
    "Exit status: 0 done, 1 a data file is missing, 2 wrong command line.\n";

enum class View { Raised, Recessed, Clipboard, Cells, Lines, Unicode };

// Messages of the engine, as "CAPTION: TEXT" lines on standard error.
class StderrMessages final : public MessageBox {
public:
    explicit StderrMessages(Codec& codec) : codec_(codec) {}
    void show(const char* text, const char* caption) override
    {
        std::string line = codec_.toUtf8(caption) + ": " + codec_.toUtf8(text) + "\n";
        std::fputs(line.c_str(), stderr);
    }

private:
    Codec& codec_;
};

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

struct CellsCapture {
    std::string* out;
};

void captureCells(const Engine& engine, void* context)
{
    appendCells(engine.cells, *static_cast<CellsCapture*>(context)->out);
}

class Converter {
public:
    Converter(Engine& engine, Codec& codec, View view) : engine_(engine), codec_(codec), view_(view) {}

    void convertLine(std::string_view utf8)
    {
        std::vector<char32_t> unconvertible;
        codec_.toSjis(firstCharacters(utf8, InputBuffer::kMaxChars), sjis_, &unconvertible);
        for (char32_t c : unconvertible)
            std::fprintf(stderr, "sorelume-cli: %s has no code page 932 form; \xE3\x80\x93 stands in its place\n",
                         codePointName(c).c_str());
        out_.clear();
        CellsCapture capture{&out_};
        convert(engine_, sjis_.data(), sjis_.size(), *views_, view_ == View::Cells ? captureCells : nullptr,
                &capture);
        if (views_->drawn) {
            raised_ = toLf(codec_.toUtf8(std::string_view(views_->raised, static_cast<std::size_t>(views_->raisedLength))));
            recessed_ = toLf(codec_.toUtf8(std::string_view(views_->recessed, static_cast<std::size_t>(views_->recessedLength))));
            clipboard_ = toLf(codec_.toUtf8(std::string_view(views_->clipboard, static_cast<std::size_t>(views_->clipboardLength))));
        }
        switch (view_) {
        case View::Raised: out_ = raised_; break;
        case View::Recessed: out_ = recessed_; break;
        case View::Clipboard: out_ = clipboard_; break;
        case View::Cells: out_ += '\n'; break;
        case View::Lines:
            if (views_->drawn)
                appendStoredLines(engine_, out_);
            out_ += '\n';
            break;
        case View::Unicode:
            if (views_->drawn)
                for (int line = 0; line < engine_.lines.count; ++line)
                    appendUnicodeLine(engine_, line, out_);
            break;
        }
        std::fwrite(out_.data(), 1, out_.size(), stdout);
    }

private:
    Engine& engine_;
    Codec& codec_;
    View view_;
    std::unique_ptr<Views> views_ = std::make_unique<Views>();
    std::string sjis_;
    std::string out_;
    std::string raised_;
    std::string recessed_;
    std::string clipboard_;
};

int usageError(const char* why)
{
    std::fprintf(stderr, "sorelume-cli: %s\n%s", why, kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string dictDir;
    bool haveDictDir = false;
    View view = View::Raised;
    std::vector<std::string> texts;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsDone && arg == "--") {
            optionsDone = true;
        } else if (!optionsDone && arg == "--help") {
            std::fputs(kUsage, stdout);
            std::fputs(kHelp, stdout);
            return 0;
        } else if (!optionsDone && (arg == "--dict-dir" || arg == "--view")) {
            if (i + 1 >= argc)
                return usageError((arg + " needs a value").c_str());
            const std::string value = argv[++i];
            if (arg == "--dict-dir") {
                dictDir = value;
                haveDictDir = true;
            } else if (!parseView(value, view)) {
                return usageError(("unknown view: " + value).c_str());
            }
        } else if (!optionsDone && arg.size() > 1 && arg.rfind("--", 0) == 0) {
            return usageError(("unknown option: " + arg).c_str());
        } else {
            texts.push_back(arg);
        }
    }
    if (haveDictDir && !dictDir.empty() && dictDir.back() != '/')
        dictDir += '/';

    Codec codec;
    StderrMessages messages(codec);
    auto engine = std::make_unique<Engine>(messages);
    if (loadDictionaries(engine->dictionary, haveDictDir ? dictDir : executableFolder(), messages) !=
        LoadResult::Loaded)
        return 1;

    Converter converter(*engine, codec, view);
    if (!texts.empty()) {
        for (const std::string& text : texts)
            converter.convertLine(text);
    } else {
        std::string line;
        while (std::getline(std::cin, line))
            converter.convertLine(line);
    }
    return 0;
}
