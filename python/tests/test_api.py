"""The API around the cells: sheets by name and index, cell names, writing every kind of value, formats,
dates, blocks of rows, errors."""
import datetime
import struct

import olefile
import pytest
import xlrd

import kalo_xls
import records
from conftest import CORPUS, xlrd_sheets


def xlrd_book(data):
    return xlrd.open_workbook(file_contents=data, formatting_info=True)


def test_new_workbook_sheets_by_name_and_index():
    wb = kalo_xls.new(3)
    assert wb.sheet_names == ["Sheet1", "Sheet2", "Sheet3"] and len(wb) == 3
    assert wb["Sheet2"].index == 1 and wb[-1].name == "Sheet3" and [s.index for s in wb] == [0, 1, 2]
    wb[1].name = "Dados"
    added = wb.add_sheet("Mais")
    assert wb.sheet_names == ["Sheet1", "Dados", "Sheet3", "Mais"] and added.index == 3
    assert (wb[0].kind, wb[0].visible, wb[0].nrows, wb[0].ncols) == ("worksheet", True, 0, 0)
    with pytest.raises(KeyError):
        wb["Sheet2"]
    with pytest.raises(IndexError):
        wb[4]
    with pytest.raises(kalo_xls.Error):
        wb.add_sheet("Dados")  # the engine refuses a name twice
    assert wb.sheet_names == ["Sheet1", "Dados", "Sheet3", "Mais"]
    with pytest.raises(ValueError):
        kalo_xls.new(0)


@pytest.mark.parametrize("value, expected, ctype", [
    (3.25, 3.25, xlrd.XL_CELL_NUMBER),
    (7, 7.0, xlrd.XL_CELL_NUMBER),
    (-(2 ** 40), float(-(2 ** 40)), xlrd.XL_CELL_NUMBER),
    ("Olá 数据 🎲", "Olá 数据 🎲", xlrd.XL_CELL_TEXT),
    (True, True, xlrd.XL_CELL_BOOLEAN),
    (False, False, xlrd.XL_CELL_BOOLEAN),
    (datetime.datetime(2024, 2, 29, 13, 45, 30, 250000), datetime.datetime(2024, 2, 29, 13, 45, 30, 250000),
     xlrd.XL_CELL_DATE),
    (datetime.date(1999, 12, 31), datetime.datetime(1999, 12, 31), xlrd.XL_CELL_DATE),
    (datetime.time(6, 30), datetime.time(6, 30), xlrd.XL_CELL_DATE),
])
@pytest.mark.parametrize("date_1904", [False, True], ids=["1900", "1904"])
def test_values_read_back_in_the_module_and_xlrd(value, expected, ctype, date_1904):
    source = next(p for p in CORPUS if "1904" in p.name) if date_1904 else None
    wb = kalo_xls.open(source) if source else kalo_xls.new()
    assert wb.date_1904 == date_1904
    sheet = wb[0]
    sheet["C70"] = value
    assert sheet[69, 2] == expected and type(sheet.cell(69, 2)) is type(expected)
    data = wb.to_bytes()
    assert kalo_xls.open(data)[0]["C70"] == expected
    book = xlrd_book(data)
    cell = book.sheet_by_index(0).cell(69, 2)
    assert cell.ctype == ctype
    if ctype == xlrd.XL_CELL_DATE:
        got = xlrd.xldate.xldate_as_datetime(cell.value, book.datemode)
        assert got == expected or got.time() == expected


def test_assignment_keeps_the_format_and_set_gives_another():
    wb = kalo_xls.new()
    sheet = wb[0]
    sheet.set("A1", 1.5, format={"number_format": "0.000", "bold": True, "font_size": 14, "font_color": "red",
                                 "align": "center", "fill_color": 6, "border": "thin", "wrap": True})
    sheet["A1"] = 2.5
    sheet.set("A2", 1234.5, format="#,##0.00")
    sheet["A3"] = datetime.datetime(2020, 5, 17, 8, 0)   # no date format yet: one is added
    sheet.set("A4", datetime.date(2020, 5, 17), format={"italic": True})
    book = xlrd_book(wb.to_bytes())
    xlsheet = book.sheet_by_index(0)

    def fmt(r):
        xf = book.xf_list[xlsheet.cell_xf_index(r, 0)]
        return xf, book.font_list[xf.font_index], book.format_map[xf.format_key].format_str

    xf, font, number_format = fmt(0)
    assert xlsheet.cell_value(0, 0) == 2.5 and number_format == "0.000"
    assert font.weight == 700 and font.height == 280 and font.colour_index == 10
    assert xf.alignment.hor_align == 2 and xf.alignment.text_wrapped == 1
    assert xf.background.fill_pattern == 1 and xf.background.pattern_colour_index == 13
    assert xf.border.left_line_style == 1 and xf.border.bottom_line_style == 1
    assert fmt(1)[2] == "#,##0.00"
    assert fmt(2)[2] == "yyyy-mm-dd hh:mm:ss" and xlsheet.cell_type(2, 0) == xlrd.XL_CELL_DATE
    assert fmt(3)[2] == "yyyy-mm-dd" and fmt(3)[1].italic


