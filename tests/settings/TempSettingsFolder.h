// SPDX-License-Identifier: LGPL-2.1-or-later
// A fresh folder for a settings file, removed with everything in it.
#pragma once

#include "settings/Settings.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <stdlib.h>

namespace sorelume::test {

class TempSettingsFolder {
public:
    TempSettingsFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sorelume-settings-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempSettingsFolder() { std::filesystem::remove_all(path_); }
    TempSettingsFolder(const TempSettingsFolder&) = delete;
    TempSettingsFolder& operator=(const TempSettingsFolder&) = delete;

    // The folder with its trailing separator, as the program passes it.
    std::string folder() const { return path_.string() + "/"; }
    std::filesystem::path file() const { return path_ / kSettingsFileName; }

    void write(const std::string& bytes) const { std::ofstream(file(), std::ios::binary) << bytes; }
    std::string read() const
    {
        std::ifstream in(file(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    std::filesystem::path path_;
};

} // namespace sorelume::test
