#pragma once
// A sheet's values as delimited text written to a file as it is made (a large sheet is never held
// whole in memory): UTF-8, RFC 4180 quoting and CR LF line ends, each field as the engine's
// delimited-text writer writes it.

#include <cstdio>
#include <functional>
#include <string>

#include "kalo/delimited_text.h"

namespace kalo::xlstool {

// Called now and then with the rows written and the rows in all.
using TRowProgress = std::function<void(int done, int total)>;

// Fails with EToolError naming `shown` when a write fails.
void WriteDelimitedRows(const xls::TSheetValueSource& source, char16_t separator, std::FILE* out,
                        const std::string& shown, const TRowProgress& progress = {});

}  // namespace kalo::xlstool
