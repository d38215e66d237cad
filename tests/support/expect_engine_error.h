#pragma once
// The one assertion for the engine's errors: the action must raise EEngineError with exactly this message
// (and, given a message of the engine, its code).
// A failure is reported at the line that called the assertion, and an exception of any other type is a
// failure of the test, not an escape from it.

#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <typeinfo>

#include "kalo/engine_error.h"

namespace kalo {

// gtest shows a code as its number.
inline void PrintTo(TEngineErrorCode aCode, std::ostream* aOut) { *aOut << static_cast<int>(aCode); }

}  // namespace kalo

namespace kalo::testing {

namespace detail {

// aCode: the code the error must carry too, when given.
template <class TAction>
void CheckEngineError(TAction&& action, std::string_view message, std::optional<TEngineErrorCode> aCode,
                      const char* file, int line) {
    try {
        action();
        ADD_FAILURE_AT(file, line) << "no error; expected EEngineError \"" << message << "\"";
    } catch (const EEngineError& error) {
        if (std::string_view(error.what()) != message)
            ADD_FAILURE_AT(file, line) << "EEngineError \"" << error.what() << "\"; expected \"" << message << "\"";
        else if (aCode && error.Code() != *aCode)
            ADD_FAILURE_AT(file, line) << "EEngineError \"" << error.what() << "\" with code "
                                       << static_cast<int>(error.Code()) << "; expected code "
                                       << static_cast<int>(*aCode);
    } catch (const std::exception& error) {
        ADD_FAILURE_AT(file, line) << typeid(error).name() << " \"" << error.what() << "\"; expected EEngineError \""
                                   << message << "\"";
    } catch (...) {
        ADD_FAILURE_AT(file, line) << "an exception of unknown type; expected EEngineError \"" << message << "\"";
    }
}

}  // namespace detail

// file and line default to the caller's (the builtins std::source_location rests on, which every
// compiler here has even where the standard header does not).
template <class TAction>
void ExpectEngineError(TAction&& action, std::string_view message, const char* file = __builtin_FILE(),
                       int line = __builtin_LINE()) {
    detail::CheckEngineError(action, message, std::nullopt, file, line);
}

// The same with the message's code checked as well as its text.
template <class TAction>
void ExpectEngineError(TAction&& action, const TEngineMessage& message, const char* file = __builtin_FILE(),
                       int line = __builtin_LINE()) {
    detail::CheckEngineError(action, message.Text, message.Code, file, line);
}

}  // namespace kalo::testing
