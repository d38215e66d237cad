// kalo: builds magic squares from the command line, prints or checks them, and writes them as
// workbooks exactly as the window's "Excel" command does.

#include <CLI/CLI.hpp>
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
#include "export/cell_grid.h"
#include "export/square_file_export.h"
#include "squares/magic_check.h"
#include "squares/square_store.h"
#include "squares/text_square.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kFailure = 1;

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

// Writes one file per order into the folder; stops at the first error.
int ExportOrders(const std::vector<int>& orders, const std::string& folderText, bool check) {
    const std::filesystem::path folder(folderText);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::cerr << "kalo: cannot write into '" << folderText << "': no such folder\n";
        return kFailure;
    }
    const bool progress = orders.size() > 1 && isatty(STDERR_FILENO) == 1;
    auto store = std::make_unique<kalo::squares::TSquareStore>();  // 250 KB: keep it off the stack
    kalo::gridexport::TCellGrid grid;
    int done = 0;
    for (const int order : orders) {
        if (progress)
            std::cerr << "\r\033[Kkalo: " << done << "/" << orders.size() << "  "
                      << kalo::gridexport::SquareFileName(order) << std::flush;
        GenerateIntoGrid(*store, grid, order);
        if (check && !CheckSquare(*store, order, orders.size() == 1)) return kFailure;
        try {
            const auto path = kalo::gridexport::ExportSquareFile(grid, order, folder);
            if (progress) std::cerr << "\r\033[K" << std::flush;
            std::cout << "wrote " << path.string() << '\n';
        } catch (const std::exception& exception) {
            if (progress) std::cerr << "\r\033[K";
            std::cerr << "kalo: " << exception.what() << '\n';
            return kFailure;
        }
        ++done;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Builds the magic square of an order from 3 to 250, prints or checks it, and writes it as an "
                 "Excel 97-2003 workbook."};
    std::string orderText;
    std::string ordersText;
    std::string outFolder;
    bool check = false;
    auto* orderOption = app.add_option("order", orderText, "order of the square, 3 to 250");
    auto* ordersOption =
        app.add_option("--orders", ordersText, "orders to write, as a list with ranges: 3-250 or 3,5,9-12");
    auto* outOption = app.add_option("--out", outFolder, "folder to write Kalo_NNN.XLS into");
    app.add_flag("--check", check, "verify the square and print its magic sum");
    ordersOption->excludes(orderOption);
    ordersOption->needs(outOption);
    try {
        app.parse(argc, argv);
        if (orderOption->count() == 0 && ordersOption->count() == 0)
            throw CLI::RequiredError("give an order, or --orders with --out");
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? 0 : kUsageError;
    }

    if (ordersOption->count() > 0) {
        const auto orders = kalo::cli::ParseOrderList(ordersText);
        if (!orders) {
            std::cerr << kalo::cli::OrderListError(ordersText) << '\n';
            return kUsageError;
        }
        return ExportOrders(*orders, outFolder, check);
    }

    const auto order = kalo::cli::ParseOrder(orderText);
    if (!order) {
        std::cerr << kalo::cli::OrderError(orderText) << '\n';
        return kUsageError;
    }
    if (outOption->count() > 0) return ExportOrders({*order}, outFolder, check);

    auto store = std::make_unique<kalo::squares::TSquareStore>();
    kalo::squares::TTextSquare square(*order);
    kalo::squares::GenerateSquare(*store, *order, square);
    PrintSquare(square);
    if (check && !CheckSquare(*store, *order, true)) return kFailure;
    return 0;
}
