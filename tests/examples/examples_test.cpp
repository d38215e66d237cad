// The examples of examples/ as a user builds them after installing the library: the library's
// components are installed from the build tree into a stage (DESTDIR), the examples built against
// the stage once with find_package(KaloXls) and once with pkg-config, and run on workbooks of
// tests/corpus. xlrd then reads what they read and wrote: read_sheets prints what xlrd reads;
// fill_template's cells hold the new values in their old formats, its new row its new format, and
// every other record is the template's (compared as the corpus tests compare a saved copy);
// write_workbook's file reads back as the rows it was given.
#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "kalo/date_time.h"
#include "support/run_process.h"
#include "support/xlrd_form.h"
#include "xls/corpus/comparable_records.h"
#include "xls/corpus/record_comparison.h"

namespace kalo::xls {
namespace {

namespace fs = std::filesystem;
using kalo::testing::RunProcess;
using kalo::testing::TProcessResult;

const fs::path kCorpus = KALO_CORPUS_DIR;

// Runs a command; fails the test with its output unless it exits with 0.
TProcessResult Command(const std::vector<std::string>& aCommand) {
    TProcessResult run = RunProcess(aCommand);
    std::string line;
    for (const std::string& part : aCommand) line += part + " ";
    EXPECT_EQ(run.ExitCode, 0) << line << "\n" << run.Out << run.Err;
    return run;
}

std::vector<std::string> Lines(const std::string& aText) {
    std::vector<std::string> lines;
    std::stringstream in(aText);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The cells xlrd reads, in the corpus tests' form: per line row, column, kind, value, XF.
std::vector<std::string> XlrdCells(const fs::path& aPath) {
    return Lines(Command({kalo::testing::kSystemPython, kalo::testing::SourceDir() + "/tests/support/xlrd_read.py",
                      "cells", aPath.string()})
                     .Out);
}

double SerialNow() {
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const auto day = std::chrono::floor<std::chrono::days>(now);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss time(now - day);
    return DateTimeToSerial(
        TDateTimeParts{static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                       static_cast<int>(unsigned(date.day())), static_cast<int>(time.hours().count()),
                       static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()), 0},
        false);
}

enum class TWay { FindPackage, PkgConfig };

class Examples : public ::testing::TestWithParam<TWay> {
protected:
    void SetUp() override {
        FWork = fs::temp_directory_path() / ("kalo_examples_" + std::to_string(::getpid()));
        fs::remove_all(FWork);
        fs::create_directories(FWork);
    }
    void TearDown() override { fs::remove_all(FWork); }

    // What `apt install libkalo-xls-dev` puts in place, installed from the build tree under FWork/stage
    // at the prefix the build tree was configured with.
    void Stage() {
        for (const char* component : {KALO_LIBRARY_PACKAGE, "libkalo-xls-dev"})
            Command({"/usr/bin/env", "DESTDIR=" + (FWork / "stage").string(), KALO_CMAKE, "--install", KALO_BUILD_DIR,
                     "--component", component});
        FPrefix = FWork / "stage" / fs::path(KALO_INSTALL_PREFIX).relative_path();
        ASSERT_TRUE(fs::exists(FPrefix / "include/kalo/xls.h"));
        for (const auto& entry : fs::recursive_directory_iterator(FPrefix / "lib")) {
            if (entry.path().filename() == "kalo-xls.pc") FPkgConfigDir = entry.path().parent_path();
            if (entry.path().filename().string().rfind("libkalo-xls.so", 0) == 0) FLibDir = entry.path().parent_path();
        }
        ASSERT_FALSE(FPkgConfigDir.empty()) << "no kalo-xls.pc in the stage";
        ASSERT_FALSE(FLibDir.empty()) << "no libkalo-xls.so in the stage";
    }

