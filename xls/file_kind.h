#pragma once
// What a file that is no Excel 97-2003 workbook is, told from its bytes once a load refused it: the
// message the workbook file raises in place of the load's own. Asked only after a failure, so a load
// that succeeds reads nothing twice.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "base/engine_messages.h"

namespace kalo {
class TStream;
}

namespace kalo::xls {

// What the file is when its first bytes (aHead, of a file of aSize bytes) show plainly that it is no
// compound file (the container of an .xls workbook), or a compound file cut short of what its header
// names; none for a compound file that looks whole, which only reading it tells more of.
std::optional<msg::TFileKind> SniffFileKind(std::span<const std::uint8_t> aHead, std::uint64_t aSize);

// Why the compound file that starts at the stream's current position is no workbook the engine reads,
// when its directory or its workbook stream shows it: a workbook of Excel 5.0/95, an encrypted one,
// another kind of document, a cut file. None when nothing more is known.
std::optional<msg::TFileKind> DiagnoseCompoundFile(TStream& aFile);

// Both, for the bytes of aStream from aStart on. Never fails: what it cannot read tells nothing.
std::optional<msg::TFileKind> DiagnoseStream(TStream& aStream, std::int64_t aStart);

// The same for the file aPath, whose bytes aFile holds: a folder is told by its path.
std::optional<msg::TFileKind> DiagnoseFile(const std::filesystem::path& aPath, TStream& aFile);

}  // namespace kalo::xls
