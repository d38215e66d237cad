/*
 * Turns a typed reference such as 'My sheet'!B2 into a sheet name, row and column, and turns
 * numbers back into such names. Parsing takes the sheet, the letters and the digits in turn and
 * gives nullopt at the first misfit; the naming functions check no ranges.
 */
#include "cell_reference.h"

namespace kalo::xlstool {

namespace {

constexpr int kMaxRow = 65536;
constexpr int kMaxCol = 256;

}  // namespace

std::optional<TCellReference> ParseCellReference(std::string_view text) {
    TCellReference reference;
    // The last ! splits the text, so a sheet name may hold one itself.
    if (const std::size_t bang = text.rfind('!'); bang != std::string_view::npos) {
        std::string_view sheet = text.substr(0, bang);
        text.remove_prefix(bang + 1);
        if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
            std::string name;
            sheet = sheet.substr(1, sheet.size() - 2);
            for (std::size_t i = 0; i < sheet.size(); ++i) {
                // A quote inside the quotes must be doubled and yields one: 'It''s' gives It's.
                if (sheet[i] == '\'') {
                    if (i + 1 >= sheet.size() || sheet[i + 1] != '\'') return std::nullopt;
                    ++i;
                }
                name += sheet[i];
            }
            reference.Sheet = name;
        } else {
            if (sheet.find('\'') != std::string_view::npos) return std::nullopt;
            reference.Sheet = std::string(sheet);
        }
        if (reference.Sheet->empty()) return std::nullopt;
    }
    std::size_t i = 0;
    int col = 0;
    // Letters count from 1 to 26: IV is 9 * 26 + 22 = 256. Stopping past kMaxCol keeps a long word
    // from overflowing col.
    for (; i < text.size() && col <= kMaxCol; ++i) {
        const char c = text[i];
        int letter = 0;
        if (c >= 'A' && c <= 'Z') letter = c - 'A' + 1;
        else if (c >= 'a' && c <= 'z') letter = c - 'a' + 1;
        else break;
        col = col * 26 + letter;
    }
    if (i == 0 || col > kMaxCol || i == text.size() || text[i] == '0') return std::nullopt;
    long row = 0;
    for (; i < text.size(); ++i) {
        // Testing row before it grows keeps it from overflowing, however many digits follow.
        if (text[i] < '0' || text[i] > '9' || row > kMaxRow) return std::nullopt;
        row = row * 10 + (text[i] - '0');
    }
    if (row < 1 || row > kMaxRow) return std::nullopt;
    reference.Row = static_cast<int>(row);
    reference.Col = col;
    return reference;
}

std::string ColumnName(int col) {
    std::string name;
    // There is no zero digit, hence the col - 1: 28 gives B (27 % 26 = 1), then 27 / 26 = 1 gives
    // A, so AB.
    for (; col > 0; col = (col - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (col - 1) % 26));
    return name;
}

std::string CellName(int row, int col) { return ColumnName(col) + std::to_string(row); }

std::string RangeName(const xls::TCellRange& range) {
    return CellName(range.FirstRow, range.FirstCol) + ":" + CellName(range.LastRow, range.LastCol);
}

}  // namespace kalo::xlstool
