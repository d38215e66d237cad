"""Prints what xlrd reads from the workbook named on the command line, in the form the corpus test
prints the engine's reading in: the date system, then every worksheet's name and its cells, one line
per cell: row, column, kind (number, text, bool, error, blank), value and XF index. Numbers are given
as the 16 hex digits of their IEEE bits; texts as UTF-8 with backslash, tab, newline and carriage
return escaped. With --visibility, each sheet's line also gives its visibility (0 visible, 1 hidden,
2 very hidden). xlrd's warnings go to standard error."""
import struct
import sys

import xlrd

KINDS = {xlrd.XL_CELL_NUMBER: "number", xlrd.XL_CELL_DATE: "number", xlrd.XL_CELL_TEXT: "text",
         xlrd.XL_CELL_BOOLEAN: "bool", xlrd.XL_CELL_ERROR: "error", xlrd.XL_CELL_BLANK: "blank"}


def text(value):
    return value.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def value_of(kind, cell):
    if kind == "number":
        return "%016x" % struct.unpack("<Q", struct.pack("<d", cell.value))[0]
    if kind == "text":
        return text(cell.value)
    if kind == "bool":
        return str(int(cell.value))
    if kind == "error":
        return xlrd.error_text_from_code.get(cell.value, "#%d" % cell.value)
    return ""


visibility = "--visibility" in sys.argv[2:]
book = xlrd.open_workbook(sys.argv[1], logfile=sys.stderr, verbosity=0, formatting_info=True)
lines = [f"datemode\t{book.datemode}"]
for sheet in book.sheets():
    lines.append(f"sheet\t{text(sheet.name)}" + (f"\t{sheet.visibility}" if visibility else ""))
    for row in range(sheet.nrows):
        for col, cell in enumerate(sheet.row(row)):
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            kind = KINDS[cell.ctype]
            lines.append(f"{row}\t{col}\t{kind}\t{value_of(kind, cell)}\t{cell.xf_index}")
sys.stdout.buffer.write(("\n".join(lines) + "\n").encode("utf-8"))
