#pragma once
// What a sheet of a workbook is, and whether a spreadsheet program shows its tab.

#include <cstdint>

namespace kalo::xls {

// What a sheet holds.
enum class TSheetKind : std::uint8_t {
    skWorksheet,  // cells; the only kind whose cells, sizes and formats the interface reads and writes
    skChart,      // a chart on a sheet of its own
    skMacro,      // an Excel 4.0 macro sheet or a module sheet
    skDialog,     // an Excel 5.0 dialog sheet
    skOther       // a kind this engine does not know; carried as it is
};

// Whether a sheet's tab shows.
enum class TSheetVisible : std::uint8_t {
    sv_Visible,     // shown
    sv_Hidden,      // the user can show it again
    sv_VeryHidden   // only a program can show it again
};

}  // namespace kalo::xls
