/*
 * Builds the message texts for failed loads and invalid cell access, and throws each one as an
 * EEngineError. None of these functions returns, so a caller needs no fallback value after the
 * call.
 */
#include "xls/records/record_error.h"

#include <cstdio>

#include "base/engine_error.h"

namespace kalo::xls {

void RaiseInvalidRecord(unsigned aId) {
    char text[64];
    // The longest text, with eight hex digits, takes 36 characters and a terminator, so it fits in
    // 64.
    std::snprintf(text, sizeof text, "Record with ID 0x%x is invalid", aId);
    throw EEngineError(text);
}

void RaiseFileInvalid() { throw EEngineError("Error reading Excel records. File invalid"); }

void RaiseInvalidRow(long long aRow) { throw EEngineError("Invalid Row (" + std::to_string(aRow) + ")"); }

void RaiseInvalidColumn(long long aCol) {
    throw EEngineError("Invalid Column (" + std::to_string(aCol) + ")");
}

void RaiseInvalidCellValue(const std::string& aText) {
    throw EEngineError("Invalid cell value: \"" + aText + "\"");
}

void RaiseSheetNumberInvalid(long long aIndex, long long aMin, long long aMax) {
    throw EEngineError("Sheet number \"" + std::to_string(aIndex) + "\" invalid. Must be between " +
                       std::to_string(aMin) + " and " + std::to_string(aMax));
}

void RaiseSectionNotLoaded() { throw EEngineError("A section of the workbook is not loaded"); }

}  // namespace kalo::xls
