// SPDX-License-Identifier: LGPL-2.1-or-later
// The display follows the X focus, as on a desktop: under Xvfb with xbrlapi
// telling BRLTTY which window has the focus, the conversion is on the
// display (and the display's keys reach the window) only while the window
// has the focus.
#include "app/BrlttyLink.h"
#include "settings/Settings.h"
#include "device/BrailleDots.h"
#include "engine/Translator.h"
#include "layout/Layout.h"
#include "text/Codec.h"

#include "FakeBrailleMemo.h"
#include "LinkTesting.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace sorelume::testing {
namespace {

// A child process started for the test and ended with it.
class Child {
public:
    explicit Child(std::vector<std::string> args)
    {
        pid_ = ::fork();
        if (pid_ == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            std::vector<char*> argv;
            for (std::string& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~Child()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

private:
    pid_t pid_ = -1;
};

TEST(XFocus, TheDisplayIsTheWindowsOnlyWhileItHasTheFocus)
{
    BrlttyOnFakeDevice devices;
    ASSERT_TRUE(devices.startBrltty());
    FakeBrailleMemo& device = devices.device;
    BrlttyProcess& brltty = devices.brltty;
    // xbrlapi tells BRLTTY which X window has the focus; it shows the
    // focused window's name itself when no client fills that window.
    Child xbrlapi({"xbrlapi", "-n", "-b", brltty.host(), "-a", "none", "-d", std::getenv("DISPLAY")});

    QWidget window;
    window.setWindowTitle(QStringLiteral("Sorelume"));
    window.resize(200, 100);
    QWidget other;
    other.setWindowTitle(QStringLiteral("Other"));
    other.resize(200, 100);
    other.move(300, 0);

    RecordingMessages messages;
    BrlttyLink link(window, messages, {}, nullptr);
    // Both windows exist from the start: xbrlapi watches a window's focus
    // only once it has seen the window made, and a window made and focused
    // at once can take the focus before that.
    other.show();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(processUntil([&] { return window.isActiveWindow(); }));

    Settings settings;
    settings.model = kBrlttyDisplay;
    link.initPinDisplay(settings);
    ASSERT_TRUE(messages.shown.empty());

    const std::unique_ptr<Tables> tables = Tables::load(SORELUME_DATA_DIR);
    ASSERT_TRUE(tables->loaded());
    Translator translator(*tables);
    Conversion conversion;
    Codec codec;
    const std::string text = codec.toSjis("今日は晴れです。明日は１２月１８日で、雨がふるでしょう。");
    link.takeTranslation(convert(translator, text, conversion).cells);
    link.sendCurrentLine(kBrlttyDisplay, conversion);
    const auto lines = link.display().lines();
    ASSERT_GE(lines.size(), 2u);
    const Frame ours = frameOf(lines[0]);
    ASSERT_TRUE(device.awaitFrame(ours)) << brltty.readLog();

    // Another window takes the focus: BRLTTY shows something else, and the
    // display's keys no longer reach this window. The frames are cleared
    // first: BRLTTY may show the other window before Qt reports the change.
    device.clear();
    other.activateWindow();
    ASSERT_TRUE(processUntil([&] { return other.isActiveWindow(); }));
    EXPECT_TRUE(device.awaitFrameWhere([&](const Frame& frame) { return frame != ours; })) << brltty.readLog();
    device.press(FakeBrailleMemo::Arrow, FakeBrailleMemo::kArrowDown);
    processUntil([] { return false; }, std::chrono::milliseconds(700));
    EXPECT_EQ(link.display().currentLine(), 0);

    // Back to the window: its line again, and its keys.
    device.clear();
    window.activateWindow();
    ASSERT_TRUE(processUntil([&] { return window.isActiveWindow(); }));
    EXPECT_TRUE(device.awaitFrame(ours));
    device.press(FakeBrailleMemo::Arrow, FakeBrailleMemo::kArrowDown);
    EXPECT_TRUE(processUntil([&] { return link.display().currentLine() == 1; }));
    EXPECT_TRUE(device.awaitFrame(frameOf(lines[1])));
}

} // namespace
} // namespace sorelume::testing

// Starts an X server of the test's own (Xvfb has no virtual terminal: the
// session's tty path is that of brltty without a screen driver, 0), then
// the application on it.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    int display = 300 + ::getpid() % 400;
    while (::access(("/tmp/.X" + std::to_string(display) + "-lock").c_str(), F_OK) == 0)
        ++display;
    const std::string name = ":" + std::to_string(display);
    sorelume::testing::Child xvfb({"Xvfb", name, "-nolisten", "tcp", "-screen", "0", "800x600x24"});
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
    for (int i = 0; i < 100 && ::access(socket.c_str(), F_OK) != 0; ++i)
        ::usleep(50000);
    ::setenv("DISPLAY", name.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("WINDOWPATH", "0", 1);
    int result;
    {
        QApplication application(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
