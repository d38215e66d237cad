"""Prints what Debian's xlrd reads from a workbook, for the tests to compare with what they wrote.

usage: /usr/bin/python3 xlrd_read.py MODE FILE
  sheets  one line per sheet: name, rows, columns
  cells   the date system ("datemode\tN"), then each worksheet: "sheet\tNAME" and one line per cell
          that is not empty: row, column, kind (number, text, bool, error, blank), value and XF index.
          Numbers are the 16 hex digits of their IEEE bits; texts UTF-8 with backslash, tab, newline
          and carriage return escaped (sheet names too).
  grid    the sheet names separated by commas; then the first sheet's rows from the top, cells
          separated by blanks and rows by " / ", whole numbers without a decimal point, empty cells "-"
Fields are separated by tabs. xlrd's own warnings go to standard error.
"""
import struct
import sys

import xlrd

KINDS = {xlrd.XL_CELL_NUMBER: "number", xlrd.XL_CELL_DATE: "number", xlrd.XL_CELL_TEXT: "text",
         xlrd.XL_CELL_BOOLEAN: "bool", xlrd.XL_CELL_ERROR: "error", xlrd.XL_CELL_BLANK: "blank"}


def escaped(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def cell_value(kind, cell):
    if kind == "number":
        return "%016x" % struct.unpack("<Q", struct.pack("<d", cell.value))[0]
    if kind == "text":
        return escaped(cell.value)
    if kind == "bool":
        return str(int(cell.value))
    if kind == "error":
        return xlrd.error_text_from_code.get(cell.value, "#%d" % cell.value)
    return ""


def sheets(book):
    return [f"{sheet.name}\t{sheet.nrows}\t{sheet.ncols}" for sheet in book.sheets()]


def cells(book):
    lines = [f"datemode\t{book.datemode}"]
    for sheet in book.sheets():
        lines.append(f"sheet\t{escaped(sheet.name)}")
        for row in range(sheet.nrows):
            for col, cell in enumerate(sheet.row(row)):
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                kind = KINDS[cell.ctype]
                lines.append(f"{row}\t{col}\t{kind}\t{cell_value(kind, cell)}\t{cell.xf_index}")
    return lines


def grid_text(cell):
    if cell.ctype == xlrd.XL_CELL_NUMBER:
        return str(int(cell.value)) if cell.value == int(cell.value) else repr(cell.value)
    if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
        return "-"
    return str(cell.value)


def grid(book):
    sheet = book.sheet_by_index(0)
    rows = [" ".join(grid_text(sheet.cell(r, c)) for c in range(sheet.ncols)) for r in range(sheet.nrows)]
    return [",".join(book.sheet_names()), " / ".join(rows)]


MODES = {"sheets": sheets, "cells": cells, "grid": grid}


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in MODES:
        sys.exit("usage: xlrd_read.py sheets|cells|grid FILE")
    book = xlrd.open_workbook(sys.argv[2], logfile=sys.stderr, verbosity=0, formatting_info=sys.argv[1] == "cells")
    sys.stdout.buffer.write(("\n".join(MODES[sys.argv[1]](book)) + "\n").encode("utf-8"))


if __name__ == "__main__":
    main()
