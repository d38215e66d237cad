// Edits of the cells of shared formulas, array formulas and data tables, on workbooks written record by
// record as Excel writes them: the cells an edit does not touch keep formulas every reader resolves,
// and a change to part of an array or a data table is refused with nothing changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/engine_messages.h"
#include "base/little_endian.h"
#include "base/locale_settings.h"
#include "kalo/memory_stream.h"
#include "kalo/xls_workbook_file.h"
#include "xls/xls_workbook_file_internals.h"
#include "ole2/ole2_file.h"
#include "support/expect_engine_error.h"
#include "support/formula_group_books.h"
#include "xls/records/carried_records.h"
#include "xls/records/cells.h"
#include "xls/records/formula_groups.h"
#include "xls/records/record_ids.h"
#include "xls/records/workbook.h"

namespace kalo::xls {
namespace {

using namespace kalo::testing::formula_books;
using kalo::testing::ExpectEngineError;
using TCells = std::vector<std::pair<int, int>>;  // (row, column), 0-based

struct TSavedRecord {
    std::uint16_t Id;
    TBookBytes Data;
};

// The records of the sheet of a saved workbook (after the second BOF), as written.
std::vector<TSavedRecord> SheetRecords(const TBookBytes& aContainer) {
    TMemoryStream in(aContainer);
    ole2::TOle2File file(in);
    file.SelectStream(u"Workbook");
    TBookBytes stream(static_cast<std::size_t>(file.Length()));
    file.ReadMem(stream.data(), stream.size());
    std::vector<TSavedRecord> records;
    int bofs = 0;
    for (std::size_t pos = 0; pos + 4 <= stream.size();) {
        const std::uint16_t id = get_u16(stream.data(), pos);
        const std::size_t size = get_u16(stream.data(), pos + 2);
        if (id == 0 || pos + 4 + size > stream.size()) break;
        if (id == kIdBOF) ++bofs;
        if (bofs == 2)
            records.push_back({id, TBookBytes(stream.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                                              stream.begin() + static_cast<std::ptrdiff_t>(pos + 4 + size))});
        pos += 4 + size;
    }
    return records;
}

class FormulaGroups : public ::testing::Test {
protected:
    void SetUp() override {
        FSavedLocale = GetLocaleSettings();
        SetLocaleSettings(TLocaleSettings{});
        File.Connect();
    }
    void TearDown() override { SetLocaleSettings(FSavedLocale); }

    static void Load(TXlsWorkbookFile& aFile, const TBookBytes& aBytes) {
        TMemoryStream in(aBytes);
        aFile.LoadFromStream(in);
    }
    TBookBytes Save() {
        TMemoryStream out;
        File.Save(true, "", {}, {}, &out);
        return out.TakeData();
    }
    TCellList& Cells() { return TWorkbookFileInternals::Workbook(File)->WorkSheets(0).Cells().CellList(); }

    // The formula cells of the saved workbook loaded again, each of which must resolve.
    TCells SavedFormulasResolving() {
        TXlsWorkbookFile again;
        again.Connect();
        Load(again, Save());
        const TCellList& cells = TWorkbookFileInternals::Workbook(again)->WorkSheets(0).Cells().CellList();
        EXPECT_EQ(UnresolvedFormulaCells(cells), TCells{});
        TCells formulas;
        cells.ForEachRow([&](std::size_t aRow, const TCellRecordList& aCells) {
            for (const TCell& cell : aCells.Cells())
                if (cell.Kind() == TCellKind::Record && aCells.RecordOf(cell)->GetId() == kIdFormula)
                    formulas.emplace_back(static_cast<int>(aRow), cell.Col());
        });
        return formulas;
    }

