// SPDX-License-Identifier: LGPL-2.1-or-later
// The input of sorelume-cli: a FILE (a regular file or a pipe) or standard
// input (anything but a folder), refused up front otherwise and checked for
// read errors afterwards.
#pragma once

#include <cstdio>
#include <string>

namespace sorelume {

class InputFile {
public:
    // Opens path for reading; an empty path or "-" is standard input. When
    // it cannot be used, file() is null and problem() says why.
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::FILE* file() const { return file_; }
    // "cannot read NAME: REASON", for the message.
    const std::string& problem() const { return problem_; }
    // "standard input" or the path given.
    const std::string& name() const { return name_; }
    // After reading: true when reading stopped at the end of the text and
    // not at an error, which problem() then describes.
    bool readToTheEnd();

private:
    void refuse(int error);

    std::string name_;
    std::FILE* file_ = nullptr;
    bool owned_ = false;
    std::string problem_;
};

// Makes sure descriptors 0 and 2 are open (on /dev/null when they were
// closed), so that no file this program opens takes their place; false
// when standard output (1) is closed, where nothing could be written.
bool standardOutputOpen();

} // namespace sorelume
