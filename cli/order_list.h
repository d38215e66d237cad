#pragma once
// Lists of orders typed on the command line: "3-250", "3,5,9-12".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalo::cli {

// Orders and rising ranges of orders, separated by commas, each order a whole number from
// kMinOrder to kMaxOrder (blanks around the parts allowed). The orders come in the order written,
// each once. Anything else, an empty list included, is empty.
std::optional<std::vector<int>> ParseOrderList(std::string_view text);

// The one-line message for a list that is not accepted.
std::string OrderListError(std::string_view text);

}  // namespace kalo::cli
