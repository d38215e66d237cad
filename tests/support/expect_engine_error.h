#pragma once
// The one assertion for the engine's errors: the action must raise EEngineError with exactly this message.
// A failure is reported at the line that called the assertion, and an exception of any other type is a
// failure of the test, not an escape from it.

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>

#include "kalo/engine_error.h"

namespace kalo::testing {

// file and line default to the caller's (the builtins std::source_location rests on, which every
// compiler here has even where the standard header does not).
template <class TAction>
void ExpectEngineError(TAction&& action, std::string_view message, const char* file = __builtin_FILE(),
                       int line = __builtin_LINE()) {
    try {
        action();
        ADD_FAILURE_AT(file, line) << "no error; expected EEngineError \"" << message << "\"";
    } catch (const EEngineError& error) {
        if (std::string_view(error.what()) != message)
            ADD_FAILURE_AT(file, line) << "EEngineError \"" << error.what() << "\"; expected \"" << message << "\"";
    } catch (const std::exception& error) {
        ADD_FAILURE_AT(file, line) << typeid(error).name() << " \"" << error.what() << "\"; expected EEngineError \""
                                   << message << "\"";
    } catch (...) {
        ADD_FAILURE_AT(file, line) << "an exception of unknown type; expected EEngineError \"" << message << "\"";
    }
}

}  // namespace kalo::testing
