#pragma once
// What a file that is not an Excel 97-2003 workbook is, told from its first bytes: the line the tool
// shows instead of the engine's error. The compound files among them are told apart only after the
// engine refused one (see DiagnoseCompoundFile).

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "kalo/stream.h"

namespace kalo::xlstool {

// None for a compound file (the container of an .xls workbook), which the engine is to read;
// otherwise what the file is: "an empty file", "an HTML file", ...
std::optional<std::string> SniffFileKind(std::span<const std::uint8_t> head, std::uint64_t fileSize);

// Why the engine refused a compound file, when the file shows it: a workbook of Excel 5.0/95, an
// encrypted one (FILEPASS), another kind of document, a cut file. None when nothing more is known.
std::optional<std::string> DiagnoseCompoundFile(TStream& file);

}  // namespace kalo::xlstool