def test_a_date_into_a_date_formatted_cell_keeps_its_format():
    wb = kalo_xls.new()
    sheet = wb[0]
    sheet.set("B2", datetime.date(2001, 1, 1), format="dd/mm/yyyy")
    sheet["B2"] = datetime.datetime(2002, 3, 4, 5, 6)
    sheet["B2"] = 42.0   # a number keeps the date format and so reads as a date
    book = xlrd_book(wb.to_bytes())
    xf = book.xf_list[book.sheet_by_index(0).cell_xf_index(1, 1)]
    assert book.format_map[xf.format_key].format_str == "dd/mm/yyyy"
    assert sheet["B2"] == datetime.datetime(1900, 2, 11)


def test_write_rows_and_read_them_as_values_and_rows():
    wb = kalo_xls.new()
    sheet = wb[0]
    rows = [["Nome", "Valor", "Data", "Ok"],
            ("Ana", 1.5, datetime.date(2024, 1, 2), True),
            ["Bruno", 2, None, False]]
    sheet.write_rows("B3", rows)
    sheet.write_rows((3, 3), [[None, 9.0]])   # None leaves the cell as it was
    expected = [[None] * 5, [None] * 5,
                [None, "Nome", "Valor", "Data", "Ok"],
                [None, "Ana", 1.5, datetime.datetime(2024, 1, 2), 9.0],
                [None, "Bruno", 2.0, None, False]]
    assert (sheet.nrows, sheet.ncols) == (5, 5)
    assert sheet.values() == expected and list(sheet.rows()) == expected and sheet.row(3) == expected[3]
    assert kalo_xls.open(wb.to_bytes())[0].values() == expected


def test_blocks_of_rows_read_dates_times_and_numbers_as_cells_read_one_by_one():
    """values() reads 512 rows at a time, looking the date kind of each XF up once for all of them: every
    block reads as the cells do one by one, a date format first met in a later block too."""
    sheet = kalo_xls.new()[0]
    day, noon = datetime.date(2024, 1, 1), datetime.datetime(2024, 1, 1, 12)
    sheet.write_rows("A1", [[float(r), day + datetime.timedelta(days=r), datetime.time(r % 24, 30),
                             noon + datetime.timedelta(days=r)] for r in range(1100)])
    sheet.set((1050, 4), 45000.0, format="dd/mm/yyyy")
    expected = [[float(r), datetime.datetime.combine(day + datetime.timedelta(days=r), datetime.time()),
                 datetime.time(r % 24, 30), noon + datetime.timedelta(days=r), None] for r in range(1100)]
    expected[1050][4] = datetime.datetime(2023, 3, 15)
    assert sheet.values() == expected
    assert list(sheet.rows()) == expected
    assert [[sheet.cell(r, c) for c in range(5)] for r in range(1100)] == expected


def test_cell_errors_and_empty_cells():
    path = next(p for p in CORPUS if p.name == "xlwt_features.xls")
    values = [v for row in kalo_xls.open(path)[0].values() for v in row if isinstance(v, kalo_xls.CellError)]
    assert [(e.text, e.code) for e in values] == [("#DIV/0!", 7), ("#N/A", 0x2A), ("#REF!", 0x17)]
    assert kalo_xls.CellError("#N/A") == values[1] and repr(values[0]) == "CellError('#DIV/0!')"
    sheet = kalo_xls.new()[0]
    sheet["A1"] = 5.0
    sheet["A1"] = None
    sheet["A2"] = "x"
    sheet["A2"] = ""  # an empty text empties the cell, as a spreadsheet program's empty entry does
    assert sheet["A1"] is None and sheet["A2"] is None and sheet["Z999"] is None


