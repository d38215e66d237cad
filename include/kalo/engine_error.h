#pragma once
// The one error type of the workbook engine. Its message is the text users see, exactly as worded.

#include <stdexcept>
#include <string>

namespace kalo {

class EEngineError : public std::runtime_error {
public:
    explicit EEngineError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace kalo
