// The workbook engine on any file: load it, read every cell of every worksheet with its format, save it
// to memory, load the saved bytes again and find the same sheets, cells, values and formats. Half the
// inputs (by size) also take one new cell before the save, so that edits on foreign files are tried
// too. Refusing the input at load is fine; a loaded workbook that refuses to save (what loads must
// save), or a saved file that does not load again or loads with other contents, is a fault.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <map>
#include <vector>

#include "fuzz_support.h"
#include "kalo/memory_stream.h"
#include "xls/records/cells.h"
#include "xls/records/sheet.h"
#include "xls/records/workbook.h"
#include "kalo/xls_workbook_file.h"

namespace {

using kalo::fuzz::Fail;
using kalo::fuzz::Require;
using namespace kalo::xls;

struct TSeenCell {
    std::size_t Sheet;
    int Row;
    int Col;
    TCellValue Value;
};

struct TSeenBook {
    std::size_t Sheets = 0;
    int SheetEntries = 0;
    std::vector<TSeenCell> Cells;
    std::map<int, TCellFormat> Formats;  // by XF, each read once
};

// Reads only the cells there are, so that the work is bounded by the file's size, never by the
// range its DIMENSIONS record claims.
TSeenBook Walk(TXlsWorkbookFile& aFile) {
    TSeenBook seen;
    TWorkbook& workbook = *aFile.GetTWorkbook();
    seen.Sheets = workbook.Sheets().Count();
    seen.SheetEntries = aFile.SheetCount();
    std::vector<int> columns;
    for (std::size_t sheet = 0; sheet < seen.Sheets; ++sheet) {
        if (!workbook.IsWorksheet(sheet)) continue;
        aFile.SetActiveSheet(static_cast<int>(sheet) + 1);
        const TCellList& list = workbook.WorkSheets(sheet).Cells().CellList();
        // Rows never written are skipped whole: a cell in the last row costs one row, not 65,536.
        list.ForEachRow([&](std::size_t aRow, const TCellRecordList& aCells) {
            // Reading a cell may sort its row, so the columns are taken first.
            columns.clear();
            for (const TCell& cell : aCells.Cells()) columns.push_back(cell.Col());
            for (const int col : columns) {
                TCellValue value = aFile.GetCellValueX(static_cast<int>(aRow) + 1, col + 1);
                if (value.XF >= 0 && !seen.Formats.contains(value.XF)) {
                    seen.Formats.emplace(value.XF, aFile.GetFormatList(value.XF));
                }
                seen.Cells.push_back({sheet, static_cast<int>(aRow), col, std::move(value)});
            }
        });
    }
    return seen;
}

void Compare(const TSeenBook& aBefore, const TSeenBook& aAfter) {
    Require(aBefore.Sheets == aAfter.Sheets && aBefore.SheetEntries == aAfter.SheetEntries,
            "the saved file has another number of sheets");
    for (std::size_t i = 0; i < std::min(aBefore.Cells.size(), aAfter.Cells.size()); ++i) {
        const TSeenCell& a = aBefore.Cells[i];
        const TSeenCell& b = aAfter.Cells[i];
        if (!(a.Sheet == b.Sheet && a.Row == b.Row && a.Col == b.Col && kalo::fuzz::SameValue(a.Value.Value, b.Value.Value) &&
              a.Value.XF == b.Value.XF)) {
            std::fprintf(stderr, "cell %zu: sheet %zu row %d col %d xf %d '%s' became sheet %zu row %d col %d xf %d '%s'\n", i,
                         a.Sheet, a.Row, a.Col, a.Value.XF, a.Value.Value.ToText().c_str(), b.Sheet, b.Row, b.Col,
                         b.Value.XF, b.Value.Value.ToText().c_str());
        }
        Require(a.Sheet == b.Sheet && a.Row == b.Row && a.Col == b.Col, "a cell of the saved file moved");
        Require(kalo::fuzz::SameValue(a.Value.Value, b.Value.Value), "a cell of the saved file has another value");
        Require(a.Value.XF == b.Value.XF && a.Value.IsFormula == b.Value.IsFormula,
                "a cell of the saved file has another format or kind");
    }
    Require(aBefore.Cells.size() == aAfter.Cells.size(), "the saved file has another number of cells");
    Require(aBefore.Formats == aAfter.Formats, "a format of the saved file differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    TXlsWorkbookFile file;
    file.Connect();
    TSeenBook before;
    const bool loaded = kalo::fuzz::Accepts([&] {
        kalo::TMemoryStream in(kalo::fuzz::Bytes(aData, aSize));
        file.LoadFromStream(in);
        if (aSize % 2 == 1 && file.GetTWorkbook()->Sheets().Count() > 0) {
            file.SetActiveSheet(1);
            file.SetCellValue(static_cast<int>(1 + aSize % 300), static_cast<int>(1 + aSize % 11), TVariant(0.5));
        }
        before = Walk(file);
    });
    if (!loaded) return 0;

    kalo::TMemoryStream saved;
    kalo::fuzz::MustSucceed("a loaded workbook refuses to save", [&] { file.Save(true, "", {}, {}, &saved); });

    TXlsWorkbookFile again;
    again.Connect();
    try {
        kalo::TMemoryStream in(saved.TakeData());
        again.LoadFromStream(in);
        Compare(before, Walk(again));
    } catch (const kalo::EEngineError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        Fail("a saved workbook does not load again");
    }
    return 0;
}
