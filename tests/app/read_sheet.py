"""Prints the sheets of an .XLS file as an independent reader sees them.

First line: the sheet names, separated by commas. Then, for the first sheet, its rows from the top,
cells separated by blanks and rows by " / "; whole numbers without a decimal point, empty cells as "-".
"""
import sys

import xlrd


def cell_text(cell):
    if cell.ctype == xlrd.XL_CELL_NUMBER:
        value = cell.value
        return str(int(value)) if value == int(value) else repr(value)
    if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
        return "-"
    return str(cell.value)


def main():
    book = xlrd.open_workbook(sys.argv[1])
    print(",".join(book.sheet_names()))
    sheet = book.sheet_by_index(0)
    rows = [" ".join(cell_text(sheet.cell(r, c)) for c in range(sheet.ncols)) for r in range(sheet.nrows)]
    print(" / ".join(rows))


if __name__ == "__main__":
    main()
