#pragma once
// What the export tests share: a folder of their own, filled squares, and workbooks read back by
// Debian's xlrd and by our own engine.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "export/cell_grid.h"
#include "squares/square_store.h"
#include "support/run_process.h"
#include "xls/xls_workbook_file.h"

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

inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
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

// A fresh, empty folder per test, named after it, removed afterwards.
class ExportFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        FFolder = fs::temp_directory_path() /
                  ("kalo_export_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(FFolder);
        fs::create_directories(FFolder);
    }
    void TearDown() override { fs::remove_all(FFolder); }

    std::vector<fs::path> Entries() const {
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(FFolder)) entries.push_back(entry.path().filename());
        return entries;
    }

    fs::path FFolder;
};

}  // namespace kalo::gridexport
