#pragma once
// A failure the tool reports as its one line on standard error, with the exit code it ends with.

#include <stdexcept>
#include <string>

namespace kalo::xlstool {

inline constexpr int kExitFailure = 1;  // a file failed
inline constexpr int kExitUsage = 2;    // bad arguments

class EToolError : public std::runtime_error {
public:
    explicit EToolError(const std::string& message, int exitCode = kExitFailure)
        : std::runtime_error(message), FExitCode(exitCode) {}
    int ExitCode() const { return FExitCode; }

private:
    int FExitCode;
};

}  // namespace kalo::xlstool
