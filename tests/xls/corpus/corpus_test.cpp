// Workbooks written by other programs (tests/corpus, one test of each kind per file): each loads;
// every cell reads as xlrd reads it; saved unchanged, its records are the original's but for what a
// save is meant to change (the table in comparable_records.cpp); with one new cell only that cell, its row and the
// dimensions differ; and the saved files pass olefile at its strictest and xlrd.
//
// With KALO_CORPUS_KEEP set to a folder, the saved and edited files are kept there as
// NAME.saved.xls and NAME.edited.xls for other readers (scripts/corpus_readers.sh).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cctype>
#include <optional>
#include <deque>
#include <filesystem>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/little_endian.h"
#include "kalo/utf_text.h"
#include "kalo/file_stream.h"
#include "ole2/ole2_file.h"
#include "support/row_index_check.h"
#include "support/run_process.h"
#include "support/xlrd_form.h"
#include "xls/corpus/comparable_records.h"
#include "xls/records/cell_records.h"
#include "xls/records/record_ids.h"
#include "xls/records/workbook.h"
#include "kalo/workbook_records.h"
#include "kalo/xls_workbook_file.h"
#include "xls/xls_workbook_file_internals.h"

namespace kalo::xls {
namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<std::uint8_t>;

// --- The corpus -------------------------------------------------------------------------------------

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> names;
    std::stringstream list(KALO_CORPUS_FILES);
    for (std::string name; std::getline(list, name, ',');)
        if (!name.empty()) names.push_back(name);
    return names;
}

fs::path CorpusDir() { return fs::path(KALO_CORPUS_DIR); }

class TScratch {
public:
    explicit TScratch(const std::string& aName)
        : FPath(fs::temp_directory_path() / ("kalo_corpus_" + std::to_string(::getpid()) + "_" + aName)) {
        fs::create_directories(FPath);
    }
    ~TScratch() {
        std::error_code ignored;
        fs::remove_all(FPath, ignored);
    }
    fs::path operator/(const std::string& aName) const { return FPath / aName; }

private:
    fs::path FPath;
};

kalo::testing::TProcessResult Python(const std::string& aScript, const std::vector<std::string>& aArguments) {
    std::vector<std::string> command{kalo::testing::kSystemPython, kalo::testing::SourceDir() + "/" + aScript};
    command.insert(command.end(), aArguments.begin(), aArguments.end());
    return kalo::testing::RunProcess(command);
}

// --- The cells as the engine reads them, in the form of xlrd_read.py's cells -----------------------

// The kind of a cell the store keeps as a record: a formula's by its cached result.
std::string RecordKind(const TBaseRecord& aRecord, const TVariant& aValue) {
    if (aRecord.GetId() == kIdFormula && aRecord.GetDataSize() >= 14 && get_u16(aRecord.GetData().data(), 12) == 0xFFFF) {
        switch (aRecord.GetData()[6]) {
        case 1: return "bool";
        case 2: return "error";
        default: return "text";
        }
    }
    if (const auto* boolErr = dynamic_cast<const TBoolErrRecord*>(&aRecord)) return boolErr->IsError() ? "error" : "bool";
    if (aValue.IsString()) return "text";
    if (aValue.IsBoolean()) return "bool";
    if (aValue.IsEmpty()) return "blank";
    return "number";
}

std::string EngineCells(TWorkbook& aBook) {
    std::ostringstream out;
    out << "datemode\t" << (aBook.Globals().GetIs1904() ? 1 : 0) << "\n";
    for (std::size_t s = 0; s < aBook.Sheets().Count(); ++s) {
        if (!aBook.IsWorksheet(s)) continue;
        out << "sheet\t" << kalo::testing::XlrdEscaped(aBook.Globals().GetSheetName(s)) << "\n";
        TCellList& cells = aBook.WorkSheets(s).Cells().CellList();
        for (std::size_t row = 0; row < cells.Count(); ++row) {
            TCellRecordList& list = cells.RowList(row);
            std::vector<int> columns;
            for (std::size_t i = 0; i < list.Count(); ++i) columns.push_back(list[i].Col());
            std::sort(columns.begin(), columns.end());
            for (int col : columns) {
                TCellValue value;
                std::size_t index = 0;
                if (!cells.GetCellValue(static_cast<int>(row), col, nullptr, value) || !list.Find(col, index)) continue;
                const TCell& cell = list[index];
                std::string kind;
                switch (cell.Kind()) {
                case TCellKind::Blank: kind = "blank"; break;
                case TCellKind::Number:
                case TCellKind::RK: kind = "number"; break;
                case TCellKind::BoolErr: kind = cell.BoolErrIsError() ? "error" : "bool"; break;
                case TCellKind::LabelSST: kind = "text"; break;
                case TCellKind::Record: kind = RecordKind(*list.RecordOf(cell), value.Value); break;
                }
                std::string text;
                if (kind == "number") text = kalo::testing::XlrdNumberBits(value.Value.AsDouble());
                if (kind == "text" || kind == "error") text = kalo::testing::XlrdEscaped(value.Value.AsString());
                if (kind == "bool") text = value.Value.AsBoolean() ? "1" : "0";
                out << row << "\t" << col << "\t" << kind << "\t" << text << "\t" << value.XF << "\n";
            }
        }
    }
    return out.str();
}

