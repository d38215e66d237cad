#pragma once
// Runs a program (no shell involved) and collects its exit code, standard output and standard error.
// Used by tests that drive the command-line tool or check our files with independent readers.

#include <string>
#include <vector>

namespace kalo::testing {

struct TProcessResult {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

TProcessResult RunProcess(const std::vector<std::string>& arguments);

// Debian's own interpreter: the packaged readers (olefile, xlrd) are only on its path.
inline constexpr const char* kSystemPython = "/usr/bin/python3";

// The source tree, for scripts and fixtures the tests use.
std::string SourceDir();

}  // namespace kalo::testing
