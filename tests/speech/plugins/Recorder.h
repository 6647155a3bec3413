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
    }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    ~Recorder() { ::dlclose(handle_); }  // drops only the reference taken here

    // The texts spoken so far (Shift-JIS), in order.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < count_(); ++i)
            out.emplace_back(text_(i));
        return out;
    }
    std::vector<int> modes() const
    {
        std::vector<int> out;
        for (int i = 0; i < count_(); ++i)
            out.push_back(mode_(i));
        return out;
    }
    // The texts spoken so far; the record starts anew.
    std::vector<std::string> take()
    {
        std::vector<std::string> out = texts();
        clear_();
        return out;
    }

private:
    void* handle_ = nullptr;
    int (*count_)() = nullptr;
    const char* (*text_)(int) = nullptr;
    int (*mode_)(int) = nullptr;
    void (*clear_)() = nullptr;
};

} // namespace sorelume::test
