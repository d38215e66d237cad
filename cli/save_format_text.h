#pragma once
// The file formats named on the command line for --format.

#include <optional>
#include <string>
#include <string_view>

#include "kalo/workbook_file.h"

namespace kalo::cli {

// "xls", "csv" (comma-separated), "semicolon" (semicolon-separated) or "tab" (tab-separated), in
// any case; anything else is empty.
std::optional<xls::TSaveFormat> ParseSaveFormat(std::string_view text);

// The message (without the program's prefix) for a name that is not accepted.
std::string SaveFormatError(std::string_view text);

}  // namespace kalo::cli
