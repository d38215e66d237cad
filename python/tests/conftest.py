"""What the tests share: the repository's folders, xlrd's reading in the module's terms."""
import datetime
import os
import pathlib
import sys

import pytest
import xlrd

import kalo_xls

SOURCE = pathlib.Path(os.environ.get("KALO_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
CORPUS = sorted((SOURCE / "tests" / "corpus").glob("*.xls"))
REGRESSIONS = sorted(p for p in (SOURCE / "fuzz" / "regressions").rglob("*") if p.is_file())


sys.path.insert(0, str(SOURCE / "tests" / "support"))
from xlrd_read import shows  # noqa: E402  what a date format shows: "date", "time" or "both"


def xlrd_value(book, cell):
    """A cell as xlrd reads it, given as the module gives it: dates the way pandas turns xlrd's into
    datetime (or time, on the date system's day 0, where the format shows only a time)."""
    if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
        return None
    if cell.ctype == xlrd.XL_CELL_BOOLEAN:
        return bool(cell.value)
    if cell.ctype == xlrd.XL_CELL_ERROR:
        return kalo_xls.CellError(xlrd.error_text_from_code[cell.value])
    if cell.ctype == xlrd.XL_CELL_DATE:
        try:
            value = xlrd.xldate.xldate_as_datetime(cell.value, book.datemode)
        except (OverflowError, ValueError):
            return cell.value
        day_zero = value.date() == (datetime.date(1904, 1, 1) if book.datemode else datetime.date(1899, 12, 31))
        if day_zero and shows(book.format_map[book.xf_list[cell.xf_index].format_key].format_str) == "time":
            return value.time()
        return value
    return cell.value


def xlrd_sheets(source):
    """Every worksheet xlrd reads: (name, rows of values)."""
    book = xlrd.open_workbook(file_contents=source, formatting_info=True, logfile=open(os.devnull, "w"))
    return [(sheet.name, [[xlrd_value(book, c) for c in sheet.row(r)] + [None] * (sheet.ncols - sheet.row_len(r))
                          for r in range(sheet.nrows)])
            for sheet in book.sheets()]


def cell_formats(source):
    """Every non-empty cell's (value as xlrd reads it, XF index), by (sheet, row, col)."""
    book = xlrd.open_workbook(file_contents=source, formatting_info=True, logfile=open(os.devnull, "w"))
    return {(s, r, c): (xlrd_value(book, cell), cell.xf_index)
            for s, sheet in enumerate(book.sheets())
            for r in range(sheet.nrows)
            for c, cell in enumerate(sheet.row(r)) if cell.ctype != xlrd.XL_CELL_EMPTY}


@pytest.fixture
def tmp_xls(tmp_path):
    return tmp_path / "out.xls"
