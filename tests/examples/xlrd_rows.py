"""Checks what the example read_sheets printed for a workbook against xlrd's reading of it.

    xlrd_rows.py WORKBOOK.xls PRINTED.txt

Every worksheet xlrd reads must be there under its name, with its visibility, each row of the
rectangle its cells fill a line, each value as read_sheets describes it: numbers equal to xlrd's
(read back from their text), dates as xlrd's xldate_as_datetime gives them, texts, Booleans and error
texts as they are. Sheets of other kinds must be listed with their kind. Prints each difference and
exits with 1 when there is any."""
import datetime
import sys

import xlrd


def escaped(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def date_text(value, datemode):
    d = xlrd.xldate.xldate_as_datetime(value, datemode)
    if (d.hour, d.minute, d.second, d.microsecond) == (0, 0, 0, 0):
        return d.strftime("%Y-%m-%d")
    if d.microsecond == 0:
        return d.strftime("%Y-%m-%d %H:%M:%S")
    return d.strftime("%Y-%m-%d %H:%M:%S") + ".%03d" % (d.microsecond // 1000)


def same(cell, field, datemode):
    if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
        return field == ""
    if cell.ctype == xlrd.XL_CELL_TEXT:
        return field == escaped(cell.value)
    if cell.ctype == xlrd.XL_CELL_BOOLEAN:
        return field == ("TRUE" if cell.value else "FALSE")
    if cell.ctype == xlrd.XL_CELL_ERROR:
        return field == xlrd.error_text_from_code[cell.value]
    if cell.ctype == xlrd.XL_CELL_DATE:
        try:
            return field == date_text(cell.value, datemode)
        except (ValueError, OverflowError):
            pass
    try:
        return float(field) == cell.value
    except ValueError:
        return False


def expected_sheets(book):
    """Per sheet in the workbook's order: its title line and, for a worksheet, its rows (lists of cells)."""
    worksheets = iter(book.sheets())
    kinds = {1: " (macro sheet)", 2: " (chart)", 6: " (macro sheet)"}
    for index in book._all_sheets_map:
        if index < 0:
            yield None, kinds.get(index, ""), []
            continue
        sheet = next(worksheets)
        note = {0: "", 1: " (hidden)", 2: " (very hidden)"}[sheet.visibility]
        cells = [(r, c) for r in range(sheet.nrows) for c in range(sheet.row_len(r))
                 if sheet.cell_type(r, c) != xlrd.XL_CELL_EMPTY]
        rows = []
        if cells:
            first_row, last_row = min(r for r, _ in cells), max(r for r, _ in cells)
            first_col, last_col = min(c for _, c in cells), max(c for _, c in cells)
            empty = xlrd.sheet.Cell(xlrd.XL_CELL_EMPTY, "")
            for r in range(first_row, last_row + 1):
                rows.append([sheet.cell(r, c) if c < sheet.row_len(r) else empty for c in range(first_col, last_col + 1)])
        yield f"# {escaped(sheet.name)}{note}", None, rows


def main():
    book = xlrd.open_workbook(sys.argv[1], formatting_info=True, logfile=sys.stderr, verbosity=0)
    with open(sys.argv[2], encoding="utf-8", newline="\n") as printed_file:
        printed = printed_file.read().split("\n")
    if printed and printed[-1] == "":
        printed.pop()
    problems = []
    at = 0
    for title, other_kind, rows in expected_sheets(book):
        line = printed[at] if at < len(printed) else "(end)"
        at += 1
        if title is None:
            if not line.startswith("# ") or not line.endswith(other_kind):
                problems.append(f"line {at}: {line!r}, expected a sheet{other_kind}")
            continue
        if line != title:
            problems.append(f"line {at}: {line!r}, expected {title!r}")
        for cells in rows:
            line = printed[at] if at < len(printed) else ""
            at += 1
            fields = line.split("\t")
            if len(fields) != len(cells):
                problems.append(f"line {at}: {len(fields)} values, expected {len(cells)}: {line!r}")
                continue
            for cell, field in zip(cells, fields):
                if not same(cell, field, book.datemode):
                    problems.append(f"line {at}: {field!r} for xlrd's {cell!r}")
    if at < len(printed):
        problems.append(f"line {at + 1}: {printed[at]!r} and more past the last sheet")
    for problem in problems:
        print(problem)
    sys.exit(1 if problems else 0)


main()
