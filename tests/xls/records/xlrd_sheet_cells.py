"""Prints every cell of the workbook named on the command line as read by xlrd, one per line:
sheet name, row, column, kind (number, text, bool, error, blank) and value (repr of the number,
the text escaped as unicode_escape). xlrd's own warnings go to standard error."""
import sys

import xlrd

book = xlrd.open_workbook(sys.argv[1], logfile=sys.stderr, verbosity=0, formatting_info=False)
kinds = {xlrd.XL_CELL_NUMBER: "number", xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_BOOLEAN: "bool",
         xlrd.XL_CELL_ERROR: "error", xlrd.XL_CELL_BLANK: "blank", xlrd.XL_CELL_EMPTY: "empty"}
for sheet in book.sheets():
    for row in range(sheet.nrows):
        for col in range(sheet.ncols):
            cell = sheet.cell(row, col)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            kind = kinds.get(cell.ctype, str(cell.ctype))
            if kind == "number":
                value = repr(cell.value)
            elif kind == "text":
                value = cell.value.encode("unicode_escape").decode("ascii")
            else:
                value = str(cell.value)
            print(f"{sheet.name}\t{row}\t{col}\t{kind}\t{value}")
