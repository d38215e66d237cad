#pragma once
// What the export tests share: filled squares, and workbooks read back by Debian's xlrd and by our
// own engine.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/cell_grid.h"
#include "squares/square_store.h"
#include "support/run_process.h"
#include "support/test_folder.h"
#include "kalo/xls_workbook_file.h"

namespace kalo::gridexport {

namespace fs = std::filesystem;

// What Debian's xlrd reads from a file (see read_workbook.py for `options`).
inline std::string ReadWithXlrd(const fs::path& path, const std::vector<std::string>& options = {}) {
    std::vector<std::string> arguments{kalo::testing::kSystemPython,
                                       kalo::testing::SourceDir() + "/tests/export/read_workbook.py", path.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const auto run = kalo::testing::RunProcess(arguments);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    return run.Out;
}

inline void FillSquare(TCellGrid& grid, int order) {
    grid.SetColCount(order);
    grid.SetRowCount(order);
    auto store = std::make_unique<squares::TSquareStore>();
    squares::GenerateSquare(*store, order, grid);
}

// A workbook read back through our own engine, to look at the formats as records hold them.
class TReadBack {
public:
    explicit TReadBack(const fs::path& path) {
        FFile.Connect();
        FFile.OpenFile(path);
        FFile.SetActiveSheet(1);
    }
    ~TReadBack() { FFile.Disconnect(); }
    xls::TCellFormat Format(int row, int col) { return FFile.GetFormatList(FFile.GetCellFormat(row, col)); }
    xls::TXlsWorkbookFile& File() { return FFile; }

private:
    xls::TXlsWorkbookFile FFile{nullptr};
};

using kalo::testing::TestFolderTest;

}  // namespace kalo::gridexport
