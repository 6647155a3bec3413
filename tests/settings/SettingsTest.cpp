// SPDX-License-Identifier: LGPL-2.1-or-later
#include "settings/Settings.h"
#include "tests/settings/TempSettingsFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace sorelume;

using TempFolder = sorelume::test::TempSettingsFolder;

TEST(SettingsFile, FirstStartWritesTheTwelveDefaultBytes)
{
    TempFolder temp;
    Settings settings{"X", "Y", 3};
    EXPECT_EQ(loadSettings(temp.folder(), settings), LoadOutcome::Created);
    EXPECT_EQ(temp.read(), std::string("\x43\x4F\x4D\x31\x0A\x39\x36\x30\x30\x0A\x30\x0A", 12));
    EXPECT_EQ(settings.port, "COM1");
    EXPECT_EQ(settings.speed, "9600");
    EXPECT_EQ(settings.model, 0);
}

TEST(SettingsFile, AnExistingFileIsReadAndNotRewritten)
{
    TempFolder temp;
    temp.write("COM3\r\n19200\r\n2\r\n");
    Settings settings;
    EXPECT_EQ(loadSettings(temp.folder(), settings), LoadOutcome::Read);
    // A carriage return stays part of the value.
    EXPECT_EQ(settings.port, "COM3\r");
    EXPECT_EQ(settings.speed, "19200\r");
    EXPECT_EQ(settings.model, 2);
    EXPECT_EQ(temp.read(), "COM3\r\n19200\r\n2\r\n");
}

TEST(SettingsFile, SaveRewritesTheWholeFile)
{
    TempFolder temp;
    temp.write("COM1\n9600\n0\nsome old tail that must go\n");
    ASSERT_TRUE(saveSettings(temp.folder(), Settings{"COM6", "38400", 3}));
    EXPECT_EQ(temp.read(), "COM6\n38400\n3\n");
}

TEST(SettingsFile, SaveReportsAFolderThatCannotBeWritten)
{
    EXPECT_FALSE(saveSettings("/nonexistent-sorelume-folder/", Settings{}));
}

struct ParseCase {
    const char* name;
    std::string bytes;
    std::string port;
    std::string speed;
    int model;
};

class ParseSettings : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseSettings, ReadsTheThreeLines)
{
    const ParseCase& c = GetParam();
    const Settings settings = parseSettings(c.bytes);
    EXPECT_EQ(settings.port, c.port);
    EXPECT_EQ(settings.speed, c.speed);
    EXPECT_EQ(settings.model, c.model);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseSettings,
    testing::Values(
        ParseCase{"Defaults", "COM1\n9600\n0\n", "COM1", "9600", 0},
        ParseCase{"CrLf", "COM2\r\n4800\r\n1\r\n", "COM2\r", "4800\r", 1},
        ParseCase{"ModelDigitThenLetters", "COM1\n9600\n2abc\n", "COM1", "9600", 2},
        ParseCase{"ModelLetters", "COM1\n9600\nabc\n", "COM1", "9600", 0},
        ParseCase{"ModelEmpty", "COM1\n9600\n\n", "COM1", "9600", 0},
        ParseCase{"ModelBlanksAndSign", "COM1\n9600\n \t-12x\n", "COM1", "9600", -12},
        ParseCase{"ModelPlus", "COM1\n9600\n+3\n", "COM1", "9600", 3},
        ParseCase{"ModelTooLarge", "COM1\n9600\n99999999999999999999\n", "COM1", "9600", INT_MAX},
        ParseCase{"ModelTooSmall", "COM1\n9600\n-99999999999999999999\n", "COM1", "9600", INT_MIN},
        ParseCase{"NoFinalLineFeed", "COM4\n19200\n3", "COM4", "19200", 3},
        // Line 1 is cut after 19 bytes; its rest becomes the speed, and the
        // real speed line becomes the model line.
        ParseCase{"LongPortLine", "ABCDEFGHIJKLMNOPQRSTUVW\n9600\n1\n", "ABCDEFGHIJKLMNOPQRS", "TUVW",
                  9600},
        ParseCase{"PortOfExactlyTheLimit", "ABCDEFGHIJKLMNOPQRS\n9600\n1\n", "ABCDEFGHIJKLMNOPQRS", "",
                  9600},
        ParseCase{"LongSpeedLine", "COM1\n123456789012345678901234567890123\n1\n", "COM1",
                  "12345678901234567890123456789", 123},
        ParseCase{"OneLineOnly", "COM5\n", "COM5", "9600", 0},
        ParseCase{"Empty", "", "COM1", "9600", 0},
        // Values are zero-terminated texts: a zero byte ends the value.
        ParseCase{"ZeroByteEndsTheValue", std::string("CO\0M\n9600\n1\n", 12), "CO", "9600", 1}),
    [](const testing::TestParamInfo<ParseCase>& param) { return param.param.name; });

