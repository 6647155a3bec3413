// SPDX-License-Identifier: LGPL-2.1-or-later
// Settings files that are odd or cannot be written: what is read, what is
// kept on disk, and that nothing is lost or overrun.
#include "settings/Settings.h"
#include "tests/settings/TempSettingsFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <stdlib.h>

namespace sorelume {
namespace {

namespace fs = std::filesystem;

using SettingsFolder = test::TempSettingsFolder;

std::string allBytes()
{
    std::string bytes;
    for (int b = 255; b >= 0; --b)
        bytes += static_cast<char>(b);
    return bytes;
}

// A file that is there is read as it is and never rewritten at start, however
// odd it is; what its lines do not give keeps the default.
TEST(SettingsFileFault, OddFilesAreReadAndLeftAlone)
{
    struct Case {
        const char* name;
        std::string bytes;
        Settings expected;
    };
    const Case cases[] = {
        {"empty", "", {"COM1", "9600", 0}},
        {"one line", "COM2\n", {"COM2", "9600", 0}},
        {"two lines", "COM3\n4800\n", {"COM3", "4800", 0}},
        {"two lines without the last line feed", "COM3\n4800", {"COM3", "4800", 0}},
        // Each line cut at its read limit; the rest of the line is the next
        // value and the bytes past the third limit are never read.
        {"lines past the read limits", std::string(25, 'P') + "\n" + std::string(40, '5') + "\n" + std::string(40, '2') + "\n",
         {std::string(19, 'P'), std::string(6, 'P'), 2147483647}},
        // Binary bytes: 0xFF.. first; the zero byte ends the speed value.
        {"binary bytes", allBytes(),
         {allBytes().substr(0, 19), allBytes().substr(19, 29).substr(0, 29), 0}},
        {"zero bytes", std::string(100, '\0'), {"", "", 0}},
        {"line feeds only", std::string(100, '\n'), {"", "", 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFolder folder;
        folder.write(c.bytes);
        Settings settings{"stale", "stale", 9};
        EXPECT_EQ(loadSettings(folder.folder(), settings), LoadOutcome::Read);
        EXPECT_EQ(settings.port, c.expected.port);
        EXPECT_EQ(settings.speed, c.expected.speed);
        EXPECT_EQ(settings.model, c.expected.model);
        EXPECT_LE(settings.port.size(), kPortReadLimit);
        EXPECT_LE(settings.speed.size(), kSpeedReadLimit);
        EXPECT_EQ(folder.read(), c.bytes) << "the file must not be touched";
    }
}

// A committed change after a file of binary bytes: the whole file is
// rewritten as three clean lines, and reads back as the values in use.
TEST(SettingsFileFault, SavingAfterABinaryFileWritesThreeCleanLines)
{
    SettingsFolder folder;
    folder.write(std::string("\x01\xff\x80\r\n\x7f\x00\x1b\n7\x02\n", 11) + allBytes());
    Settings settings;
    ASSERT_EQ(loadSettings(folder.folder(), settings), LoadOutcome::Read);
    EXPECT_EQ(settings.port, "\x01\xff\x80\r");
    EXPECT_EQ(settings.speed, "\x7f");
    EXPECT_EQ(settings.model, 7);
    settings.model = 3;
    ASSERT_TRUE(saveSettings(folder.folder(), settings));
    EXPECT_EQ(folder.read(), "\x01\xff\x80\r\n\x7f\n3\n");
    Settings again;
    ASSERT_EQ(loadSettings(folder.folder(), again), LoadOutcome::Read);
    EXPECT_EQ(again.port, settings.port);
    EXPECT_EQ(again.speed, settings.speed);
    EXPECT_EQ(again.model, 3);
}

// A folder in which no file can be created, not even by root (the kernel's
// own file system): the defaults are used, nothing is written, each save
// says it failed, and the next start again finds the defaults.
TEST(SettingsFileFault, AFolderThatCannotBeWrittenGivesTheDefaults)
{
    const std::string folder = "/sys/";
    ASSERT_FALSE(fs::exists(folder + kSettingsFileName));
    Settings settings{"COM4", "38400", 2};
    EXPECT_EQ(loadSettings(folder, settings), LoadOutcome::CreateFailed);
    EXPECT_EQ(settings.port, "COM1");
    EXPECT_EQ(settings.speed, "9600");
    EXPECT_EQ(settings.model, 0);
    EXPECT_FALSE(saveSettings(folder, Settings{"COM2", "4800", 1}));
    EXPECT_FALSE(fs::exists(folder + kSettingsFileName));
    Settings next{"x", "y", 5};
    EXPECT_EQ(loadSettings(folder, next), LoadOutcome::CreateFailed);
    EXPECT_EQ(next.port, "COM1");
    EXPECT_EQ(next.model, 0);
}

// The same folder as the program's own: the settings move to the user's
// configuration folder instead of being lost, also for root.
TEST(SettingsFileFault, AnUnwritableProgramFolderFallsBackToTheConfigFolder)
{
    const fs::path config = fs::temp_directory_path() / "sorelume-config-fallback";
    fs::remove_all(config);
    const std::string folder = settingsFolder("/sys/", config.c_str(), "/nonexistent");
    EXPECT_EQ(folder, config.string() + "/sorelume/");
    EXPECT_FALSE(fs::exists("/sys/" + std::string(kSettingsFileName)));
    Settings settings;
    EXPECT_EQ(loadSettings(folder, settings), LoadOutcome::Created);
    fs::remove_all(config);
}

} // namespace
} // namespace sorelume
