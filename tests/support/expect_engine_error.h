#pragma once
// The one assertion for the engine's errors: the action must raise EEngineError with exactly this message.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/engine_error.h"

namespace kalo::testing {

template <class TAction>
void ExpectEngineError(TAction&& action, std::string_view message) {
    try {
        action();
        ADD_FAILURE() << "no error; expected \"" << message << "\"";
    } catch (const EEngineError& error) {
        EXPECT_EQ(std::string(error.what()), message);
    }
}

}  // namespace kalo::testing