// The fourth line chooses the Braille system; files without it are older
// and read as Kantenji.
TEST(SettingsBytes, TheFourthLineChoosesTheBrailleSystem)
{
    struct Case {
        std::string bytes;
        bool kana;
    };
    const Case cases[] = {
        {"COM1\n9600\n0\n", false},
        {"COM1\n9600\n0\nkana\n", true},
        {"COM1\n9600\n0\nkana", true},
        {"COM1\r\n9600\r\n0\r\nkana\r\n", true},
        {"COM1\n9600\n0\nkantenji\n", false},
        {"COM1\n9600\n0\nKANA\n", false},
        {"COM1\n9600\n0\n\n", false},
        // A cut third line runs into the fourth: the rest is no system name.
        {"COM1\n9600\n" + std::string(40, '1') + "\nkana\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseSettings(c.bytes).kanaBraille, c.kana) << c.bytes;

    Settings kana;
    kana.kanaBraille = true;
    EXPECT_EQ(formatSettings(kana), "COM1\n9600\n0\nkana\n");
    EXPECT_TRUE(parseSettings(formatSettings(kana)).kanaBraille);
}

TEST(SettingsFile, TheBrailleSystemIsSavedAndReadBack)
{
    test::TempSettingsFolder folder;
    Settings settings;
    settings.kanaBraille = true;
    settings.model = 2;
    ASSERT_TRUE(saveSettings(folder.folder(), settings));
    Settings read;
    ASSERT_EQ(loadSettings(folder.folder(), read), LoadOutcome::Read);
    EXPECT_TRUE(read.kanaBraille);
    EXPECT_EQ(read.model, 2);
    // Back to Kantenji: the file is three lines again.
    read.kanaBraille = false;
    ASSERT_TRUE(saveSettings(folder.folder(), read));
    EXPECT_EQ(folder.read(), "COM1\n9600\n2\n");
}

TEST(SettingsBytes, FormatGivesOneLineFeedPerValue)
{
    EXPECT_EQ(formatSettings(Settings{}), "COM1\n9600\n0\n");
    EXPECT_EQ(formatSettings(Settings{"COM1\r", "x", -5}), "COM1\r\nx\n-5\n");
}

TEST(SettingsFolder, UsesTheExecutableFolderWhenItCanBeWritten)
{
    TempFolder exe;
    EXPECT_EQ(settingsFolder(exe.folder(), "/elsewhere", "/home/nobody"), exe.folder());
}

TEST(SettingsFolder, FallsBackToTheUserConfigFolder)
{
    TempFolder config;
    const std::string configHome = config.folder() + "xdg";
    EXPECT_EQ(settingsFolder("/nonexistent-sorelume-folder/", configHome.c_str(), "/unused"),
              configHome + "/sorelume/");
    EXPECT_TRUE(fs::is_directory(configHome + "/sorelume"));

    // A relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
    TempFolder home;
    const std::string homePath = home.folder().substr(0, home.folder().size() - 1);
    EXPECT_EQ(settingsFolder("/nonexistent-sorelume-folder/", "relative", homePath.c_str()),
              homePath + "/.config/sorelume/");
}

// An installed program (under /usr) never adds a settings file beside
// itself, even when root could: that folder belongs to the package manager.
TEST(SettingsFolder, AnInstalledProgramKeepsItsSettingsWithTheUser)
{
    TempFolder config;
    const std::string configHome = config.folder() + "xdg";
    EXPECT_EQ(settingsFolder("/usr/", configHome.c_str(), "/unused"), configHome + "/sorelume/");
    EXPECT_FALSE(fs::exists("/usr/Sorelume.ini"));
}

// A symbolic link or a hard link named Sorelume.ini: saving replaces the
// name with a file of its own and leaves what the link pointed at as it was.
TEST(SettingsSave, ReplacesALinkInsteadOfWritingThroughIt)
{
    TempFolder temp;
    const fs::path other = fs::path(temp.folder()) / "someone-elses-data";
    const std::string data(97, 'd');
    for (bool symbolic : {true, false}) {
        SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
        std::ofstream(other, std::ios::binary) << data;
        fs::remove(temp.file());
        if (symbolic)
            fs::create_symlink(other, temp.file());
        else
            fs::create_hard_link(other, temp.file());
        ASSERT_TRUE(saveSettings(temp.folder(), Settings{"COM2", "4800", 1}));
        EXPECT_FALSE(fs::is_symlink(temp.file()));
        EXPECT_EQ(temp.read(), "COM2\n4800\n1\n");
        std::ifstream in(other, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), data);
        fs::remove(other);
    }
}

// Saving leaves nothing behind but the settings file, and a save that cannot
// be done leaves the old file whole.
TEST(SettingsSave, LeavesOnlyTheFileOrTheOldOne)
{
    TempFolder temp;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(saveSettings(temp.folder(), Settings{"COM" + std::to_string(i + 1), "9600", i % 4}));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(temp.folder()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Sorelume.ini"});
    EXPECT_EQ(temp.read(), "COM5\n9600\n0\n");
    EXPECT_EQ(fs::status(temp.file()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    // A file the user made private stays private.
    fs::permissions(temp.file(), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(saveSettings(temp.folder(), Settings{"COM5", "9600", 0}));
    EXPECT_EQ(fs::status(temp.file()).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // The folder is replaced by a file of the same name: no temporary file
    // can be made there, and the save says so.
    EXPECT_FALSE(saveSettings(temp.folder() + "Sorelume.ini/", Settings{}));
    EXPECT_EQ(temp.read(), "COM5\n9600\n0\n");
}

// A Sorelume.ini that is no regular file gives the defaults at once and is
// left as it is: a pipe would otherwise hold the start for ever.
TEST(SettingsLoad, WhatIsNoRegularFileGivesTheDefaults)
{
    enum class Kind { Folder, Fifo, DevZero, DevNull };
    ::alarm(20); // a hang fails the test program instead of stalling it
    for (Kind kind : {Kind::Folder, Kind::Fifo, Kind::DevZero, Kind::DevNull}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TempFolder temp;
        switch (kind) {
        case Kind::Folder: fs::create_directory(temp.file()); break;
        case Kind::Fifo: ASSERT_EQ(::mkfifo(temp.file().c_str(), 0600), 0); break;
        case Kind::DevZero: fs::create_symlink("/dev/zero", temp.file()); break;
        case Kind::DevNull: fs::create_symlink("/dev/null", temp.file()); break;
        }
        const auto type = fs::symlink_status(temp.file()).type();
        Settings settings{"X", "Y", 3};
        EXPECT_EQ(loadSettings(temp.folder(), settings), LoadOutcome::Unreadable);
        EXPECT_EQ(settings.port, "COM1");
        EXPECT_EQ(settings.speed, "9600");
        EXPECT_EQ(settings.model, 0);
        EXPECT_EQ(fs::symlink_status(temp.file()).type(), type);
    }
    ::alarm(0);
}

// Deciding where the settings go creates nothing in the program's folder:
// the folder itself is not even modified.
TEST(SettingsFolder, DecidesWithoutTouchingTheProgramFolder)
{
    TempFolder exe;
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(exe.folder(), past);
    EXPECT_EQ(settingsFolder(exe.folder(), "/elsewhere", "/home/nobody"), exe.folder());
    EXPECT_EQ(fs::last_write_time(exe.folder()), past);
    EXPECT_TRUE(fs::is_empty(exe.folder()));

    // An existing settings file, or a link in its place, keeps the settings
    // in its folder; a folder of that name, which no save could replace,
    // sends them to the configuration folder.
    exe.write("COM3\n9600\n1\n");
    EXPECT_EQ(settingsFolder(exe.folder(), "/elsewhere", "/home/nobody"), exe.folder());
    fs::remove(exe.file());
    fs::create_symlink("/nonexistent-sorelume-target", exe.file());
    EXPECT_EQ(settingsFolder(exe.folder(), "/elsewhere", "/home/nobody"), exe.folder());
    fs::remove(exe.file());
    fs::create_directory(exe.file());
    TempFolder config;
    EXPECT_EQ(settingsFolder(exe.folder(), (config.folder() + "xdg").c_str(), "/unused"),
              config.folder() + "xdg/sorelume/");
}
