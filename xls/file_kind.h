#pragma once
// What a file that is no Excel 97-2003 workbook is, told from its bytes once a load refused it: the
// message the workbook file raises in place of the load's own. Asked only after a failure, so a load
// that succeeds reads nothing twice.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "base/engine_messages.h"

namespace kalo {
class TStream;
}

namespace kalo::xls {

// What the bytes of aStream from aStart on are, when they show it: told first from the first bytes (a
// zip archive, HTML, text, an empty file, a compound file cut short of what its header names), then,
// for a compound file (the container of an .xls workbook), from its directory and its workbook stream
// (a workbook of Excel 5.0/95, an encrypted one, another kind of document, a file cut inside). None
// when nothing more is known than the load's error. Never fails: what it cannot read tells nothing.
std::optional<msg::TFileKind> DiagnoseStream(TStream& aStream, std::int64_t aStart);

// The same for the file aPath, whose bytes aFile holds: a folder is told by its path.
std::optional<msg::TFileKind> DiagnoseFile(const std::filesystem::path& aPath, TStream& aFile);

}  // namespace kalo::xls
