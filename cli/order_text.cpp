#include "cli/order_text.h"

#include <charconv>

#include "squares/square_store.h"

namespace kalo::cli {

namespace {

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<int> ParseOrder(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < squares::kMinOrder || value > squares::kMaxOrder) return std::nullopt;
    return static_cast<int>(value);
}

std::string OrderError(std::string_view text) {
    return "kalo: invalid order '" + std::string(text) + "': the order must be a whole number from " +
           std::to_string(squares::kMinOrder) + " to " + std::to_string(squares::kMaxOrder);
}

}  // namespace kalo::cli
