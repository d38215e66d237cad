#pragma once
// Reading orders typed on the command line.

#include <optional>
#include <string>
#include <string_view>

namespace kalo::cli {

// A whole number in kMinOrder..kMaxOrder, surrounding blanks allowed; anything else is empty.
std::optional<int> ParseOrder(std::string_view text);

// The one-line message for an order that is not accepted.
std::string OrderError(std::string_view text);

}  // namespace kalo::cli
