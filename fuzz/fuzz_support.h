#pragma once
// What every fuzz target shares: the engine's own error is the right answer to bad input and ends the
// run quietly; anything else (another exception, a sanitizer report, a lost value) is a fault.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "kalo/engine_error.h"
#include "kalo/variant.h"

namespace kalo::fuzz {

// A finding that no sanitizer sees: data lost or changed on a round trip. Aborts, so that libFuzzer
// keeps the input.
[[noreturn]] inline void Fail(const char* aWhat) {
    std::fprintf(stderr, "kalo fuzz fault: %s\n", aWhat);
    std::abort();
}

inline void Require(bool aHolds, const char* aWhat) {
    if (!aHolds) Fail(aWhat);
}

// Runs aStep; the engine's error ends the input as refused (false), other exceptions escape to
// libFuzzer as faults.
template <class F>
bool Accepts(F&& aStep) {
    try {
        aStep();
        return true;
    } catch (const EEngineError&) {
        return false;
    }
}

// Runs a step that must not be refused: the engine's error there is a fault, reported as aWhat.
template <class F>
void MustSucceed(const char* aWhat, F&& aStep) {
    try {
        aStep();
    } catch (const EEngineError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        Fail(aWhat);
    }
}

// Equal as a file keeps them: the same kind, numbers to the bit (a NaN read back is the NaN written).
inline bool SameValue(const xls::TVariant& a, const xls::TVariant& b) {
    if (a.Type() != b.Type()) return false;
    if (a.IsString()) return a.AsString() == b.AsString();
    return std::bit_cast<std::uint64_t>(a.AsDouble()) == std::bit_cast<std::uint64_t>(b.AsDouble());
}

inline std::vector<std::uint8_t> Bytes(const std::uint8_t* aData, std::size_t aSize) {
    return aSize ? std::vector<std::uint8_t>(aData, aData + aSize) : std::vector<std::uint8_t>{};
}

}  // namespace kalo::fuzz
