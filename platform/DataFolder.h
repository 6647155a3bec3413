// SPDX-License-Identifier: LGPL-2.1-or-later
// The data files of a folder on disk, for the engine's loader.
#pragma once

#include "engine/Dictionary.h"

#include <string>

namespace sorelume {

// Opens a file without waiting (a FIFO put in place of a data file never
// holds the start) and takes it only when the opened file is a regular one:
// a folder, a pipe or a device counts as missing.
class DataFolder final : public DataFileSource {
public:
    // folder: with or without a final '/'; empty for the working folder.
    explicit DataFolder(std::string folder);
    bool read(const char* name, std::size_t limit, std::string& bytes) override;

private:
    std::string folder_;
};

// loadDictionaries() on the files of folder.
LoadResult loadDictionaries(Dictionary& dictionary, const std::string& folder);

} // namespace sorelume
