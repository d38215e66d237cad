// kalo: builds magic squares from the command line, prints or checks them, and writes them as
// workbooks exactly as the window's "Excel" command does, as text files, or as one workbook of many.

#include <CLI/CLI.hpp>
#include <malloc.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/order_list.h"
#include "cli/order_text.h"
#include "cli/save_format_text.h"
#include "kalo/utf_text.h"
#include "export/cell_grid.h"
#include "export/square_file_export.h"
#include "squares/magic_check.h"
#include "squares/square_store.h"
#include "squares/text_square.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kFailure = 1;

const char* const kForms =
    "Forms:\n"
    "  kalo N                          print the square of order N, tab-separated\n"
    "  kalo N --check                  verify it and print its magic sum\n"
    "  kalo N --out DIR                write DIR/Kalo_NNN.XLS, as the window's Excel button does\n"
    "  kalo --orders LIST --out DIR    one file per order; LIST as 3-250 or 3,5,9-12\n"
    "  ... --out DIR --format FORMAT   xls (Kalo_NNN.XLS, the default), csv (Kalo_NNN.csv),\n"
    "                                  semicolon (Kalo_NNN.csv) or tab (Kalo_NNN.txt)\n"
    "  kalo --orders LIST --book FILE  one workbook FILE with a sheet per order (\"Ordem 3\", ...)\n"
    "\n"
    "Exit codes: 0 done, 1 a square or a file failed, 2 bad arguments.";

void PrintSquare(const kalo::squares::TTextSquare& square) {
    std::string line;
    for (int row = 0; row < square.Order(); ++row) {
        line.clear();
        for (int column = 0; column < square.Order(); ++column) {
            if (column > 0) line += '\t';
            line += square.Cell(column, row);
        }
        line += '\n';
        std::cout << line;
    }
}

// False (with the message printed) when the square in the store is not magic.
bool CheckSquare(const kalo::squares::TSquareStore& store, int order, bool printSum) {
    const auto result = kalo::squares::CheckMagicSquare(order, [&store](int x, int y) { return store.Get(x, y); });
    if (!result.IsMagic) {
        std::cerr << "kalo: the square of order " << order << " is not magic: " << result.Problem << '\n';
        return false;
    }
    if (printSum) std::cout << "magic sum: " << result.MagicSum << '\n';
    return true;
}

using kalo::gridexport::GenerateIntoGrid;

// The progress line on a terminal, rewritten in place; nothing when standard error is not one.
class TProgress {
public:
    explicit TProgress(std::size_t total) : FTotal(total), FShown(total > 1 && isatty(STDERR_FILENO) == 1) {}
    void Show(std::size_t done, const std::string& what) const {
        if (FShown) std::cerr << "\r\033[Kkalo: " << done << "/" << FTotal << "  " << what << std::flush;
    }
    void Clear() const {
        if (FShown) std::cerr << "\r\033[K" << std::flush;
    }

private:
    std::size_t FTotal;
    bool FShown;
};

bool FolderExists(const std::filesystem::path& folder, const std::string& shown) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return true;
    std::cerr << "kalo: cannot write into '" << shown << "': no such folder\n";
    return false;
}

// Writes one file per order into the folder; stops at the first error.
int ExportOrders(const std::vector<int>& orders, const std::string& folderText, bool check,
                 kalo::xls::TSaveFormat format) {
    const std::filesystem::path folder(folderText);
    if (!FolderExists(folder, folderText)) return kFailure;
    const TProgress progress(orders.size());
    kalo::gridexport::TCellGrid grid;
    std::size_t done = 0;
    for (const int order : orders) {
        progress.Show(done, kalo::gridexport::SquareFileName(order, format));
        {
            // Off the stack, and given back before the export, whose cells can then take its memory.
            auto store = std::make_unique<kalo::squares::TSquareStore>();
            GenerateIntoGrid(*store, grid, order);
            if (check && !CheckSquare(*store, order, orders.size() == 1)) return kFailure;
        }
        try {
            const auto path = kalo::gridexport::ExportSquareFile(grid, order, folder, format,
                                                                 kalo::gridexport::TGridAfterExport::Released);
            progress.Clear();
            std::cout << "wrote " << path.string() << '\n';
        } catch (const std::exception& exception) {
            progress.Clear();
            std::cerr << "kalo: " << exception.what() << '\n';
            return kFailure;
        }
        ++done;
    }
    return 0;
}

// A square that failed its check; the message is out already.
struct TCheckFailed {};

