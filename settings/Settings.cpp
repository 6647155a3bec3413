// SPDX-License-Identifier: LGPL-2.1-or-later
#include "settings/Settings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace sorelume {

namespace {

constexpr std::size_t kBytesRead = kPortReadLimit + kSpeedReadLimit + kModelReadLimit + kSystemReadLimit;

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

std::string settingsPath(const std::string& folder) { return folder + kSettingsFileName; }

// Whether the settings can be kept in folder, decided without leaving
// anything there: a settings file (or a link in its place) that a save may
// replace, which takes a folder that can be written; or else a nameless
// temporary file (O_TMPFILE) that the folder accepts and that vanishes on
// close. A file system that cannot make one (a network or FAT mount, /sys)
// counts as not writable, so that the settings go where they can be saved;
// access() alone would say yes to root even where nothing can be created.
bool canWriteSettingsIn(const std::string& folder)
{
    const std::string path = settingsPath(folder);
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0)
        return (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) && ::access(folder.c_str(), W_OK | X_OK) == 0;
    // Below /usr the files belong to the package manager (or to the
    // administrator's installs): a program started there, even by root,
    // keeps its settings with the user instead of adding a file to them.
    if (folder.rfind("/usr/", 0) == 0)
        return false;
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Writes all of bytes; false on any failure.
bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Makes a finished rename durable; a folder that cannot be synced (some
// file systems refuse) does not undo the save.
void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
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
    line = takeLine(bytes, kSystemReadLimit, reached);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    settings.kanaBraille = reached && line == kKanaSystemLine;
    return settings;
}

std::string formatSettings(const Settings& settings)
{
    std::string bytes = settings.port + '\n' + settings.speed + '\n' + std::to_string(settings.model) + '\n';
    if (settings.kanaBraille)
        bytes += std::string(kKanaSystemLine) + '\n';
    return bytes;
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
    settings = Settings{};
    const std::string path = settingsPath(folder);
    // Non-blocking, so that a pipe put in the file's place cannot hold the
    // start; only a regular file is read, and only its first bytes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // A file that is there but cannot be read is left alone.
        if (errno != ENOENT)
            return LoadOutcome::Unreadable;
        return saveSettings(folder, settings) ? LoadOutcome::Created : LoadOutcome::CreateFailed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return LoadOutcome::Unreadable;
    }
    // Only the bytes up to the four read limits can matter.
    char bytes[kBytesRead];
    std::size_t length = 0;
    while (length < sizeof bytes) {
        const ssize_t got = ::read(fd, bytes + length, sizeof bytes - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    ::close(fd);
    settings = parseSettings(std::string_view(bytes, length));
    return LoadOutcome::Read;
}

bool saveSettings(const std::string& folder, const Settings& settings)
{
    // A new file beside the old one, complete and on disk before it takes
    // the old one's name: a crash or a full disk leaves the old settings
    // whole, and a symbolic link in the file's place is replaced, never
    // written through.
    std::string temporary = folder + "." + kSettingsFileName + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // The new file keeps the permissions of the one it replaces.
    struct stat old {};
    const mode_t mode = ::lstat(settingsPath(folder).c_str(), &old) == 0 && S_ISREG(old.st_mode)
                            ? old.st_mode & 07777
                            : 0644;
    const bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, formatSettings(settings)) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), settingsPath(folder).c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

} // namespace sorelume
