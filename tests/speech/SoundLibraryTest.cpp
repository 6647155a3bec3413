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

TEST(SoundLibrary, BindsEveryEntryBesideTheProgram)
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

TEST(SoundLibrary, AnUtteranceGoesThroughSoundSpeakAtItsPriority)
{
    SoundLibrary library(RECORDING_SOUNDP_DIR);
    test::Recorder recorder(RECORDING_SOUNDP_DIR);
    recorder.take();
    library.say("9600", SpeechPriority::Text, false);
    library.say("E", SpeechPriority::Text, true);
    library.say("M", SpeechPriority::Message, true);
    library.say("", SpeechPriority::Message, false);
    library.say("I", SpeechPriority::Important, false);
    library.stop();
    library.finish(2s);
    EXPECT_EQ(recorder.calls(), (std::vector<std::string>{"9600@0", "E@0+", "M@1+", "end@1", "I@2", "cancel"}));
    EXPECT_EQ(recorder.texts(), (std::vector<std::string>{"9600", "E", "M", "I"}));
    EXPECT_EQ(recorder.finishCalls(), 1);
}

TEST(SoundLibrary, APluginWithSoundMessageOnlyHearsEveryTextInFull)
{
    SoundLibrary library(MESSAGE_ONLY_SOUNDP_DIR);
    ASSERT_TRUE(library.available()) << library.problem();
    EXPECT_EQ(library.entry(SoundLibrary::Speak), nullptr);
    test::Recorder recorder(MESSAGE_ONLY_SOUNDP_DIR);
    library.say(kClearSjis, SpeechPriority::Text, true);
    library.say("", SpeechPriority::Text, true);  // Ctrl+K on an empty box
    library.say("9600", SpeechPriority::Message, true);
    library.say("", SpeechPriority::Message, false);
    library.stop();
    library.finish(2s);
    EXPECT_EQ(recorder.texts(), (std::vector<std::string>{kClearSjis, "", "9600"}));
    EXPECT_EQ(recorder.modes(), (std::vector<int>{128, 128, 128}));
    EXPECT_EQ(recorder.finishCalls(), 0);
}

