"""Every workbook of tests/corpus reads as xlrd reads it; every corpus file and every input the fuzz
targets once failed on opens, reads and saves without a crash; separate workbooks work in threads."""
import concurrent.futures

import pytest

import kalo_xls
from conftest import CORPUS, REGRESSIONS, xlrd_sheets


def worksheets(wb):
    return [s for s in wb.sheets if s.kind in ("worksheet", "dialog")]


def module_sheets(source):
    with kalo_xls.open(source) as wb:
        return [(s.name, s.values()) for s in worksheets(wb)]


@pytest.mark.parametrize("path", CORPUS, ids=lambda p: p.name)
def test_values_equal_xlrd(path):
    data = path.read_bytes()
    expected = xlrd_sheets(data)
    actual = module_sheets(data)
    assert [name for name, _ in actual] == [name for name, _ in expected]
    for (name, rows), (_, xlrd_rows) in zip(actual, expected):
        assert len(rows) == len(xlrd_rows), name
        for r, (row, xlrd_row) in enumerate(zip(rows, xlrd_rows)):
            assert row == xlrd_row, f"{name} row {r}"


@pytest.mark.parametrize("path", CORPUS, ids=lambda p: p.name)
def test_cells_and_rows_agree_with_values(path):
    with kalo_xls.open(path) as wb:
        for sheet in worksheets(wb):
            values = sheet.values()
            assert list(sheet.rows()) == values
            for r, row in enumerate(values[:50]):
                assert len(row) == sheet.ncols
                for c, value in enumerate(row):
                    assert sheet.cell(r, c) == value
                    assert sheet[r, c] == value


@pytest.mark.parametrize("path", CORPUS + REGRESSIONS, ids=lambda p: p.parent.name + "/" + p.name)
def test_opens_reads_and_saves(path, tmp_xls):
    try:
        wb = kalo_xls.open(path)
    except kalo_xls.Error:
        return
    with wb:
        before = [(s.name, s.values()) for s in wb.sheets]
        wb.save(tmp_xls)
        with kalo_xls.open(tmp_xls) as again:
            assert [(s.name, s.values()) for s in again.sheets] == before
        assert kalo_xls.open(wb.to_bytes()).sheet_names == [name for name, _ in before]


def test_corpus_through_a_thread_pool():
    sources = [p.read_bytes() for p in CORPUS] * 3
    expected = [module_sheets(data) for data in sources]

    def read_and_save(data):
        with kalo_xls.open(data) as wb:
            again = kalo_xls.open(wb.to_bytes())
            return [(s.name, s.values()) for s in worksheets(again)]

    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        assert list(pool.map(read_and_save, sources)) == expected


def test_one_workbook_shared_by_threads():
    wb = kalo_xls.open(CORPUS[0])
    sheet = wb[0]
    head = sheet.values()[:5]

    def work(i):
        sheet[200 + i, 0] = float(i)
        assert sheet.values()[:5] == head
        return kalo_xls.open(wb.to_bytes())[0].cell(200 + i, 0) == float(i)

    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        assert all(pool.map(work, range(40)))
    assert [sheet.cell(200 + i, 0) for i in range(40)] == [float(i) for i in range(40)]
