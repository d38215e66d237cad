#pragma once
// The conversion of an edit box's text to a whole number: an optional sign and decimal digits, within
// the range of a 32-bit integer, nothing else (no blanks, no other bases).

#include <QString>
#include <cstdint>
#include <stdexcept>

namespace kalo::app {

class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws EConvertError "'<text>' is not a valid integer value" for anything else.
std::int32_t StrToInt(const QString& text);

}  // namespace kalo::app
