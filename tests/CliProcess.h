// SPDX-License-Identifier: LGPL-2.1-or-later
// sorelume-cli run by a test as a user runs it: the real program in a
// process of its own, with a scratch folder for its files, standard input
// from a file and its exit status, output and errors read back. Shared by
// the tests of the command line's faults and of its Braille files.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sorelume::test {

struct CliResult {
    int status = -1; // exit status, or -1 when ended by a signal
    std::string out;
    std::string err;
};

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A new folder under the temporary folder, removed with everything in it.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes bytes to the file called name in the folder.
    std::filesystem::path file(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path_ / name, std::ios::binary) << bytes;
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};

// Runs argv (argv[0] a path) with standard input from in and standard
// output and error written to out and err; beforeExec runs in the child
// last, to change a descriptor, a limit or a signal; afterFork runs in the
// test's process once the child is started (to close its copy of a pipe).
// Returns the exit status, or -1 when a signal ended it.
inline int runProcess(std::vector<std::string> argv, const std::filesystem::path& in,
                      const std::filesystem::path& out, const std::filesystem::path& err,
                      const std::function<void()>& beforeExec = {}, const std::function<void()>& afterFork = {})
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(::open(in.c_str(), O_RDONLY), 0);
        ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        if (beforeExec)
            beforeExec();
        std::vector<char*> pointers;
        for (std::string& a : argv)
            pointers.push_back(a.data());
        pointers.push_back(nullptr);
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    if (afterFork)
        afterFork();
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace sorelume::test
