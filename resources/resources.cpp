/*
 * Serves the workbook bytes by name, building them on the first matching request and returning
 * views of that one copy afterwards.
 */
#include "resources/resources.h"

#include <algorithm>
#include <vector>

#include "resources/empty_workbook.h"

namespace kalo::resources {

namespace {

bool SameName(std::string_view a, std::string_view b) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return upper(x) == upper(y); });
}

}  // namespace

std::span<const std::uint8_t> FindResource(std::string_view name) {
    if (SameName(name, "EMPTYWORKBOOK")) {
        // The returned span points into this vector, so it has to outlive the call.
        static const std::vector<std::uint8_t> emptyWorkbook = BuildEmptyWorkbook();
        return emptyWorkbook;
    }
    return {};
}

}  // namespace kalo::resources
