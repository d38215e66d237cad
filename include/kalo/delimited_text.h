#pragma once
// Writing a sheet's values as delimited text (comma- or semicolon-separated values, tab-delimited
// text): UTF-8, one line per row ended by CR LF, numbers in the C locale in the fewest digits that read
// back to the same double, written positionally from 1e-6 up to below 1e21 (5000000, 0.0001) and in
// the exponent form beyond (1e-07, 1e+21), texts quoted as RFC 4180 does when they hold the separator,
// a double quote, a line break (a CR or an LF alone among them), or blanks at either end.

#include <cstddef>
#include <string>

#include "kalo/export.h"

namespace kalo::xls {

// What a TSheetValue holds.
enum class TSheetValueKind { Empty, Number, Boolean, Text };

// One value of a sheet as delimited text writes it.
struct TSheetValue {
    TSheetValueKind Kind = TSheetValueKind::Empty;
    double Number = 0;
    bool Boolean = false;
    std::u16string Text;  // Text: the text; also the error texts ("#N/A", ...) of error cells
};

// The values of one sheet, 0-based, inside the rectangle the sheet uses.
class KALO_API TSheetValueSource {
public:
    virtual ~TSheetValueSource() = default;
    // False for a sheet without values; otherwise the used rectangle, last row and column included.
    virtual bool UsedRange(int& firstRow, int& firstCol, int& lastRow, int& lastCol) const = 0;
    virtual TSheetValue Value(int row, int col) const = 0;
};

// The text of the used rectangle; cells before it are not written (the file starts at its corner).
KALO_API std::string WriteDelimitedText(const TSheetValueSource& source, char16_t separator);

// Room for the field of any number.
inline constexpr std::size_t kMaxNumberFieldSize = 32;

// The field of a number (as AppendDelimitedField writes it: empty for NaN and the infinities) written at
// out, which has room for kMaxNumberFieldSize characters; returns its end. For a writer that keeps a
// buffer of its own.
KALO_API char* WriteNumberField(char* out, double number);

// One field as written between separators.
KALO_API void AppendDelimitedField(std::string& out, const TSheetValue& value, char16_t separator);

}  // namespace kalo::xls