// The same, read through the public calls alone as a program that did not make the file reads it:
// every sheet's kind and visibility, and the cells of each worksheet's used range with GetCellValueX.
// A line for the used range follows each worksheet's cells ("range" and its 0-based corners).
std::string PublicCells(TXlsWorkbookFile& aFile) {
    std::ostringstream out;
    out << "datemode\t" << (aFile.GetOptions1904Dates() ? 1 : 0) << "\n";
    for (int sheet = 1; sheet <= aFile.SheetCount(); ++sheet) {
        aFile.SetActiveSheet(sheet);
        if (aFile.GetActiveSheetKind() != TSheetKind::skWorksheet) continue;
        out << "sheet\t" << kalo::testing::XlrdEscaped(aFile.GetActiveSheetName()) << "\t" << static_cast<int>(aFile.GetActiveSheetVisible())
            << "\n";
        const std::optional<TCellRange> used = aFile.GetUsedRange();
        if (!used) continue;
        for (int row = used->FirstRow; row <= used->LastRow; ++row) {
            for (int col = used->FirstCol; col <= used->LastCol; ++col) {
                const TCellValue cell = aFile.GetCellValueX(row, col);
                const TVariant& value = cell.Value;
                std::string kind = "number";
                std::string text;
                if (cell.IsError) {
                    kind = "error";
                    text = kalo::testing::XlrdEscaped(value.AsString());
                } else if (value.IsString()) {
                    kind = "text";
                    text = kalo::testing::XlrdEscaped(value.AsString());
                } else if (value.IsBoolean()) {
                    kind = "bool";
                    text = value.AsBoolean() ? "1" : "0";
                } else if (value.IsEmpty() || value.IsNull()) {
                    if (cell.XF < 0) continue;  // no cell here
                    kind = "blank";
                } else {
                    text = kalo::testing::XlrdNumberBits(value.AsDouble());
                }
                out << row - 1 << "\t" << col - 1 << "\t" << kind << "\t" << text << "\t" << cell.XF << "\n";
            }
        }
        out << "range\t" << used->FirstRow - 1 << "\t" << used->FirstCol - 1 << "\t" << used->LastRow - 1 << "\t"
            << used->LastCol - 1 << "\n";
    }
    return out.str();
}

// xlrd's reading with each worksheet's visibility and, after its cells, the rectangle they fill.
std::string WithUsedRanges(const std::string& aXlrdCells) {
    std::ostringstream out;
    std::stringstream lines(aXlrdCells);
    bool any = false;
    int first[2] = {0, 0}, last[2] = {0, 0};
    const auto range = [&] {
        if (any) out << "range\t" << first[0] << "\t" << first[1] << "\t" << last[0] << "\t" << last[1] << "\n";
        any = false;
    };
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("sheet\t", 0) == 0) range();
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
            std::stringstream fields(line);
            int at[2];
            fields >> at[0] >> at[1];
            for (int i = 0; i < 2; ++i) {
                first[i] = any ? std::min(first[i], at[i]) : at[i];
                last[i] = any ? std::max(last[i], at[i]) : at[i];
            }
            any = true;
        }
        out << line << "\n";
    }
    range();
    return out.str();
}

// --- The tests --------------------------------------------------------------------------------------

class Corpus : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        FOriginal = CorpusDir() / GetParam();
        FFile.Connect();
        FFile.OpenFile(FOriginal);
    }

    TWorkbook& Book() { return *TWorkbookFileInternals::Workbook(FFile); }

    std::string Xlrd(const fs::path& aPath, const std::vector<std::string>& aOptions = {}) {
        std::vector<std::string> arguments{"cells", aPath.string()};
        arguments.insert(arguments.end(), aOptions.begin(), aOptions.end());
        const auto run = Python("tests/support/xlrd_read.py", arguments);
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(run.Err, "") << aPath;
        return run.Out;
    }

    // Saves into the scratch folder (and into KALO_CORPUS_KEEP when set) under NAME.aSuffix.xls.
    fs::path Save(const TScratch& aScratch, const std::string& aSuffix) {
        const std::string name = fs::path(GetParam()).stem().string() + "." + aSuffix + ".xls";
        const fs::path path = aScratch / name;
        FFile.Save(false, path);
        if (const char* keep = std::getenv("KALO_CORPUS_KEEP"))
            fs::copy_file(path, fs::path(keep) / name, fs::copy_options::overwrite_existing);
        return path;
    }

    // The streams olefile reads at its strictest, but the workbook: name, size and CRC-32 of each.
    std::string OtherStreams(const fs::path& aPath) {
        const auto run = Python("tests/ole2/olefile_read.py", {aPath.string()});
        EXPECT_EQ(run.ExitCode, 0) << aPath << ": " << run.Err;
        std::string other;
        std::stringstream lines(run.Out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("Workbook\t", 0) != 0) other += line + "\n";
        return other;
    }

    fs::path FOriginal;
    TXlsWorkbookFile FFile;
};

