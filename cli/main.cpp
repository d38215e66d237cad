// kalo: builds magic squares from the command line.

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <string>

#include "cli/order_text.h"
#include "squares/magic_check.h"
#include "squares/square_store.h"
#include "squares/text_square.h"

namespace {

constexpr int kUsageError = 2;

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

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Builds the magic square of an order from 3 to 250."};
    std::string orderText;
    bool check = false;
    app.add_option("order", orderText, "order of the square, 3 to 250")->required();
    app.add_flag("--check", check, "verify the square and print its magic sum");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? 0 : kUsageError;
    }

    const auto order = kalo::cli::ParseOrder(orderText);
    if (!order) {
        std::cerr << kalo::cli::OrderError(orderText) << '\n';
        return kUsageError;
    }

    auto storeOwner = std::make_unique<kalo::squares::TSquareStore>();  // 250 KB: keep it off the stack
    auto& store = *storeOwner;
    kalo::squares::TTextSquare square(*order);
    kalo::squares::GenerateSquare(store, *order, square);
    PrintSquare(square);

    if (check) {
        const auto result =
            kalo::squares::CheckMagicSquare(*order, [&store](int x, int y) { return store.Get(x, y); });
        if (!result.IsMagic) {
            std::cerr << "kalo: the square of order " << *order << " is not magic: " << result.Problem << '\n';
            return 1;
        }
        std::cout << "magic sum: " << result.MagicSum << '\n';
    }
    return 0;
}
