"""A workbook edited through the module and saved: xlrd reads the new values and every other cell's value
and format index as before, and its records are the original's but for the edited cells, their rows and
the dimensions (compared as the C++ corpus test compares a save)."""
import struct

import pytest

import kalo_xls
import records
from conftest import CORPUS, cell_formats


def first_cells(wb):
    """The first worksheet's index, its first number cell that is no date and its first text cell."""
    for sheet in wb.sheets:
        if sheet.kind != "worksheet":
            continue
        number = text = None
        for r, row in enumerate(sheet.values()):
            for c, value in enumerate(row):
                if number is None and type(value) is float:
                    number = (r, c)
                if text is None and type(value) is str and value:
                    text = (r, c)
        return sheet.index, number, text
    pytest.fail("no worksheet")


@pytest.mark.parametrize("path", CORPUS, ids=lambda p: p.name)
def test_edited_workbook_keeps_everything_else(path, tmp_xls):
    original = path.read_bytes()
    with kalo_xls.open(original) as wb:
        index, number, text = first_cells(wb)
        sheet = wb.sheets[index]
        new_cell = (sheet.nrows, 0) if sheet.nrows < 65536 else (0, sheet.ncols)
        edits = {new_cell: 2024.75}
        if number:
            edits[number] = -17.5
        if text:
            edits[text] = "Editado — çã 数据"
        for (r, c), value in edits.items():
            sheet[r, c] = value
        wb.save(tmp_xls)
    saved = tmp_xls.read_bytes()

    # xlrd: the new values; every other cell's value and format index as they were.
    before, after = cell_formats(original), cell_formats(saved)
    for (r, c), value in edits.items():
        assert after.pop((index, r, c))[0] == value
        before.pop((index, r, c), None)
    assert after == before

    # The records: only the edited cells, their rows and the sheet's dimensions differ.
    def touched(line):
        rid, _, rest = line.partition("/")
        data = bytes.fromhex(rest.split(":", 1)[1].split(" ", 1)[0])
        rid = int(rid, 16)
        if rid == records.DIMENSIONS:
            return True
        if rid == records.ROW:
            return struct.unpack_from("<H", data)[0] in {r for r, _ in edits}
        return rid in records.CELLS and struct.unpack_from("<HH", data) in edits

    old, new = records.comparable_records(records.workbook_stream(path)), records.comparable_records(
        records.workbook_stream(tmp_xls))
    assert len(new) == len(old)
    s = index + 1  # the globals come first, then the sheets in their order
    old[s] = [line for line in old[s] if not touched(line)]
    new[s] = [line for line in new[s] if not touched(line)]
    for i, (a, b) in enumerate(zip(new, old)):
        assert a == b, f"substream {i}"
