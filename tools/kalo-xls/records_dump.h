#pragma once
// What `kalo-xls records` prints: every record of the workbook stream (offset, id, name, size; with
// its data in hexadecimal on request), a line where each substream starts; or the compound file's
// directory.

#include <cstdio>
#include <string>

#include "kalo/stream.h"

namespace kalo::xlstool {

// The engine's error when the file has no readable workbook stream; the records before a record cut
// short are written first.
void DumpRecords(TStream& file, bool hex, std::string& out);

// A line per directory entry: index, type, size and path ("Root Entry", "Workbook", "_VBA_PROJECT_CUR/VBA").
void DumpContainer(TStream& file, std::string& out);

}  // namespace kalo::xlstool
