#include "cli/order_list.h"

#include <array>

#include "cli/order_text.h"
#include "squares/square_store.h"

namespace kalo::cli {

std::optional<std::vector<int>> ParseOrderList(std::string_view text) {
    std::vector<int> orders;
    std::array<bool, squares::kMaxOrder + 1> seen{};
    const auto add = [&](int order) {
        if (!seen[static_cast<std::size_t>(order)]) orders.push_back(order);
        seen[static_cast<std::size_t>(order)] = true;
    };
    while (true) {
        const auto comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        const auto dash = part.find('-');  // orders are never negative, so a dash is a range
        if (dash == std::string_view::npos) {
            const auto order = ParseOrder(part);
            if (!order) return std::nullopt;
            add(*order);
        } else {
            const auto first = ParseOrder(part.substr(0, dash));
            const auto last = ParseOrder(part.substr(dash + 1));
            if (!first || !last || *first > *last) return std::nullopt;
            for (int order = *first; order <= *last; ++order) add(order);
        }
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return orders;
}

std::string OrderListError(std::string_view text) {
    return "kalo: invalid order list '" + std::string(text) + "': give orders from " +
           std::to_string(squares::kMinOrder) + " to " + std::to_string(squares::kMaxOrder) +
           " and rising ranges such as 3-250, separated by commas";
}

}  // namespace kalo::cli