@pytest.mark.parametrize("cell, error", [
    ("IW1", IndexError), ("A65537", IndexError), ((65536, 0), IndexError), ((0, 256), IndexError),
    ((-1, 0), IndexError), ("1A", ValueError), ("A0", ValueError), ("", ValueError), ("A1B", ValueError),
    (3, TypeError),
])
def test_cells_out_of_range_or_misnamed(cell, error):
    sheet = kalo_xls.new()[0]
    with pytest.raises(error):
        sheet[cell]
    with pytest.raises(error):
        sheet[cell] = 1.0
    assert sheet["IV65536"] is None and sheet.cell(65535, 255) is None


@pytest.mark.parametrize("value", [object(), b"bytes", [1], 1j, kalo_xls.CellError("#N/A")])
def test_values_it_cannot_store(value):
    sheet = kalo_xls.new()[0]
    with pytest.raises(TypeError):
        sheet["A1"] = value
    with pytest.raises(TypeError):
        sheet.write_rows("A2", [[1.0, value]])
    with pytest.raises(ValueError):
        sheet["A1"] = float("nan")
    assert sheet["A1"] is None


@pytest.mark.parametrize("wanted, error", [({"boldness": True}, ValueError), ({"bold": 1}, TypeError),
                                         ({"align": "middle"}, ValueError), ({"font_color": 57}, ValueError),
                                         (12, TypeError)])
def test_bad_format_requests(wanted, error):
    with pytest.raises(error):
        kalo_xls.new()[0].set("A1", 1.0, format=wanted)


def test_engine_errors_and_closed_workbooks(tmp_path):
    with pytest.raises(kalo_xls.Error, match="."):
        kalo_xls.open(b"not a workbook at all" * 40)
    with pytest.raises(kalo_xls.Error):
        kalo_xls.open(tmp_path / "missing.xls")
    with pytest.raises(kalo_xls.Error):
        kalo_xls.new().save(tmp_path / "no-such-folder" / "a.xls")
    with kalo_xls.new() as wb:
        sheet = wb[0]
    with pytest.raises(ValueError):
        sheet["A1"]
    with pytest.raises(ValueError):
        wb.to_bytes()


EAST_ASIAN_DATES = list(range(27, 37)) + list(range(50, 59))


def test_east_asian_built_in_dates_and_day_zero_read_as_their_format_shows(tmp_path):
    """East Asian versions of Excel give cells the built-in dates 27..36 and 50..58 without a FORMAT
    record: they read as dates, as xlrd reads them. A 0 reads as its format shows it: a date format's day
    0 is 1899-12-31, a time format's a time, a date and time format's both."""
    wb = kalo_xls.new()
    sheet = wb[0]
    for col in range(len(EAST_ASIAN_DATES)):   # formats of their own, moved to the built-in ids below
        sheet.set((0, col), 45000.5, format="0.00" + "#" * (col + 1))
    day_zero = [("yyyy-mm-dd", datetime.datetime(1899, 12, 31)), ("hh:mm:ss", datetime.time(0, 0)),
                ("yyyy-mm-dd hh:mm", datetime.datetime(1899, 12, 31)), ("[h]:mm", datetime.time(0, 0))]
    for col, (number_format, _) in enumerate(day_zero):
        sheet.set((1, col), 0.0, format=number_format)
    path = tmp_path / "east_asian.xls"
    wb.save(path)
    with olefile.OleFileIO(str(path), write_mode=True) as ole:
        stream = bytearray(ole.openstream("Workbook").read())
        pos, moved = 0, 0
        while pos + 4 <= len(stream):
            rid, size = struct.unpack_from("<HH", stream, pos)
            if rid == 0:
                break
            if rid == 0x00E0:   # XF: the format id at data offset 2
                (fmt,) = struct.unpack_from("<H", stream, pos + 6)
                if 164 <= fmt < 164 + len(EAST_ASIAN_DATES):
                    struct.pack_into("<H", stream, pos + 6, EAST_ASIAN_DATES[fmt - 164])
                    moved += 1
            pos += 4 + size
        assert moved == len(EAST_ASIAN_DATES)
        ole.write_stream("Workbook", bytes(stream))
    expected = [[datetime.datetime(2023, 3, 15, 12)] * len(EAST_ASIAN_DATES),
                [value for _, value in day_zero] + [None] * (len(EAST_ASIAN_DATES) - len(day_zero))]
    with kalo_xls.open(path) as book:
        assert book[0].values() == expected
        assert [book[0].cell(1, col) for col in range(len(day_zero))] == expected[1][:len(day_zero)]
        assert [type(book[0].cell(1, col)) for col in range(len(day_zero))] == [type(v) for _, v in day_zero]
    xlrd_sheet = xlrd_book(path.read_bytes()).sheet_by_index(0)
    assert all(xlrd_sheet.cell(0, col).ctype == xlrd.XL_CELL_DATE for col in range(len(EAST_ASIAN_DATES)))
    assert xlrd_sheets(path.read_bytes())[0][1] == expected