TEST_P(Corpus, EveryCellReadsAsXlrdReadsIt) {
    EXPECT_EQ(EngineCells(Book()), Xlrd(FOriginal));
}

TEST_P(Corpus, ThePublicCallsReadEverySheetAsXlrdReadsIt) {
    EXPECT_EQ(PublicCells(FFile), WithUsedRanges(Xlrd(FOriginal, {"--visibility"})));
}

TEST_P(Corpus, SavedUnchangedItKeepsEveryRecordButWhatASaveChanges) {
    TScratch scratch(GetParam());
    const fs::path saved = Save(scratch, "saved");
    const auto before = ComparableRecords(WorkbookStream(FOriginal));
    const auto after = ComparableRecords(WorkbookStream(saved));
    ASSERT_EQ(after.size(), before.size()) << "substreams";
    for (std::size_t s = 0; s < before.size(); ++s)
        EXPECT_TRUE(after[s] == before[s]) << "substream " << s << ", " << RecordsDifference(after[s], before[s]);

    // The saved file loads again into the same cells, and the independent readers read the same.
    TXlsWorkbookFile again;
    again.Connect();
    again.OpenFile(saved);
    EXPECT_EQ(EngineCells(*TWorkbookFileInternals::Workbook(again)), EngineCells(Book()));
    EXPECT_EQ(Xlrd(saved), Xlrd(FOriginal));
    // Every other stream of the container is carried unchanged.
    EXPECT_EQ(OtherStreams(saved), OtherStreams(FOriginal));
}

TEST_P(Corpus, ANewCellChangesOnlyItsCellItsRowAndTheDimensions) {
    // A number one column right of the first worksheet's used range, in its first row (or below the
    // range when it spans all 256 columns).
    std::size_t sheet = 0;
    while (!Book().IsWorksheet(sheet)) ++sheet;
    const TDimensions dims = Book().WorkSheets(sheet).GetOriginalDimensions();
    int row = static_cast<int>(dims.FirstRow);
    int col = dims.LastColPlusOne;
    if (col > 255) {
        row = static_cast<int>(dims.LastRowPlusOne);
        col = 0;
    }
    FFile.SetActiveSheet(static_cast<int>(sheet) + 1);
    FFile.SetCellValue(row + 1, col + 1, TVariant(2024.75));

    TScratch scratch(GetParam());
    const fs::path edited = Save(scratch, "edited");
    auto before = ComparableRecords(WorkbookStream(FOriginal));
    auto after = ComparableRecords(WorkbookStream(edited));
    ASSERT_EQ(after.size(), before.size());
    // Leave out the sheet's DIMENSIONS, the ROW record of the cell's row and the new cell.
    auto changed = [&](const std::string& line, bool isNew) {
        auto starts = [&](std::uint16_t id) {
            char head[6];
            std::snprintf(head, sizeof head, "%04x/", id);
            return line.rfind(head, 0) == 0;
        };
        char rowBytes[5];
        std::snprintf(rowBytes, sizeof rowBytes, "%02x%02x", row & 0xFF, row >> 8);
        char cellBytes[9];
        std::snprintf(cellBytes, sizeof cellBytes, "%02x%02x%02x%02x", row & 0xFF, row >> 8, col & 0xFF, col >> 8);
        const std::string data = line.substr(line.find(' ') + 1);
        if (starts(kIdDimensions)) return true;
        if (starts(kIdRow) && data.rfind(rowBytes, 0) == 0) return true;
        return isNew && (starts(kIdNumber) || starts(kIdRK)) && data.rfind(cellBytes, 0) == 0;
    };
    const std::size_t s = sheet + 1;
    const std::size_t removed = static_cast<std::size_t>(std::erase_if(after[s], [&](const std::string& l) { return changed(l, true); }));
    const std::size_t kept = static_cast<std::size_t>(std::erase_if(before[s], [&](const std::string& l) { return changed(l, false); }));
    EXPECT_EQ(removed, 3u) << "the new cell, its row and DIMENSIONS";
    EXPECT_GE(kept, 1u) << "DIMENSIONS";
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(after[i] == before[i]) << "substream " << i << ", " << RecordsDifference(after[i], before[i]);

    // xlrd reads the original's cells and the new one.
    const std::string original = Xlrd(FOriginal);
    std::string withCell = Xlrd(edited);
    const std::string added = std::to_string(row) + "\t" + std::to_string(col) + "\tnumber\t" + kalo::testing::XlrdNumberBits(2024.75) + "\t";
    const std::size_t at = withCell.find("\n" + added);
    ASSERT_NE(at, std::string::npos) << withCell;
    withCell.erase(at + 1, withCell.find('\n', at + 1) - at);
    EXPECT_EQ(withCell, original);
    EXPECT_EQ(OtherStreams(edited), OtherStreams(FOriginal));
}