TEST(SoundLibrary, ALibraryWithoutSoundMessageIsNeverCalled)
{
    SoundLibrary library(NO_MESSAGE_SOUNDP_DIR);
    EXPECT_TRUE(library.loaded());
    EXPECT_FALSE(library.available());
    EXPECT_NE(library.problem(), "");
    library.announce(kClearSjis);  // must not call through an empty slot
    // Its other entries are not used either: without SoundMessage there is
    // no speech.
    test::Recorder recorder(NO_MESSAGE_SOUNDP_DIR);
    library.say(kClearSjis, SpeechPriority::Text, false);
    library.stop();
    EXPECT_TRUE(recorder.calls().empty());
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
    // hangUpAfterHandshake: the connection is closed once the language is
    // set. sayEnds: every message is reported said as soon as it is queued.
    explicit FakeSpeechServer(bool hangUpAfterHandshake = false, bool sayEnds = false)
        : hangUp_(hangUpAfterHandshake), sayEnds_(sayEnds)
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
                        const std::string id = std::to_string(spoken_.size());
                        reply = "225-" + id + "\r\n225 OK MESSAGE QUEUED\r\n";
                        if (sayEnds_)
                            reply += "702-" + id + "\r\n702-1\r\n702 END\r\n";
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
    bool sayEnds_;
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

template <typename Function>
Function speechDispatcherEntry(SoundLibrary::Entry entry)
{
    SoundLibrary library(SPEECHD_SOUNDP_DIR);
    return reinterpret_cast<Function>(library.entry(entry));
}

bool contains(const std::vector<std::string>& commands, const std::string& command)
{
    return std::find(commands.begin(), commands.end(), command) != commands.end();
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
    // A message box's lines: one line of speech, a pause between them.
    EXPECT_EQ(soundMessage("Port\r\nCOM1", 128), 0);
    ASSERT_TRUE(server.waitForSpoken(3));
    EXPECT_EQ(server.spoken().back(), "Port。COM1");
}

TEST(SpeechDispatcherPlugin, AnUtteranceIsOneMessageAtItsPriority)
{
    FakeSpeechServer server;
    const auto speak = speechDispatcherEntry<SoundSpeakFn>(SoundLibrary::Speak);
    ASSERT_NE(speak, nullptr);
    const struct {
        std::vector<std::string> texts;
        std::vector<int> priorities;  // the utterance takes the highest
        std::string message;
        std::string command;
    } cases[] = {
        {{"9600", kClearSjis}, {kSoundPriorityText, kSoundPriorityText}, std::string("9600。") + kClearUtf8,
         "SET SELF PRIORITY TEXT"},
        {{"A", ""}, {kSoundPriorityText, kSoundPriorityMessage}, "A", "SET SELF PRIORITY MESSAGE"},
        {{"B", "", "C"}, {kSoundPriorityImportant, kSoundPriorityText, kSoundPriorityText}, "B。C",
         "SET SELF PRIORITY IMPORTANT"},
        // One line always: a line break is a pause, and a text that ends
        // with one gets no second.
        {{"D\r\nE\n", "F.", "G"}, {kSoundPriorityText, kSoundPriorityText, kSoundPriorityText}, "D。E。F.G",
         "SET SELF PRIORITY TEXT"},
    };
    std::size_t said = 0;
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(speak(c.texts[i].c_str(), c.priorities[i], i + 1 < c.texts.size()), 0);
        ASSERT_TRUE(server.waitForSpoken(++said)) << c.message;
        EXPECT_EQ(server.spoken().back(), c.message);
        EXPECT_TRUE(contains(server.commands(), c.command)) << testing::PrintToString(server.commands());
    }
    EXPECT_EQ(speak("x", 7, 0), -1);
    EXPECT_EQ(speak(nullptr, kSoundPriorityText, 0), -1);
}

TEST(SpeechDispatcherPlugin, CancelStopsWhatTheProgramSays)
{
    FakeSpeechServer server;
    const auto speak = speechDispatcherEntry<SoundSpeakFn>(SoundLibrary::Speak);
    const auto cancel = speechDispatcherEntry<SoundCancelFn>(SoundLibrary::Cancel);
    ASSERT_NE(cancel, nullptr);
    speak("A", kSoundPriorityText, 0);
    ASSERT_TRUE(server.waitForSpoken(1));
    speak("held", kSoundPriorityText, 1);  // dropped with the rest
    EXPECT_EQ(cancel(), 0);
    for (auto until = std::chrono::steady_clock::now() + 10s;
         !contains(server.commands(), "CANCEL SELF") && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(contains(server.commands(), "CANCEL SELF")) << testing::PrintToString(server.commands());
    speak("B", kSoundPriorityText, 0);
    ASSERT_TRUE(server.waitForSpoken(2));
    EXPECT_EQ(server.spoken().back(), "B");
}

TEST(SpeechDispatcherPlugin, FinishWaitsForTheEndOfTheLastMessage)
{
    const auto speak = speechDispatcherEntry<SoundSpeakFn>(SoundLibrary::Speak);
    const auto finish = speechDispatcherEntry<SoundFinishFn>(SoundLibrary::Finish);
    ASSERT_NE(finish, nullptr);
    {
        // The service reports each message said: finish returns once it is.
        FakeSpeechServer server(false, true);
        speak(kClearSjis, kSoundPriorityText, 0);
        EXPECT_EQ(finish(10000), 0);
        EXPECT_EQ(server.spoken(), (std::vector<std::string>{kClearUtf8}));
    }
    {
        // The service never says it ended: finish gives up after its time.
        FakeSpeechServer server;
        speak(kClearSjis, kSoundPriorityText, 0);
        ASSERT_TRUE(server.waitForSpoken(1));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(finish(300), 1);
        EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    }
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