def test_a_cell_whose_xf_is_past_the_list_reads_as_xf_0_shows_it(tmp_path):
    """A file may give a cell an XF index its list lacks: that cell reads as XF 0 shows it, in a cell read
    alone as in the sheet's rows (here XF 0 is given a date format, so both read a date)."""
    wb = kalo_xls.new()
    wb[0]["A1"] = 45000.0
    wb[0]["A2"] = 2.0   # a row of its own: neighbours would make one MULRK record
    path = tmp_path / "past.xls"
    wb.save(path)
    with olefile.OleFileIO(str(path), write_mode=True) as ole:
        stream = bytearray(ole.openstream("Workbook").read())
        pos, xfs, a1 = 0, [], None
        while pos + 4 <= len(stream):
            rid, size = struct.unpack_from("<HH", stream, pos)
            if rid == 0:
                break
            if rid == 0x00E0:
                xfs.append(pos + 4)
            if rid == 0x027E and a1 is None:   # RK: row, column, XF
                a1 = pos + 4
            pos += 4 + size
        struct.pack_into("<H", stream, xfs[0] + 2, 14)          # XF 0 shows a date
        struct.pack_into("<H", stream, a1 + 4, len(xfs) + 100)  # A1's XF is past the list
        ole.write_stream("Workbook", bytes(stream))
    with kalo_xls.open(path) as book:
        sheet = book[0]
        assert sheet["A1"] == datetime.datetime(2023, 3, 15) and sheet["A2"] == 2.0
        assert sheet.values() == [[datetime.datetime(2023, 3, 15)], [2.0]]
        assert list(sheet.rows()) == sheet.values()


XLSX_START = b"PK\x03\x04\x14\0\0\0\x08\0" + bytes(20) + b"[Content_Types].xml"


@pytest.mark.parametrize("name, content, says", [
    ("book.xlsx", XLSX_START + bytes(64), "an Office Open XML workbook (.xlsx), a zip archive, not an Excel 97-2003 "
                                          "workbook"),
    ("empty.xls", b"", "an empty file, not an Excel 97-2003 workbook"),
    ("cut.xls", (CORPUS[0].read_bytes())[:300], "a cut file: a compound file that ends inside its header"),
    ("data.xls", "nome;valor\r\nAção;1\r\n".encode(), "a plain text file (CSV or other delimited text), not an "
                                                       "Excel 97-2003 workbook"),
])
def test_open_says_what_a_file_that_is_no_workbook_is(tmp_path, name, content, says):
    path = tmp_path / name
    path.write_bytes(content)
    with pytest.raises(kalo_xls.Error) as error:
        kalo_xls.open(path)
    assert str(error.value) == f"{path}: {says}"
    with pytest.raises(kalo_xls.Error) as error:
        kalo_xls.open(content)
    assert str(error.value) == says[0].upper() + says[1:]


def test_open_of_a_folder_says_it_is_a_folder(tmp_path):
    with pytest.raises(kalo_xls.Error) as error:
        kalo_xls.open(tmp_path)
    assert str(error.value) == f"{tmp_path}: a folder, not a file"


def test_sheet_names_excel_refuses_are_refused_and_change_nothing():
    wb = kalo_xls.new(2)
    wb[1].name = "Dados"
    before = wb.to_bytes()
    for name in ["", "'Q1", "Q1'", "'", "SHEET1", "dados", "x" * 30 + "'" + "cut here"]:
        with pytest.raises(kalo_xls.Error):
            wb.add_sheet(name)
        for sheet in wb:
            if sheet.name.lower() != name.lower():  # a sheet may change the case of its own name
                with pytest.raises(kalo_xls.Error):
                    sheet.name = name
        assert wb.sheet_names == ["Sheet1", "Dados"], name
    assert wb.to_bytes() == before
    assert wb.add_sheet("It's ok").name == "It's ok"
    wb[1].name = "DADOS"  # its own name in another case
    # A name given without one passes over a name that differs only in case.
    wb[2].name = "SHEET4"
    assert wb.add_sheet().name == "Sheet5"
    assert wb.sheet_names == ["Sheet1", "DADOS", "SHEET4", "Sheet5"]


