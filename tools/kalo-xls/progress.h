#pragma once
// The progress line on a terminal, rewritten in place; nothing when standard error is not one, and
// nothing for work done within a moment.

#include <chrono>
#include <string>

namespace kalo::xlstool {

class TProgress {
public:
    TProgress();
    ~TProgress() { Clear(); }
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    // Shows the text once the work has taken longer than a moment; at most ten times a second.
    void Show(const std::string& text);
    // Shows the text at once: a step that is known to be slow (loading a large file).
    void ShowNow(const std::string& text);
    void Clear();

private:
    bool FTerminal;
    bool FShown = false;
    std::chrono::steady_clock::time_point FStart;
    std::chrono::steady_clock::time_point FLast;
};

}  // namespace kalo::xlstool