// A worksheet read with an INDEX is saved with a fresh one and a DBCELL per block of rows, every stream
// position in them right; one read without is saved without. Cells over many blocks (some of them
// empty) move every position: the saved file is checked again, and xlrd still reads it.
TEST_P(Corpus, EachWorksheetKeepsItsRowIndexWithEveryPositionRight) {
    using kalo::testing::CheckRowIndexes;
    TScratch scratch(GetParam());
    const kalo::testing::TRowIndexReport original = CheckRowIndexes(WorkbookStream(FOriginal));
    const kalo::testing::TRowIndexReport saved = CheckRowIndexes(WorkbookStream(Save(scratch, "saved")));
    EXPECT_EQ(saved.Problems, std::vector<std::string>{});
    EXPECT_EQ(saved.IndexedSheets, original.IndexedSheets);

    std::size_t sheet = 0;
    while (!Book().IsWorksheet(sheet)) ++sheet;
    FFile.SetActiveSheet(static_cast<int>(sheet) + 1);
    for (int row = 40; row <= 200; row += row < 100 ? 3 : 50)
        for (int col = 2; col <= 4; ++col) FFile.SetCellValue(row, col, TVariant(row * 10 + col));
    const fs::path grown = Save(scratch, "grown");
    const kalo::testing::TRowIndexReport report = CheckRowIndexes(WorkbookStream(grown));
    EXPECT_EQ(report.Problems, std::vector<std::string>{});
    EXPECT_EQ(report.IndexedSheets, original.IndexedSheets);
    if (!original.IndexedSheets.empty()) {
        EXPECT_GT(report.DBCells, saved.DBCells + 2);
    }
    const std::string cells = Xlrd(grown);
    EXPECT_NE(cells.find("199	3	number	"), std::string::npos);
}

// A cell in a row without a ROW record gives the row one of the sheet's default height (DEFAULTROWHEIGHT;
// 256 twips in LibreOffice's sheets), not the 255 of a new workbook's sheets.
TEST_P(Corpus, ACellInANewRowGivesTheRowTheSheetsDefaultHeight) {
    std::size_t sheet = 0;
    while (!Book().IsWorksheet(sheet)) ++sheet;
    // The sheet's default row height and the height of each of its ROW records, by row.
    struct TSheetRows {
        int DefaultHeight = 255;
        std::map<int, int> Heights;
    };
    const auto sheetRows = [sheet](const fs::path& aFile) {
        TSheetRows rows;
        TFileStream file(aFile, TFileMode::OpenRead);
        std::size_t substream = 0;
        ReadWorkbookRecords(file, [&](const TWorkbookRecord& aRecord, std::span<const std::uint8_t> aData) {
            if (aRecord.Id == kRecordIdBof && aRecord.Depth == 1) ++substream;
            if (substream != sheet + 2 || aRecord.Depth != 1) return;  // the globals are substream 1
            if (aRecord.Id == kIdDefaultRowHeight && aData.size() >= 4) rows.DefaultHeight = get_u16(aData.data(), 2);
            if (aRecord.Id == kIdRow && aData.size() >= 8) rows.Heights[get_u16(aData.data(), 0)] = get_u16(aData.data(), 6);
        });
        return rows;
    };
    const TSheetRows original = sheetRows(FOriginal);
    int row = static_cast<int>(Book().WorkSheets(sheet).GetOriginalDimensions().LastRowPlusOne) + 1;
    while (original.Heights.contains(row)) ++row;

    FFile.SetActiveSheet(static_cast<int>(sheet) + 1);
    FFile.SetCellValue(row + 1, 1, TVariant(7.0));
    TScratch scratch(GetParam());
    const TSheetRows saved = sheetRows(Save(scratch, "new_row"));
    ASSERT_TRUE(saved.Heights.contains(row));
    EXPECT_EQ(saved.Heights.at(row), original.DefaultHeight);
}

std::string ParamName(const ::testing::TestParamInfo<std::string>& aInfo) {
    std::string name = fs::path(aInfo.param).stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, Corpus, ::testing::ValuesIn(CorpusFiles()), ParamName);

}  // namespace
}  // namespace kalo::xls