    // Builds the three examples the one way or the other; they land in FBin.
    void Build() {
        const fs::path sources = KALO_EXAMPLES_DIR;
        if (GetParam() == TWay::FindPackage) {
            FBin = FWork / "find_package";
            Command({KALO_CMAKE, "-S", sources.string(), "-B", FBin.string(), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                 "-DCMAKE_CXX_COMPILER=" KALO_CXX_COMPILER, "-DCMAKE_PREFIX_PATH=" + FPrefix.string()});
            Command({KALO_CMAKE, "--build", FBin.string(), "-j2"});
        } else {
            // As a user who copied the examples out of the package's documentation folder.
            FBin = FWork / "pkg_config";
            fs::copy(sources, FBin);
            // A file that names its prefix relative to itself needs no sysroot; one that names it outright
            // gets the stage put in front.
            std::ifstream pc(FPkgConfigDir / "kalo-xls.pc");
            const std::string text(std::istreambuf_iterator<char>(pc), {});
            const bool relative = text.find("${pcfiledir}") != std::string::npos;
            Command({"/usr/bin/env", "PKG_CONFIG_PATH=" + FPkgConfigDir.string(),
                     "PKG_CONFIG_SYSROOT_DIR=" + (relative ? std::string() : (FWork / "stage").string()), "make", "-C",
                     FBin.string(), "-j2", "CXX=" KALO_CXX_COMPILER});
        }
    }

    // Runs an example with the staged library on the loader's path.
    TProcessResult Example(const std::string& aName, std::vector<std::string> aArguments) {
        std::vector<std::string> command{"/usr/bin/env", "LD_LIBRARY_PATH=" + FLibDir.string(), (FBin / aName).string()};
        command.insert(command.end(), aArguments.begin(), aArguments.end());
        return Command(command);
    }

    // read_sheets prints what xlrd reads.
    void CheckReadSheets(const fs::path& aWorkbook) {
        SCOPED_TRACE(aWorkbook.filename().string());
        const fs::path printed = FWork / (aWorkbook.stem().string() + ".txt");
        std::ofstream(printed, std::ios::binary) << Example("read_sheets", {aWorkbook.string()}).Out;
        Command({kalo::testing::kSystemPython, kalo::testing::SourceDir() + "/tests/examples/xlrd_rows.py", aWorkbook.string(),
             printed.string()});
    }

    void CheckFillTemplate() {
        const fs::path original = kCorpus / "libreoffice_features.xls";
        const fs::path copy = FWork / "features.xls";
        fs::copy_file(original, copy);
        const double before = SerialNow();
        // A text, a currency amount, a percentage and a date on the first sheet, a price on the second
        // (a formula of that sheet uses it).
        const TProcessResult run = Example("fill_template", {copy.string(), "B2=Preenchido à mão", "C3=1250.5",
                                                             "D3=0.125", "B4=45000", "Données €!B2=2.5"});
        const double after = SerialNow();
        const fs::path filled = FWork / "features-filled.xls";
        EXPECT_EQ(run.Out, filled.string() + "\n");
        ASSERT_TRUE(fs::exists(filled));

        // xlrd: the original's cells with the new values in the cells' own XF, and the new row.
        std::vector<std::string> expected = XlrdCells(original);
        const struct {
            const char* Sheet;
            const char* Cell;  // row and column as xlrd_read.py prints them
            std::string Value;
        } edits[] = {
            {"Visão geral", "1\t1\t", "text\tPreenchido à mão"},
            {"Visão geral", "2\t2\t", "number\t" + kalo::testing::XlrdNumberBits(1250.5)},
            {"Visão geral", "2\t3\t", "number\t" + kalo::testing::XlrdNumberBits(0.125)},
            {"Visão geral", "3\t1\t", "number\t" + kalo::testing::XlrdNumberBits(45000)},
            {"Données €", "1\t1\t", "number\t" + kalo::testing::XlrdNumberBits(2.5)},
        };
        for (const auto& edit : edits) {
            bool inSheet = false, found = false;
            for (std::string& line : expected) {
                if (line.rfind("sheet\t", 0) == 0) inSheet = line == std::string("sheet\t") + edit.Sheet;
                if (!inSheet || line.rfind(edit.Cell, 0) != 0) continue;
                line = edit.Cell + edit.Value + line.substr(line.rfind('\t'));  // the XF stays
                found = true;
            }
            ASSERT_TRUE(found) << edit.Sheet << " " << edit.Cell;
        }
        std::vector<std::string> actual = XlrdCells(filled);
        // The new row under the first sheet's cells (0-based row 13): a label and the time of the fill.
        std::vector<std::string> added;
        std::erase_if(actual, [&](const std::string& line) {
            if (line.rfind("13\t", 0) != 0) return false;
            added.push_back(line);
            return true;
        });
        EXPECT_EQ(actual, expected);
        ASSERT_EQ(added.size(), 2u);
        EXPECT_EQ(added[0].substr(0, added[0].rfind('\t')), "13\t0\ttext\tFilled in (UTC)");
        const std::string stamp = added[1].substr(0, added[1].rfind('\t'));
        ASSERT_EQ(stamp.rfind("13\t1\tnumber\t", 0), 0u) << stamp;
        const double serial = std::bit_cast<double>(std::stoull(stamp.substr(stamp.rfind('\t') + 1), nullptr, 16));
        EXPECT_GE(serial, before);
        EXPECT_LE(serial, after);

        // xlrd: the new formats are bold (weight 700) with a thin rule above, the time's shows a date and time.
        std::string script =
            "import sys, xlrd\n"
            "book = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
            "for xf_index in map(int, sys.argv[2:]):\n"
            "    xf = book.xf_list[xf_index]\n"
            "    print(book.font_list[xf.font_index].weight, xf.border.top_line_style,"
            " repr(book.format_map[xf.format_key].format_str))\n";
        EXPECT_EQ(Command({kalo::testing::kSystemPython, "-c", script, filled.string(),
                       added[0].substr(added[0].rfind('\t') + 1), added[1].substr(added[1].rfind('\t') + 1)})
                      .Out,
                  "700 1 'General'\n700 1 'yyyy-mm-dd hh:mm'\n");

        // Every other record is the template's: the five cells and the two new ones, their rows and the
        // two sheets' DIMENSIONS aside, and the formats added.
        testing::TEdit edit{{{1, 1, 1}, {1, 2, 2}, {1, 2, 3}, {1, 3, 1}, {2, 1, 1}, {1, 13, 0}, {1, 13, 1}}, true};
        EXPECT_EQ(testing::CompareEdited(WorkbookStream(original), WorkbookStream(filled), edit), "");
    }

