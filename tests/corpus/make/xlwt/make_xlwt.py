"""Writes the corpus workbooks made by xlwt into the folder named on the command line:

  xlwt_features.xls    the 1904 date system, sheets with non-ASCII names, texts in several scripts,
                       numbers, dates, Booleans, error values, formulas across sheets, rich text,
                       merged cells, fonts, fills, borders, number formats, column widths, row
                       heights, hidden rows and columns, frozen panes, a bitmap picture, a text
                       longer than a record
  xlwt_30000_rows.xls  one sheet of 30,000 rows (whole numbers, hundredths every fourth row, a text
                       every tenth row)

Everything is fixed, so a run writes the same cells every time."""
import datetime
import struct
import sys
import zlib
from pathlib import Path

import xlwt

out = Path(sys.argv[1])


def bitmap_24bit(width, height):
    """A small 24-bit bitmap file (a colour gradient), the picture format xlwt embeds."""
    row_size = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(height):
        row = bytearray()
        for x in range(width):
            row += bytes((x * 255 // (width - 1), y * 255 // (height - 1), 128))
        pixels += row + bytes(row_size - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + bytes(pixels)


def features():
    book = xlwt.Workbook(encoding="utf-8")
    book.dates_1904 = True

    title = xlwt.easyxf("font: name Arial, bold on, height 280, colour dark_blue;"
                        "pattern: pattern solid, fore_colour light_yellow;"
                        "borders: left thin, right thin, top medium, bottom double;"
                        "align: horiz centre, vert centre, wrap on")
    money = xlwt.easyxf(num_format_str="#,##0.00 [$€-816];[Red]-#,##0.00 [$€-816]")
    percent = xlwt.easyxf("font: italic on, colour green", num_format_str="0.0%")
    date = xlwt.easyxf(num_format_str="dd/mm/yyyy")
    stamp = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss")
    boxed = xlwt.easyxf("borders: left dashed, right dotted, top thick, bottom hair;"
                        "pattern: pattern fine_dots, fore_colour coral, back_colour ice_blue")
    struck = xlwt.easyxf("font: struck_out on, underline single, name Courier New")

    resumo = book.add_sheet("Resumo ção")
    dados = book.add_sheet("Dados €")
    cjk = book.add_sheet("数据")

    resumo.write_merge(0, 1, 0, 3, "Relatório — Olá, açúcar, naïve café", title)
    resumo.write(2, 0, "Texto")
    resumo.write(2, 1, "中文字符 日本語のテキスト 한국어")
    resumo.write(2, 2, "Emoji 🎲🙂 fim")
    resumo.write(2, 3, "Ελληνικά и кириллица", struck)
    resumo.write(3, 0, "Números")
    resumo.write(3, 1, 42)
    resumo.write(3, 2, -3.25)
    resumo.write(3, 3, 1234567.891, money)
    resumo.write(4, 0, "Datas (1904)")
    resumo.write(4, 1, datetime.date(2024, 2, 29), date)
    resumo.write(4, 2, datetime.datetime(1999, 12, 31, 23, 59, 30), stamp)
    resumo.write(4, 3, 0.125, percent)
    resumo.write(5, 0, "Lógicos")
    resumo.write(5, 1, True)
    resumo.write(5, 2, False)
    resumo.write(6, 0, "Erros")
    resumo.row(6).set_cell_error(1, "#DIV/0!")
    resumo.row(6).set_cell_error(2, 0x2A)  # #N/A
    resumo.row(6).set_cell_error(3, "#REF!", boxed)
    resumo.write(7, 0, "Fórmulas")
    resumo.write(7, 1, xlwt.Formula("SUM('Dados €'!A1:A5)"))
    resumo.write(7, 2, xlwt.Formula("'Dados €'!B2&\" e \"&B3"))
    resumo.write(7, 3, xlwt.Formula("IF(B6,B4*2,0)"))
    resumo.write_rich_text(8, 0, [("Rico: ", xlwt.Font()), ("negrito", xlwt.easyfont("bold on")),
                                  (" e vermelho", xlwt.easyfont("colour red"))])
    # Longer than one record: the shared string table goes on in CONTINUE records, the text
    # switching between 8-bit and 16-bit characters.
    resumo.write(11, 0, ("longo ção " + "字" * 7 + " ") * 600)
    resumo.write(9, 1, None, boxed)  # a formatted blank
    resumo.row(9).set_cell_mulblanks(2, 3, boxed)
    resumo.col(0).width = 256 * 18
    resumo.col(1).width = 256 * 30
    resumo.col(5).hidden = True
    resumo.write(0, 5, "coluna escondida")
    resumo.row(0).height_mismatch = True
    resumo.row(0).height = 20 * 30
    resumo.row(10).hidden = True
    resumo.write(10, 0, "linha escondida")
    resumo.panes_frozen = True
    resumo.horz_split_pos = 2
    resumo.vert_split_pos = 1
    resumo.insert_bitmap_data(bitmap_24bit(24, 16), 12, 1)

    for i in range(5):
        dados.write(i, 0, (i + 1) * 1.5)
        dados.write(i, 1, f"valor {i} ä")
        dados.write(i, 2, xlwt.Formula(f"A{i + 1}*'Resumo ção'!$B$4"))
    dados.write(6, 0, xlwt.Formula("AVERAGE(A1:A5)"))

    cjk.write(0, 0, "東京")
    cjk.write(0, 1, "北京")
    cjk.write(1, 0, 3.0)
    cjk.write(1, 1, xlwt.Formula("A2+'Resumo ção'!B4"))
    cjk.show_grid = False

    book.save(str(out / "xlwt_features.xls"))


def many_rows():
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Linhas")
    whole = xlwt.easyxf(num_format_str="0")
    for row in range(30000):
        sheet.write(row, 0, row + 1, whole)
        if row % 4 == 0:
            # Hundredths, both signs: RK values with the divide-by-100 flag.
            sheet.write(row, 1, (row * 7919 % 10007 - 5000) / 100.0)
        if row % 10 == 0:
            sheet.write(row, 2, f"linha {row + 1} — ç")
        if row % 1000 == 999:
            sheet.flush_row_data()
    book.save(str(out / "xlwt_30000_rows.xls"))


features()
many_rows()
