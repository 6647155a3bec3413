#include "app/Settings.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace sorelume {

namespace {

constexpr std::size_t kBytesRead = kPortReadLimit + kSpeedReadLimit + kModelReadLimit;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Takes one line off the front of bytes: at most limit bytes, stopping after
// a line feed, which is dropped. Empty when bytes is used up.
std::string_view takeLine(std::string_view& bytes, std::size_t limit, bool& reached)
{
    reached = !bytes.empty();
    std::size_t length = 0;
    while (length < limit && length < bytes.size()) {
        if (bytes[length++] == '\n')
            break;
    }
    std::string_view line = bytes.substr(0, length);
    bytes.remove_prefix(length);
    // The value is a zero-terminated text; only a final line feed goes.
    line = line.substr(0, line.find('\0'));
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    return line;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string settingsPath(const std::string& folder) { return folder + kSettingsFileName; }

// Tries it rather than asking access(), which says yes to root even where
// nothing can be created (a read-only mount, /sys, an immutable file).
bool canWriteSettingsIn(const std::string& folder)
{
    const std::string path = settingsPath(folder);
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno != ENOENT)
        return false;
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(path.c_str());
    return true;
}

bool makeFolder(const std::string& folder, mode_t mode)
{
    return ::mkdir(folder.c_str(), mode) == 0 || errno == EEXIST;
}

} // namespace

int parseModelIndex(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

Settings parseSettings(std::string_view bytes)
{
    Settings settings;
    bool reached = false;
    std::string_view line = takeLine(bytes, kPortReadLimit, reached);
    if (reached)
        settings.port = line;
    line = takeLine(bytes, kSpeedReadLimit, reached);
    if (reached)
        settings.speed = line;
    line = takeLine(bytes, kModelReadLimit, reached);
    if (reached)
        settings.model = parseModelIndex(line);
    return settings;
}

std::string formatSettings(const Settings& settings)
{
    return settings.port + '\n' + settings.speed + '\n' + std::to_string(settings.model) + '\n';
}

std::string settingsFolder(const std::string& executableFolder, const char* configHome,
                           const char* home)
{
    if (canWriteSettingsIn(executableFolder))
        return executableFolder;
    std::string config;
    // Relative values of XDG_CONFIG_HOME are to be ignored.
    if (configHome && configHome[0] == '/')
        config = configHome;
    else if (home && home[0] == '/')
        config = std::string(home) + "/.config";
    else
        return executableFolder;
    if (!makeFolder(config, 0700))
        return executableFolder;
    const std::string folder = config + "/sorelume/";
    if (!makeFolder(folder.substr(0, folder.size() - 1), 0755))
        return executableFolder;
    return folder;
}

std::string settingsFolder(const std::string& executableFolder)
{
    return settingsFolder(executableFolder, std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

LoadOutcome loadSettings(const std::string& folder, Settings& settings)
{
    const std::string path = settingsPath(folder);
    if (File file{std::fopen(path.c_str(), "rb")}) {
        // Only the first bytes up to the three read limits can matter.
        char bytes[kBytesRead];
        const std::size_t length = std::fread(bytes, 1, sizeof bytes, file.get());
        settings = parseSettings(std::string_view(bytes, length));
        return LoadOutcome::Read;
    }
    settings = Settings{};
    // A file that is there but cannot be read is left alone.
    if (errno != ENOENT)
        return LoadOutcome::Unreadable;
    return saveSettings(folder, settings) ? LoadOutcome::Created : LoadOutcome::CreateFailed;
}

bool saveSettings(const std::string& folder, const Settings& settings)
{
    const std::string path = settingsPath(folder);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const std::string bytes = formatSettings(settings);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace sorelume
