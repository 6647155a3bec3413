// SPDX-License-Identifier: LGPL-2.1-or-later
// Reads what the recording libSoundp.so was asked to say. The library must
// already be loaded (by the program's speech binding) from folder.
#pragma once

#include <dlfcn.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sorelume::test {

class Recorder {
public:
    explicit Recorder(const std::string& folder)
    {
        const std::string path = folder + "libSoundp.so";
        handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle_)
            throw std::runtime_error("recording libSoundp.so is not loaded: " + path);
        count_ = reinterpret_cast<int (*)()>(::dlsym(handle_, "RecorderCount"));
        text_ = reinterpret_cast<const char* (*)(int)>(::dlsym(handle_, "RecorderText"));
        mode_ = reinterpret_cast<int (*)(int)>(::dlsym(handle_, "RecorderMode"));
        clear_ = reinterpret_cast<void (*)()>(::dlsym(handle_, "RecorderClear"));
        priority_ = reinterpret_cast<int (*)(int)>(::dlsym(handle_, "RecorderPriority"));
        more_ = reinterpret_cast<int (*)(int)>(::dlsym(handle_, "RecorderMore"));
        finishCalls_ = reinterpret_cast<int (*)()>(::dlsym(handle_, "RecorderFinishCalls"));
    }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    ~Recorder() { ::dlclose(handle_); }  // drops only the reference taken here

    // The texts spoken so far (Shift-JIS), in order, through either entry.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < count_(); ++i) {
            if (!isCancel(i) && !isEnd(i))
                out.emplace_back(text_(i));
        }
        return out;
    }
    // The modes of the texts given to SoundMessage (-1 for SoundSpeak).
    std::vector<int> modes() const
    {
        std::vector<int> out;
        for (int i = 0; i < count_(); ++i) {
            if (!isCancel(i) && !isEnd(i))
                out.push_back(mode_(i));
        }
        return out;
    }
    // Every call in order, as "TEXT@PRIORITY" for SoundSpeak ("+" after it
    // when more texts of the utterance follow, "end@PRIORITY" for an empty
    // last part), "TEXT" for SoundMessage and "cancel" for SoundCancel.
    std::vector<std::string> calls() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < count_(); ++i) {
            if (isCancel(i))
                out.emplace_back("cancel");
            else if (isEnd(i))
                out.push_back("end@" + std::to_string(priority_(i)));
            else if (mode_(i) >= 0)
                out.emplace_back(text_(i));
            else
                out.push_back(std::string(text_(i)) + "@" + std::to_string(priority_(i)) + (more_(i) ? "+" : ""));
        }
        return out;
    }
    int finishCalls() const { return finishCalls_ ? finishCalls_() : 0; }
    // The texts spoken so far; the record starts anew.
    std::vector<std::string> take()
    {
        std::vector<std::string> out = texts();
        clear_();
        return out;
    }

private:
    bool isCancel(int i) const { return mode_(i) < 0 && priority_ && priority_(i) < 0; }
    // An empty last part of SoundSpeak only ends its utterance.
    bool isEnd(int i) const { return mode_(i) < 0 && priority_ && priority_(i) >= 0 && !more_(i) && !*text_(i); }

    void* handle_ = nullptr;
    int (*count_)() = nullptr;
    const char* (*text_)(int) = nullptr;
    int (*mode_)(int) = nullptr;
    void (*clear_)() = nullptr;
    int (*priority_)(int) = nullptr;
    int (*more_)(int) = nullptr;
    int (*finishCalls_)() = nullptr;
};

} // namespace sorelume::test
