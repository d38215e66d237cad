"""Prints what an independent reader sees in a workbook: sheet names, then for the first sheet every
cell (row, column, kind, value, number format), the column widths and the row heights, as JSON."""
import json
import sys

import xlrd

book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
cells = []
for r in range(sheet.nrows):
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_EMPTY:
            continue
        xf = book.xf_list[cell.xf_index]
        cells.append([r, c, xlrd.sheet.ctype_text[cell.ctype], cell.value,
                      book.format_map[xf.format_key].format_str])
print(json.dumps({
    "sheets": book.sheet_names(),
    "cells": cells,
    "widths": {str(c): info.width for c, info in sheet.colinfo_map.items()},
    "hidden_columns": [c for c, info in sheet.colinfo_map.items() if info.hidden],
    "heights": {str(r): info.height for r, info in sheet.rowinfo_map.items()},
}, sort_keys=True))