// Writes one workbook with a sheet per order; nothing is left behind when a square or the file fails.
int ExportBook(const std::vector<int>& orders, const std::string& pathText, bool check) {
    const std::filesystem::path path(pathText);
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    if (!FolderExists(folder, folder.string())) return kFailure;
    const TProgress progress(orders.size());
    auto store = std::make_unique<kalo::squares::TSquareStore>();
    std::size_t done = 0;
    const auto fill = [&](int order, kalo::gridexport::TCellGrid& grid) {
        progress.Show(done++, kalo::Utf16ToUtf8(kalo::gridexport::SquareSheetName(order)));
        GenerateIntoGrid(*store, grid, order);
        if (check && !CheckSquare(*store, order, orders.size() == 1)) throw TCheckFailed{};
    };
    try {
        kalo::gridexport::ExportSquareBook(orders, path, fill);
    } catch (const TCheckFailed&) {
        progress.Clear();
        return kFailure;
    } catch (const std::exception& exception) {
        progress.Clear();
        std::cerr << "kalo: " << exception.what() << '\n';
        return kFailure;
    }
    progress.Clear();
    std::cout << "wrote " << path.string() << '\n';
    return 0;
}

int UsageError(const std::string& message) {
    std::cerr << "kalo: " << message << '\n';
    return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
    // Memory given back stays with the process rather than going to the system to be faulted in again:
    // a list of orders writes square after square, each into what the one before gave back, and a large
    // block comes from that memory too rather than from a mapping of its own (32 MB is the highest the C
    // library would raise its threshold to by itself).
    constexpr int kKeptMemory = 32 * 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, kKeptMemory);
    mallopt(M_MMAP_THRESHOLD, kKeptMemory);
    CLI::App app{"Builds the magic square of an order from 3 to 250, prints or checks it, and writes it as an "
                 "Excel 97-2003 workbook or as text; several orders go to a file each or to one workbook."};
    app.footer(kForms);
    // Every parse error is one line, as every other error of the program.
    app.failure_message([](const CLI::App*, const CLI::Error& error) { return "kalo: " + std::string(error.what()) + "\n"; });
    std::string orderText;
    std::string ordersText;
    std::string outFolder;
    std::string bookPath;
    std::string formatText;
    bool check = false;
    auto* orderOption = app.add_option("order", orderText, "order of the square, 3 to 250")->type_name("N");
    auto* ordersOption =
        app.add_option("--orders", ordersText, "orders to write, as a list with ranges: 3-250 or 3,5,9-12")->type_name("LIST");
    auto* outOption = app.add_option("--out", outFolder, "folder to write Kalo_NNN.XLS (or .csv, .txt) into")->type_name("DIR");
    auto* bookOption = app.add_option("--book", bookPath, "workbook to write with one sheet per order")->type_name("FILE");
    auto* formatOption =
        app.add_option("--format", formatText, "what --out writes: xls (the default), csv, semicolon or tab")->type_name("FORMAT");
    app.add_flag("--check", check, "verify the square and print its magic sum");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? 0 : kUsageError;
    }

    const bool list = ordersOption->count() > 0;
    const bool out = outOption->count() > 0;
    const bool book = bookOption->count() > 0;
    if (list && orderOption->count() > 0) return UsageError("give an order or --orders, not both");
    if (!list && orderOption->count() == 0) return UsageError("give an order, or --orders with --out or --book");
    if (book && out) return UsageError("--book writes one workbook and --out a file per order: give one of them");
    if (formatOption->count() > 0 && book) return UsageError("--format is for --out; --book always writes a workbook");
    if (formatOption->count() > 0 && !out) return UsageError("--format needs --out");
    if (list && !out && !book) return UsageError("--orders needs --out or --book");
    auto format = kalo::xls::TSaveFormat::sfXls;
    if (formatOption->count() > 0) {
        const auto named = kalo::cli::ParseSaveFormat(formatText);
        if (!named) return UsageError(kalo::cli::SaveFormatError(formatText));
        format = *named;
    }

    std::vector<int> orders;
    if (list) {
        const auto parsed = kalo::cli::ParseOrderList(ordersText);
        if (!parsed) {
            std::cerr << kalo::cli::OrderListError(ordersText) << '\n';
            return kUsageError;
        }
        orders = *parsed;
    } else {
        const auto order = kalo::cli::ParseOrder(orderText);
        if (!order) {
            std::cerr << kalo::cli::OrderError(orderText) << '\n';
            return kUsageError;
        }
        orders = {*order};
    }
    if (book) return ExportBook(orders, bookPath, check);
    if (out) return ExportOrders(orders, outFolder, check, format);

    const int order = orders.front();
    auto store = std::make_unique<kalo::squares::TSquareStore>();
    kalo::squares::TTextSquare square(order);
    kalo::squares::GenerateSquare(*store, order, square);
    PrintSquare(square);
    if (check && !CheckSquare(*store, order, true)) return kFailure;
    return 0;
}
