// SPDX-License-Identifier: LGPL-2.1-or-later
// The settings kept in "Sorelume.ini": port, speed, model of the pin
// display link, and the Braille system. No Qt, so that the pin display
// link, tests and fuzzers can use it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sorelume {

struct Settings {
    std::string port = "COM1";   // port setting
    std::string speed = "9600";  // speed setting, decimal text
    int model = 0;               // model index: 0 none, 1 BN40A, 2 BN46C, 3 BM16
    // The Braille system: Kantenji (the default) or standard 6-dot kana
    // Braille. Kept as a fourth line, "kana", that only a kana setting
    // writes: a file of three lines (every older file) reads as Kantenji,
    // and the default file stays the twelve bytes of three lines.
    bool kanaBraille = false;
};

// The fourth line's value for the kana system.
inline constexpr char kKanaSystemLine[] = "kana";

inline constexpr char kSettingsFileName[] = "Sorelume.ini";

// Bytes read for each line at most; a longer line is cut there and its rest
// is read as the next value.
inline constexpr std::size_t kPortReadLimit = 19;
inline constexpr std::size_t kSpeedReadLimit = 29;
inline constexpr std::size_t kModelReadLimit = 29;
inline constexpr std::size_t kSystemReadLimit = 29;

// The decimal value of a model line: leading blanks skipped, an optional
// sign, then the digits up to the first other character. No digits give 0;
// values beyond the range of int are held at its limits.
int parseModelIndex(std::string_view text);

// Reads the values from the bytes of a settings file. Each line is read up
// to its limit, stopping after a line feed; only that final line feed is
// removed (a carriage return stays part of the value). A line that the bytes
// do not reach keeps its default. The fourth line gives kana Braille when it
// is "kana" (a carriage return or blanks after it allowed); anything else is
// Kantenji.
Settings parseSettings(std::string_view bytes);

// The bytes of a settings file: port LF, speed LF, model in decimal LF, and
// "kana" LF for the kana system.
std::string formatSettings(const Settings& settings);

// The folder that holds the settings file, ending with '/': the executable's
// folder (which ends with '/') when the file there can be replaced or
// created (decided without creating anything there; never created below
// /usr), otherwise $XDG_CONFIG_HOME/sorelume/ (default ~/.config/sorelume/),
// which is created when missing. configHome and home stand for the two
// environment variables (nullptr when unset).
std::string settingsFolder(const std::string& executableFolder, const char* configHome,
                           const char* home);
// The same with the process's environment.
std::string settingsFolder(const std::string& executableFolder);

enum class LoadOutcome {
    Read,          // the file was there and has been read
    Created,       // it was missing and has been written with the defaults
    CreateFailed,  // it was missing and could not be written: defaults in use
    Unreadable,    // it is there but cannot be opened, or is no regular file (a
                   // folder, a pipe, a device): defaults in use, file untouched
};

// Reads folder + "Sorelume.ini" into settings; when the file is missing,
// sets the defaults and writes them to a new file. Never waits: only a
// regular file is read.
LoadOutcome loadSettings(const std::string& folder, Settings& settings);

// Replaces folder + "Sorelume.ini" with a file of the three values,
// atomically: a temporary file in the same folder, written and synced, is
// renamed over the old one. False (and the old file untouched) when that
// fails at any step.
bool saveSettings(const std::string& folder, const Settings& settings);

} // namespace sorelume
