#pragma once
// The records of a saved workbook compared with the original's as the corpus tests compare them: each
// substream's records as lines, with the changes a save is meant to make applied to both sides.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kalo::xls {

// The bytes of the file's "Workbook" stream.
std::vector<std::uint8_t> WorkbookStream(const std::filesystem::path& aPath);

// One line per record and what belongs to it ("id/size ... data... #hash"), substream by substream.
std::vector<std::vector<std::string>> ComparableRecords(const std::vector<std::uint8_t>& aStream);

// Whether records of this id are cells (those of a row, MULRK and MULBLANK included).
bool IsCellRecord(std::uint16_t aId);

// The lines between the common head and tail of the two, for a failure message.
std::string RecordsDifference(const std::vector<std::string>& aActual, const std::vector<std::string>& aExpected);

}  // namespace kalo::xls
