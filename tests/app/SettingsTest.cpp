#include "app/Settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;
using namespace sorelume;

namespace {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "sorelume-settings-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path_); }
    // The folder with its trailing separator, as the program passes it.
    std::string folder() const { return path_.string() + "/"; }
    fs::path file() const { return path_ / "Sorelume.ini"; }

    void write(const std::string& bytes) const
    {
        std::ofstream(file(), std::ios::binary) << bytes;
    }
    std::string read() const
    {
        std::ifstream in(file(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    fs::path path_;
};

} // namespace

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
