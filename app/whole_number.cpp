#include "app/whole_number.h"

#include <charconv>
#include <string>

namespace kalo::app {

std::int32_t StrToInt(const QString& text) {
    const std::string utf8 = text.toStdString();
    const char* first = utf8.data();
    const char* last = first + utf8.size();
    // from_chars takes a minus but not a plus.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value, 10);
    if (error != std::errc() || end != last || first == last)
        throw EConvertError("'" + utf8 + "' is not a valid integer value");
    return value;
}

}  // namespace kalo::app