    TXlsWorkbookFile File;

private:
    TLocaleSettings FSavedLocale;
};

// --- shared formulas ------------------------------------------------------------------------------

TEST_F(FormulaGroups, CellsOfASharedFormulaKeepTheirFormulasWhateverCellIsOverwrittenOrCleared) {
    struct TCase {
        const char* Name;
        std::vector<int> Rows;  // of column C, set in this order
        bool Clear;
        int OwnerRow;           // the cell the shared formula follows afterwards; -1: none is left
    };
    const TCase cases[] = {
        {"OverwriteTheFirst", {5}, false, 6},
        {"ClearTheFirst", {5}, true, 6},
        {"OverwriteTheSecond", {6}, false, 5},
        {"OverwriteTheFirstTwo", {5, 6}, false, 7},
        {"OverwriteTheLastThenTheFirst", {14, 5}, false, 6},
        {"OverwriteAll", {5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, false, -1},
        {"ClearAll", {14, 13, 12, 11, 10, 9, 8, 7, 6, 5}, true, -1},
    };
    const TBookBytes book = SharedFormulaBook();
    TBookBytes sharedData;
    for (const TSavedRecord& r : SheetRecords(book))
        if (r.Id == kIdShrFmla) sharedData = r.Data;
    ASSERT_FALSE(sharedData.empty());

    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Load(File, book);
        for (const int row : c.Rows) File.SetCellValue(row + 1, kSharedCol + 1, c.Clear ? TVariant() : TVariant(5.0));
        EXPECT_EQ(UnresolvedFormulaCells(Cells()), TCells{});

        TCells expected;
        for (int row = kSharedFirstRow; row <= kSharedLastRow; ++row)
            if (std::find(c.Rows.begin(), c.Rows.end(), row) == c.Rows.end()) expected.emplace_back(row, kSharedCol);
        EXPECT_EQ(SavedFormulasResolving(), expected);

        // The shared formula, its range and tokens as they were, right after its new owner; every cell
        // points at that owner, and keeps its cached result.
        const std::vector<TSavedRecord> records = SheetRecords(Save());
        int shared = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const TSavedRecord& r = records[i];
            if (r.Id == kIdShrFmla) {
                ++shared;
                EXPECT_EQ(r.Data, sharedData);
                ASSERT_GT(i, 0u);
                EXPECT_EQ(records[i - 1].Id, kIdFormula);
                EXPECT_EQ(get_u16(records[i - 1].Data.data(), 0), c.OwnerRow);
            }
            if (r.Id != kIdFormula) continue;
            const int row = get_u16(r.Data.data(), 0);
            EXPECT_EQ(r.Data[22], 0x01);
            EXPECT_EQ(get_u16(r.Data.data(), 23), c.OwnerRow) << "row " << row;
            EXPECT_EQ(get_u16(r.Data.data(), 25), kSharedCol) << "row " << row;
            EXPECT_EQ(get_f64(r.Data.data(), 6), 2024 - (1980 + row));
        }
        EXPECT_EQ(shared, c.OwnerRow < 0 ? 0 : 1);
        for (const int row : c.Rows) {
            const TCellValue value = File.GetCellValueX(row + 1, kSharedCol + 1);
            EXPECT_FALSE(value.IsFormula);
            EXPECT_EQ(value.Value, c.Clear ? TVariant() : TVariant(5.0));
        }
    }
}

// --- arrays and data tables: a part is refused --------------------------------------------------

TEST_F(FormulaGroups, APartOfAnArrayFormulaIsRefusedWithNothingChanged) {
    const TCellFormat bold = [] {
        TCellFormat format;
        format.Font.Style = {TCellFontStyle::fsBold};
        return format;
    }();
    const std::u16string_view texts[] = {u"9", u"9", u"9"};
    const std::u16string_view words[] = {u"x", u"y", u"z"};
    struct TCase {
        const char* Name;
        std::function<void(TXlsWorkbookFile&, TCellList&)> Change;
        int Row, Col;  // the cell of the array the message names
    };
    const TCase cases[] = {
        {"SetTheFirst", [](TXlsWorkbookFile& f, TCellList&) { f.SetCellValue(1, 3, TVariant(5.0)); }, 0, 2},
        {"SetAnother", [](TXlsWorkbookFile& f, TCellList&) { f.SetCellValue(2, 3, TVariant(5.0)); }, 1, 2},
        {"ClearTheLast", [](TXlsWorkbookFile& f, TCellList&) { f.SetCellValue(3, 3, TVariant()); }, 2, 2},
        {"TextWithItsFormat", [](TXlsWorkbookFile& f, TCellList&) { f.SetCellValueX(2, 3, TCellValue{TVariant(u"a"), 0, false}); }, 1, 2},
        // A date text would add a number format first.
        {"DateText", [](TXlsWorkbookFile& f, TCellList&) { f.SetCellString(2, 3, u"12/31/2024"); }, 1, 2},
        {"TextWithANewFormat", [&](TXlsWorkbookFile& f, TCellList&) { f.SetCellString(2, 3, u"text", bold); }, 1, 2},
        // Several cells: the plain one before the array is not set either.
        {"NumbersOverARow", [&](TXlsWorkbookFile& f, TCellList&) { int xf = -1; f.SetCellStrings(2, 2, texts, bold, xf); }, 1, 2},
        {"TextsOverARow", [&](TXlsWorkbookFile& f, TCellList&) { int xf = -1; f.SetCellStrings(3, 1, words, bold, xf); }, 2, 2},
        {"NumbersOfTheCellStore", [](TXlsWorkbookFile&, TCellList& c) { c.SetNumbers(1, 1, std::vector<double>{9, 9, 9}, 15); }, 1, 2},
    };
    const TBookBytes book = ArrayFormulaBook();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Load(File, book);
        const TBookBytes before = Save();
        const int formats = File.FormatListCount();
        ExpectEngineError([&] { c.Change(File, Cells()); }, msg::PartOfArray(c.Row, c.Col, 0, 2, 2, 2));
        EXPECT_EQ(File.FormatListCount(), formats);
        EXPECT_TRUE(Save() == before);
    }
    EXPECT_EQ(msg::PartOfArray(1, 2, 0, 2, 2, 2).Text,
              "Cannot change part of an array: C2 is a cell of the array formula in C1:C3");
}

