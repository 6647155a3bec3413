// SPDX-License-Identifier: LGPL-2.1-or-later
#include "plugins/Recorder.h"
#include "speech/Soundp.h"
#include "speech/Speech.h"

#include <gtest/gtest.h>

#include <strings.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace sorelume;
using namespace std::chrono_literals;

namespace {

const char kClearSjis[] = "\x83\x4e\x83\x8a\x83\x41";  // クリア
const char kClearUtf8[] = "\xe3\x82\xaf\xe3\x83\xaa\xe3\x82\xa2";

} // namespace

TEST(SoundLibrary, BindsAllSixEntriesBesideTheProgram)
{
    SoundLibrary library(RECORDING_SOUNDP_DIR);
    ASSERT_TRUE(library.loaded()) << library.problem();
    EXPECT_TRUE(library.available());
    for (int i = 0; i < SoundLibrary::EntryCount; ++i)
        EXPECT_NE(library.entry(static_cast<SoundLibrary::Entry>(i)), nullptr) << i;
}

TEST(SoundLibrary, AnnouncePassesTheShiftJisTextAndMode128)
{
    SoundLibrary library(RECORDING_SOUNDP_DIR);
    test::Recorder recorder(RECORDING_SOUNDP_DIR);
    library.announce(kClearSjis);
    library.announce("");
    EXPECT_EQ(recorder.texts(), (std::vector<std::string>{kClearSjis, ""}));
    EXPECT_EQ(recorder.modes(), (std::vector<int>{128, 128}));
}

TEST(SoundLibrary, ALibraryWithoutSoundMessageIsNeverCalled)
{
    SoundLibrary library(NO_MESSAGE_SOUNDP_DIR);
    EXPECT_TRUE(library.loaded());
    EXPECT_FALSE(library.available());
    EXPECT_NE(library.problem(), "");
    library.announce(kClearSjis);  // must not call through an empty slot
}

TEST(SoundLibrary, NoLibraryMeansSilence)
{
    const std::string empty = std::filesystem::temp_directory_path().string() + "/";
    SoundLibrary library(empty);
    EXPECT_FALSE(library.loaded());
    EXPECT_FALSE(library.available());
    library.announce(kClearSjis);
}

#ifdef SPEECHD_SOUNDP_DIR

namespace {

// Just enough of a speech-dispatcher server to see what the plug-in sends:
// every command is answered as accepted, texts after SPEAK are collected.
class FakeSpeechServer {
public:
    explicit FakeSpeechServer(bool hangUpAfterHandshake = false)
        : hangUp_(hangUpAfterHandshake)
    {
        path_ = std::filesystem::temp_directory_path().string() + "/sorelume-ssip-" +
                std::to_string(::getpid());
        ::unlink(path_.c_str());
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        ::setenv("SPEECHD_ADDRESS", ("unix_socket:" + path_).c_str(), 1);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeSpeechServer()
    {
        ::shutdown(listener_, SHUT_RDWR);
        ::shutdown(client_.load(), SHUT_RDWR);  // the plug-in keeps its connection open
        ::close(listener_);
        thread_.join();
        ::unlink(path_.c_str());
    }

    std::vector<std::string> commands()
    {
        std::lock_guard lock(mutex_);
        return commands_;
    }
    std::vector<std::string> spoken()
    {
        std::lock_guard lock(mutex_);
        return spoken_;
    }
    bool waitForSpoken(std::size_t count)
    {
        for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;
             std::this_thread::sleep_for(10ms)) {
            if (spoken().size() >= count)
                return true;
        }
        return false;
    }

private:
    void serve()
    {
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0)
            return;
        client_ = client;
        std::string pending;
        std::string data;
        bool receiving = false;
        char buffer[512];
        for (;;) {
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0)
                break;
            pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t end;
            while ((end = pending.find("\r\n")) != std::string::npos) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 2);
                std::string reply;
                if (receiving) {
                    if (line == ".") {
                        receiving = false;
                        std::lock_guard lock(mutex_);
                        spoken_.push_back(data);
                        reply = "225-1\r\n225 OK MESSAGE QUEUED\r\n";
                    } else {
                        data += (data.empty() ? "" : "\n") + line;
                    }
                } else if (::strcasecmp(line.c_str(), "SPEAK") == 0) {  // commands ignore case
                    receiving = true;
                    data.clear();
                    reply = "230 OK RECEIVING DATA\r\n";
                } else {
                    std::lock_guard lock(mutex_);
                    commands_.push_back(line);
                    reply = line.rfind("HISTORY GET CLIENT_ID", 0) == 0
                                ? "245-1\r\n245 OK CLIENT ID SENT\r\n"
                                : "208 OK\r\n";
                }
                if (!reply.empty())
                    ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
                if (hangUp_ && line == "SET SELF LANGUAGE ja") {
                    ::close(client);
                    return;
                }
            }
        }
        ::close(client);
    }

    bool hangUp_;
    std::string path_;
    int listener_ = -1;
    std::atomic<int> client_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> commands_;
    std::vector<std::string> spoken_;
};

SoundMessageFn speechDispatcherEntry()
{
    SoundLibrary library(SPEECHD_SOUNDP_DIR);
    return reinterpret_cast<SoundMessageFn>(library.entry(SoundLibrary::Message));
}

} // namespace

TEST(SpeechDispatcherPlugin, SpeaksTheTextAsUtf8InJapaneseAtMessagePriority)
{
    FakeSpeechServer server;
    SoundMessageFn soundMessage = speechDispatcherEntry();
    ASSERT_NE(soundMessage, nullptr);
    EXPECT_EQ(soundMessage(kClearSjis, 128), 0);
    EXPECT_EQ(soundMessage("9600", 128), 0);
    ASSERT_TRUE(server.waitForSpoken(2)) << testing::PrintToString(server.commands());
    EXPECT_EQ(server.spoken(), (std::vector<std::string>{kClearUtf8, "9600"}));
    const std::vector<std::string> commands = server.commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "SET SELF LANGUAGE ja"), commands.end());
    EXPECT_NE(std::find(commands.begin(), commands.end(), "SET SELF PRIORITY MESSAGE"), commands.end());
}

TEST(SpeechDispatcherPlugin, ReturnsAtOnceWhenNoSpeechServiceRuns)
{
    ::setenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent-sorelume/speechd.sock", 1);
    SoundMessageFn soundMessage = speechDispatcherEntry();
    ASSERT_NE(soundMessage, nullptr);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i)
        soundMessage(kClearSjis, 128);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    std::this_thread::sleep_for(200ms);  // let the plug-in fail to connect
}

TEST(SpeechDispatcherPlugin, SurvivesAServerThatHangsUp)
{
    FakeSpeechServer server(true);
    SoundMessageFn soundMessage = speechDispatcherEntry();
    ASSERT_NE(soundMessage, nullptr);
    for (int i = 0; i < 5; ++i) {
        soundMessage(kClearSjis, 128);
        std::this_thread::sleep_for(50ms);
    }
    // Still here: writing to the closed connection raised no SIGPIPE.
    EXPECT_TRUE(server.spoken().empty());
}

TEST(SpeechDispatcherPlugin, SkipsBytesThatAreNoShiftJisCharacter)
{
    FakeSpeechServer server;
    SoundMessageFn soundMessage = speechDispatcherEntry();
    ASSERT_NE(soundMessage, nullptr);
    soundMessage("A\xa0\x83", 128);  // 0xA0 is unassigned; 0x83 is a lone lead byte
    ASSERT_TRUE(server.waitForSpoken(1));
    EXPECT_EQ(server.spoken().front(), "A");
}

#endif