def chart_sheet_workbook(path):
    """A worksheet "Sheet1" and a chart sheet "Chart1": the module's own two worksheets with the second's
    BOUNDSHEET marked a chart and its substream a chart's, written over the Workbook stream in place."""
    wb = kalo_xls.new(2)
    wb[1].name = "Chart1"
    path.write_bytes(wb.to_bytes())
    stream = records.workbook_stream(path)

    def record(rid, data=b""):
        return struct.pack("<HH", rid, len(data)) + data

    chart_bof = struct.pack("<HHHH", 0x0600, records.CHART, 0x1338, 0x07CD) + bytes([0xC1, 0xC0, 0, 0, 6, 3, 0, 0])
    chart = b"".join([record(records.BOF, chart_bof), record(0x0014, b"\0\0\0"), record(0x1060, b"\5\0"),
                      record(0x1033), record(0x1034), record(records.EOF)])
    out, sheets, boundsheets = [], -1, 0
    for rid, data in records.split_records(stream):
        if rid == records.BOF:
            sheets += 1
        if rid == records.BOUNDSHEET:
            boundsheets += 1
            if boundsheets == 2:
                data = data[:5] + b"\x02" + data[6:]
        if sheets < 2:
            out.append(record(rid, data))
    patched = b"".join(out) + chart
    assert len(patched) <= len(stream)
    with olefile.OleFileIO(str(path), write_mode=True) as ole:
        ole.write_stream("Workbook", patched + bytes(len(stream) - len(patched)))


def test_writing_a_chart_sheet_raises_and_changes_nothing(tmp_path):
    path = tmp_path / "chart.xls"
    chart_sheet_workbook(path)
    with kalo_xls.open(path) as wb:
        chart = wb["Chart1"]
        assert (chart.kind, chart.nrows, chart["A1"]) == ("chart", 0, None)
        before = wb.to_bytes()
        says = "sheet 'Chart1' is not a worksheet: only worksheets hold cells"
        for write in (lambda: chart.__setitem__("A1", 5), lambda: chart.set("A1", 5.0, format="0.0"),
                      lambda: chart.set((0, 0), "text"), lambda: chart.write_rows("A1", [[1, 2], [3]])):
            with pytest.raises(kalo_xls.Error) as error:
                write()
            assert (str(error.value), error.value.code) == (says, None)  # the module's own refusal
        assert wb.to_bytes() == before
        wb[0]["A1"] = 5  # the worksheet beside it takes cells as ever
        assert wb[0]["A1"] == 5.0


def test_save_replaces_a_file_whole(tmp_path):
    target = tmp_path / "book.xls"
    target.write_bytes(b"old")
    wb = kalo_xls.new()
    wb[0]["A1"] = "novo"
    wb.save(target)
    wb.save(str(target))
    assert kalo_xls.open(target)[0]["A1"] == "novo" and target.read_bytes() == wb.to_bytes()
    assert sorted(p.name for p in tmp_path.iterdir()) == ["book.xls"]


def test_the_stub_names_what_the_module_has():
    import ast
    import pathlib

    stub = ast.parse((pathlib.Path(kalo_xls.__file__).parent / "__init__.pyi").read_text())
    top = {node.name for node in stub.body if isinstance(node, (ast.FunctionDef, ast.ClassDef))} | \
          {node.target.id for node in stub.body if isinstance(node, ast.AnnAssign)}
    assert set(kalo_xls.__all__) <= top
    for cls in (kalo_xls.Sheet, kalo_xls.Workbook, kalo_xls.CellError):
        node = next(n for n in stub.body if isinstance(n, ast.ClassDef) and n.name == cls.__name__)
        stubbed = {n.name for n in node.body if isinstance(n, ast.FunctionDef)} | \
                  {n.target.id for n in node.body if isinstance(n, ast.AnnAssign)}
        public = {name for name in dir(cls) if not name.startswith("_")}
        assert public <= stubbed, cls.__name__
