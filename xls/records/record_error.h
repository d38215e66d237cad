#pragma once
// Messages raised by the loaders and cell store of the record model, with their values filled in.

#include <string>

namespace kalo::xls {

[[noreturn]] void RaiseInvalidRecord(unsigned aId);  // "Record with ID 0x%x is invalid"
[[noreturn]] void RaiseFileInvalid();                // "Error reading Excel records. File invalid"
[[noreturn]] void RaiseInvalidRow(long long aRow);   // "Invalid Row (%d)"
[[noreturn]] void RaiseInvalidColumn(long long aCol);  // "Invalid Column (%d)"
[[noreturn]] void RaiseInvalidCellValue(const std::string& aText);  // "Invalid cell value: \"%s\""
[[noreturn]] void RaiseSheetNumberInvalid(long long aIndex, long long aMin, long long aMax);
[[noreturn]] void RaiseSectionNotLoaded();  // "A section of the workbook is not loaded"

}  // namespace kalo::xls
