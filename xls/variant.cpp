/*
 * Turns a cell's value into UTF-8 text: empty and null give an empty string, and numbers take the
 * shortest form within 15 significant digits.
 */
#include "kalo/variant.h"

#include "kalo/utf_text.h"

#include <cstdio>

namespace kalo::xls {

std::string TVariant::ToText() const {
    switch (FType) {
    case TVarType::Empty:
    case TVarType::Null:
        return {};
    case TVarType::Boolean:
        return FInt != 0 ? "True" : "False";
    case TVarType::String:
        return Utf16ToUtf8(FString);
    case TVarType::Error:
        return "Error " + std::to_string(FInt);
    default:
        break;
    }
    if (IsIntegerKind()) return std::to_string(FInt);
    char text[40];
    // 0.1 + 0.2 prints as 0.3.
    std::snprintf(text, sizeof text, "%.15g", FFloat);  // "C" locale: the engine never sets another
    return text;
}

}  // namespace kalo::xls