TEST_F(FormulaGroups, AOneCellArrayIsOverwrittenWholeAndPartsOfArraysTakeFormats) {
    Load(File, ArrayFormulaBook());
    File.SetCellFormat(2, 3, 17);
    File.SetCellValue(1, 5, TVariant(7.0));
    EXPECT_EQ(File.GetCellValue(1, 5), TVariant(7.0));
    const TCellValue formatted = File.GetCellValueX(2, 3);
    EXPECT_TRUE(formatted.IsFormula);
    EXPECT_EQ(formatted.XF, 17);
    EXPECT_EQ(SavedFormulasResolving(), (TCells{{0, 2}, {1, 2}, {2, 2}}));
    int arrays = 0;
    for (const TSavedRecord& r : SheetRecords(Save())) arrays += r.Id == kIdArray;
    EXPECT_EQ(arrays, 1);
}

TEST_F(FormulaGroups, APartOfADataTableIsRefusedAndItsFormulaCellIsNotAPart) {
    const TBookBytes book = DataTableBook();
    for (const int row : {2, 3, 4}) {
        Load(File, book);
        const TBookBytes before = Save();
        ExpectEngineError([&] { File.SetCellValue(row + 1, 3, TVariant(1.0)); }, msg::PartOfDataTable(row, 2, 2, 2, 4, 2));
        EXPECT_TRUE(Save() == before);
    }
    // The formula above the table and its inputs are the table's arguments, not its cells.
    File.SetCellValue(2, 3, TVariant(1.0));
    File.SetCellValue(3, 2, TVariant(8.0));
    EXPECT_EQ(SavedFormulasResolving(), (TCells{{2, 2}, {3, 2}, {4, 2}}));
    EXPECT_EQ(msg::PartOfDataTable(3, 2, 2, 2, 4, 2).Text,
              "Cannot change part of a data table: C4 is a cell of the data table in C3:C5");
}

// --- the check itself -----------------------------------------------------------------------------

TEST_F(FormulaGroups, UnresolvedFormulaCellsNamesTheCellsNoReaderCanResolve) {
    const TBookBytes datedif = Join({RefNV(0, 2), U8(0x41), U16(351)});
    const auto shared = [&](int aFirstRow, int aLastRow) {
        return Record(kIdShrFmla, Join({RangeRef(aFirstRow, aLastRow, 2, 2), U8(0), U8(2), Rgce(datedif)}));
    };
    const TBookBytes product = Join({AreaA(0, 1, 0, 0), U8(0x05)});
    struct TCase {
        const char* Name;
        TBookBytes Cells;
        TCells Unresolved;
    };
    const TBookBytes first = Formula(0, 2, 0, kSharedCell, Exp(0, 2));
    const TBookBytes second = Formula(1, 2, 0, kSharedCell, Exp(0, 2));
    const TBookBytes arrayFirst = Formula(0, 2, 0, 0, Exp(0, 2));
    const auto array = [&](int aFirstCol) {
        return Record(kIdArray, Join({RangeRef(0, 1, aFirstCol, 2), U16(0), U32(0), Rgce(product)}));
    };
    const TCase cases[] = {
        {"Resolved", Join({first, shared(0, 1), second}), {}},
        {"NoSharedFormula", Join({first, second}), {{0, 2}, {1, 2}}},
        {"OutsideTheRange", Join({first, shared(0, 0), second}), {{1, 2}}},
        {"NoOwner", second, {{1, 2}}},
        {"ArrayOwnerNotItsFirstCell", Join({arrayFirst, array(1), Formula(1, 2, 0, 0, Exp(0, 2))}), {{0, 2}, {1, 2}}},
        {"TablePointerToAnArray", Join({arrayFirst, array(2), Formula(1, 2, 0, 0, Tbl(0, 2))}), {{1, 2}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Load(File, TemplateBookWith(c.Cells));
        EXPECT_EQ(UnresolvedFormulaCells(Cells()), c.Unresolved);
    }
}

}  // namespace
}  // namespace kalo::xls
