#!/usr/bin/python3
"""kalo_xls against xlrd, xlwt and pandas on the sheet of 65,536 rows by 20 numbers that xlwt writes
(about 9.9 MB): reading every cell into lists, writing the 1.3 million numbers from lists to an .xls, and
read_frame against pandas.read_excel(engine="xlrd"). Under the first, the same lists made of new floats
from an array, reading nothing, show what making the result alone costs against xlrd. The two sides of each task run alternately, ROUNDS
times (3 by default); the ratio is of their medians. Times are the process's CPU time (every side runs on
one thread), which a machine shared with other work disturbs less than the clock.

    PYTHONPATH=build/python bench/python/python_bench.py [ROUNDS]

Needs python3-xlwt (scripts/setup.sh bench) besides what the tests need."""
import array
import os
import random
import statistics
import sys
import tempfile
import time

import pandas as pd
import xlrd
import xlwt

import kalo_xls

ROWS, COLS = 65536, 20
# Debian's pandas asks for a newer xlrd than Debian ships, though its xlrd reader works with that one.
pd.compat._optional.VERSIONS["xlrd"] = "1.2.0"


def numbers():
    rng = random.Random(7)
    # Whole numbers, which xlwt stores as RK values in MULRK records, as spreadsheets mostly hold them.
    return [[float(rng.randrange(-10 ** 8, 10 ** 8)) for _ in range(COLS)] for _ in range(ROWS)]


def xlwt_write(rows, path):
    book = xlwt.Workbook()
    sheet = book.add_sheet("Sheet1")
    for r, row in enumerate(rows):
        write = sheet.row(r).set_cell_number
        for c, value in enumerate(row):
            write(c, value)
    book.save(path)


def kalo_write(rows, path):
    with kalo_xls.new() as wb:
        wb[0].write_rows("A1", rows)
        wb.save(path)


def lists_of_new_floats(flat):
    """The same lists of new floats made from an array, reading nothing: what making the result alone
    costs, a floor under any reader's time (most of it the memory the objects take)."""
    return [flat[r * COLS:(r + 1) * COLS].tolist() for r in range(ROWS)]


def xlrd_read(path):
    sheet = xlrd.open_workbook(path, on_demand=True).sheet_by_index(0)
    return [sheet.row_values(r) for r in range(sheet.nrows)]


def kalo_read(path):
    with kalo_xls.open(path) as wb:
        return wb[0].values()


def read_excel(path):
    return pd.read_excel(path, sheet_name=0, header=None, engine="xlrd")


def timed(task, *args):
    start = time.process_time()
    result = task(*args)
    return time.process_time() - start, result


def compare(name, ours, theirs, rounds, check=None):
    ours_times, theirs_times = [], []
    for _ in range(rounds):
        t, a = timed(*theirs)
        theirs_times.append(t)
        t, b = timed(*ours)
        ours_times.append(t)
        if check:
            check(a, b)
    o, t = statistics.median(ours_times), statistics.median(theirs_times)
    print(f"{name:<44} {o:8.3f} s {t:8.3f} s {t / o:7.1f}x", flush=True)


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    rows = numbers()
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "xlwt_65536x20.xls")
        xlwt_write(rows, source)
        print(f"{ROWS} x {COLS} numbers written by xlwt: {os.path.getsize(source) / 1e6:.1f} MB; "
              f"median of {rounds} alternating rounds")
        print(f"{'task':<44} {'kalo_xls':>10} {'other':>10} {'ratio':>8}")

        def same(a, b):
            assert a == b, "the readers disagree"

        compare("read every cell into lists (xlrd)", (kalo_read, source), (xlrd_read, source), rounds, same)
        flat = array.array("d", (value for row in rows for value in row))
        compare("  the lists alone, made from an array (xlrd)", (lists_of_new_floats, flat), (xlrd_read, source),
                rounds)
        compare("write 1.3 million numbers from lists (xlwt)", (kalo_write, rows, os.path.join(folder, "k.xls")),
                (xlwt_write, rows, os.path.join(folder, "w.xls")), rounds)
        assert kalo_read(os.path.join(folder, "k.xls")) == rows

        def same_frame(a, b):
            pd.testing.assert_frame_equal(a, b)

        compare("read_frame (pandas.read_excel, engine xlrd)", (kalo_xls.read_frame, source, 0, None),
                (read_excel, source), rounds, same_frame)


if __name__ == "__main__":
    main()
