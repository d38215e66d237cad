/*
 * Writes the status text to standard error, which must be a terminal; Show stays quiet for 400 ms
 * after construction, then keeps 100 ms between its updates.
 */
#include "progress.h"

#include <unistd.h>

#include <iostream>

namespace kalo::xlstool {

namespace {
constexpr auto kMoment = std::chrono::milliseconds(400);
constexpr auto kInterval = std::chrono::milliseconds(100);
}  // namespace

TProgress::TProgress()
    : FTerminal(isatty(STDERR_FILENO) == 1), FStart(std::chrono::steady_clock::now()), FLast(FStart) {}

void TProgress::Show(const std::string& text) {
    if (!FTerminal) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - FStart < kMoment || now - FLast < kInterval) return;
    FLast = now;
    ShowNow(text);
}

void TProgress::ShowNow(const std::string& text) {
    if (!FTerminal) return;
    std::cerr << "\r\033[Kkalo-xls: " << text << std::flush;
    FShown = true;
}

void TProgress::Clear() {
    // FShown is set only on a terminal, so redirected output gets no escape sequence from here.
    if (!FShown) return;
    std::cerr << "\r\033[K" << std::flush;
    FShown = false;
}

}  // namespace kalo::xlstool
