"""Reads a workbook with xlrd and prints what the export tests compare, as JSON.

usage: /usr/bin/python3 read_workbook.py FILE.xls [--sums] [--sheet N]
Prints: the sheet names and, from the WINDOW2 flags, the sheets selected and the one shown on
opening; for the first sheet (or sheet N, from 0) its size, every cell as [type, value] (with --sums
instead: the cell types, the distinct values' count, range and the distinct row and column sums),
the distinct cell looks (font name, height, colour index, bold, italic, horizontal and vertical
alignment, fill pattern, wrap, rotation), and the distinct column widths and row heights of its
used area.
"""
import json
import sys

import xlrd


def main():
    book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
    index = int(sys.argv[sys.argv.index("--sheet") + 1]) if "--sheet" in sys.argv else 0
    sheet = book.sheet_by_index(index)
    looks = set()
    cells = []
    for r in range(sheet.nrows):
        row = []
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            row.append([xlrd.sheet.ctype_text.get(cell.ctype, "?"), cell.value])
            xf = book.xf_list[cell.xf_index]
            font = book.font_list[xf.font_index]
            looks.add((font.name, font.height, font.colour_index, bool(font.bold), bool(font.italic),
                       xf.alignment.hor_align, xf.alignment.vert_align, xf.background.fill_pattern,
                       xf.alignment.text_wrapped, xf.alignment.rotation))
        cells.append(row)
    report = {"sheets": book.sheet_names(), "rows": sheet.nrows, "cols": sheet.ncols}
    if "--sheet" in sys.argv:
        report["selected"] = [i for i in range(book.nsheets) if book.sheet_by_index(i).sheet_selected]
        report["shown"] = [i for i in range(book.nsheets) if book.sheet_by_index(i).sheet_visible]
    if "--sums" in sys.argv:
        values = [value for row in cells for kind, value in row]
        report["types"] = sorted(set(kind for row in cells for kind, value in row))
        report["distinct"] = len(set(values))
        report["range"] = [min(values), max(values)]
        report["rowSums"] = sorted(set(sum(value for kind, value in row) for row in cells))
        report["colSums"] = sorted(set(sum(row[c][1] for row in cells) for c in range(sheet.ncols)))
    else:
        report["cells"] = cells
    report["looks"] = sorted(list(look) for look in looks)
    report["widths"] = sorted(set(sheet.colinfo_map[c].width if c in sheet.colinfo_map else None
                                  for c in range(sheet.ncols)))
    report["heights"] = sorted(set(sheet.rowinfo_map[r].height if r in sheet.rowinfo_map else None
                                   for r in range(sheet.nrows)))
    print(json.dumps(report))


if __name__ == "__main__":
    main()