    void CheckWriteWorkbook() {
        const std::string rows =
            "# Vendas\n"
            "Produto\tPreço\tData\tPago\n"
            "Maçã\t1.25\t2024-03-01\tTRUE\n"
            "Chá 茶\t-3\t2024-03-02 08:30:15\tFALSE\n"
            "a\\tb\\\\c\t1e+20\t1900-01-01\t\n"
            "# Notas €\n"
            "Nota\n"
            "linha 1\\nlinha 2\n";
        const fs::path input = FWork / "rows.txt";
        std::ofstream(input, std::ios::binary) << rows;
        const fs::path written = FWork / "written.xls";
        Command({"/bin/sh", "-c",
             "LD_LIBRARY_PATH='" + FLibDir.string() + "' '" + (FBin / "write_workbook").string() + "' '" +
                 written.string() + "' < '" + input.string() + "'"});
        // The rows read back as they were written, and as xlrd reads them.
        EXPECT_EQ(Example("read_sheets", {written.string()}).Out, rows);
        CheckReadSheets(written);
    }

    fs::path FWork;
    fs::path FPrefix;  // the install prefix inside the stage
    fs::path FPkgConfigDir;
    fs::path FLibDir;
    fs::path FBin;
};

TEST_P(Examples, BuildAgainstTheStagedInstallAndRunOnTheCorpus) {
    Stage();
    ASSERT_FALSE(HasFailure()) << "the stage is incomplete";
    Build();
    ASSERT_FALSE(HasFailure()) << "the examples did not build";
    for (const auto& entry : fs::directory_iterator(kCorpus))
        if (entry.path().extension() == ".xls") CheckReadSheets(entry.path());
    CheckFillTemplate();
    CheckWriteWorkbook();
}

INSTANTIATE_TEST_SUITE_P(Ways, Examples, ::testing::Values(TWay::FindPackage, TWay::PkgConfig),
                         [](const ::testing::TestParamInfo<TWay>& info) {
                             return info.param == TWay::FindPackage ? std::string("FindPackage") : std::string("PkgConfig");
                         });

}  // namespace
}  // namespace kalo::xls
