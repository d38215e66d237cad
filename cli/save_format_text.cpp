#include "cli/save_format_text.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace kalo::cli {

std::optional<xls::TSaveFormat> ParseSaveFormat(std::string_view text) {
    static constexpr std::pair<std::string_view, xls::TSaveFormat> kNames[] = {
        {"xls", xls::TSaveFormat::sfXls},
        {"csv", xls::TSaveFormat::sfCsvComma},
        {"semicolon", xls::TSaveFormat::sfCsvSemicolon},
        {"tab", xls::TSaveFormat::sfTabDelimited},
    };
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [name, format] : kNames)
        if (lower == name) return format;
    return std::nullopt;
}

std::string SaveFormatError(std::string_view text) {
    return "invalid format '" + std::string(text) + "': give xls, csv, semicolon or tab";
}

}  // namespace kalo::cli
