"""Prints what Debian's xlrd reads from a workbook, for the tests to compare with what they wrote.

usage: /usr/bin/python3 xlrd_read.py MODE FILE [--visibility]
  sheets  one line per sheet: name, rows, columns
  cells   the date system ("datemode\tN"), then each worksheet: "sheet\tNAME" and one line per cell
          that is not empty: row, column, kind (number, text, bool, error, blank), value and XF index.
          Numbers are the 16 hex digits of their IEEE bits; texts UTF-8 with backslash, tab, newline
          and carriage return escaped (sheet names too). With --visibility, each sheet's line also
          gives its visibility (0 visible, 1 hidden, 2 very hidden).
  grid    the sheet names separated by commas; then the first sheet's rows from the top, cells
          separated by blanks and rows by " / ", whole numbers without a decimal point, empty cells "-"
  csv     the sheets as `kalo-xls csv --all` should write them: every worksheet from A1 to its last
          cell, rows ended by CR LF, sheets separated by a form feed line; numbers in the fewest digits
          that read back (Python's repr), positional from 1e-6 up to below 1e21 and in C's %e form
          beyond (1e-07, 1e+21), dates through xlrd's xldate to the second in ISO 8601, booleans TRUE/FALSE, errors
          as their text, fields quoted as RFC 4180 when they hold the separator, a quote, a line
          break or blanks at either end
Fields are separated by tabs. xlrd's own warnings go to standard error.
"""
import re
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


def cells(book, visibility=False):
    lines = [f"datemode\t{book.datemode}"]
    for sheet in book.sheets():
        lines.append(f"sheet\t{escaped(sheet.name)}" + (f"\t{sheet.visibility}" if visibility else ""))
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


def shortest(value):
    if value == 0:
        return "0"
    text = repr(value)
    mantissa, _, exponent = text.partition("e")
    negative = mantissa.startswith("-")
    mantissa = mantissa.lstrip("-")
    whole, _, fraction = mantissa.partition(".")
    digits = (whole + fraction).lstrip("0")
    point = len(whole) + int(exponent or 0)  # digits before the decimal point
    if whole == "0":
        zeros = len(fraction) - len(fraction.lstrip("0"))
        point = int(exponent or 0) - zeros
    digits = digits.rstrip("0") or "0"
    if len(digits) <= point <= 21:
        text = digits + "0" * (point - len(digits))
    elif 0 < point <= 21:
        text = digits[:point] + "." + digits[point:]
    elif -6 < point <= 0:
        text = "0." + "0" * -point + digits
    else:
        power = point - 1
        text = digits[0] + ("." + digits[1:] if len(digits) > 1 else "") + "e%s%02d" % ("-" if power < 0 else "+", abs(power))
    return ("-" if negative else "") + text


def shows(format_string):
    """What a date format shows, as kalo's date rule tells it: "date", "time" or "both". The built-in
    dates xlrd knows no string of (None) show a date."""
    if format_string is None:
        return "date"
    text = re.sub(r'"[^"]*"|\\.|_.|\*.', "", format_string).split(";")[0]
    time = any(part and all(c in "hHmMsS" for c in part) for part in re.findall(r"\[([^\]]*)\]", text))
    text = re.sub(r"\[[^\]]*\]", "", text)
    time = time or any(c in "hHsS" for c in text)
    date = any(c in "yYdD" for c in text) or (not time and any(c in "mM" for c in text))
    return "both" if date and time else "time" if time else "date"


def date_text(value, datemode, format_string):
    kind = shows(format_string)
    year, month, day, hour, minute, second = xlrd.xldate_as_tuple(value, datemode)
    if (year, month, day) == (0, 0, 0):
        if kind == "time":
            return "%02d:%02d:%02d" % (hour, minute, second)
        year, month, day = (1904, 1, 1) if datemode else (1899, 12, 31)  # the date system's day 0
    if (hour, minute, second) == (0, 0, 0) and kind == "date":
        return "%04d-%02d-%02d" % (year, month, day)
    return "%04d-%02d-%02dT%02d:%02d:%02d" % (year, month, day, hour, minute, second)


def field(cell, book, separator):
    if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
        return ""
    if cell.ctype == xlrd.XL_CELL_NUMBER:
        return shortest(cell.value)
    if cell.ctype == xlrd.XL_CELL_DATE:
        format_string = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
        return date_text(cell.value, book.datemode, format_string)
    if cell.ctype == xlrd.XL_CELL_BOOLEAN:
        return "TRUE" if cell.value else "FALSE"
    if cell.ctype == xlrd.XL_CELL_ERROR:
        return xlrd.error_text_from_code[cell.value]
    text = cell.value
    if text and (text[0] == " " or text[-1] == " " or any(c in text for c in (separator, '"', "\r", "\n"))):
        text = '"' + text.replace('"', '""') + '"'
    return text


def csv(book):
    separator = ","
    texts = []
    for sheet in book.sheets():
        rows = (separator.join(field(sheet.cell(row, col), book, separator) for col in range(sheet.ncols))
                for row in range(sheet.nrows))
        texts.append("".join(line + "\r\n" for line in rows))
    return "\f\r\n".join(texts)


MODES = {"sheets": sheets, "cells": cells, "grid": grid, "csv": csv}


def main():
    options = sys.argv[3:]
    if len(sys.argv) < 3 or sys.argv[1] not in MODES or options not in ([], ["--visibility"]):
        sys.exit("usage: xlrd_read.py sheets|cells|grid|csv FILE [--visibility]")
    mode = sys.argv[1]
    book = xlrd.open_workbook(sys.argv[2], logfile=sys.stderr, verbosity=0, formatting_info=mode in ("cells", "csv"))
    result = cells(book, visibility=True) if options else MODES[mode](book)
    text = result if isinstance(result, str) else "\n".join(result) + "\n"
    sys.stdout.buffer.write(text.encode("utf-8"))


if __name__ == "__main__":
    main()
