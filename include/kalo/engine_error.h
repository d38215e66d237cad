#pragma once
// The one error type of the workbook engine. Its message is the text users see, exactly as worded.

#include <stdexcept>
#include <string>

#include "kalo/export.h"

namespace kalo {

// What every refused call and every bad file raises; what() is the message.
class KALO_API EEngineError : public std::runtime_error {
public:
    explicit EEngineError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace kalo
