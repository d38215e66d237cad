#!/usr/bin/python3
"""Turns every .xls file of a folder into CSV files, one per worksheet (NAME.SHEET.csv, UTF-8), in a pool
of processes, one workbook at a time each. A file that is no workbook is reported and skipped.

    examples/python/xls_to_csv.py FOLDER [OUT_FOLDER]"""
import concurrent.futures
import csv
import datetime
import pathlib
import sys

import kalo_xls


def text(value):
    if value is None:
        return ""
    if isinstance(value, float):
        return repr(int(value)) if value.is_integer() and abs(value) < 1e15 else repr(value)
    if isinstance(value, (datetime.datetime, datetime.time)):
        return value.isoformat()
    return str(value)  # str, bool, CellError


def convert(path, out_folder):
    written = []
    with kalo_xls.open(path) as wb:
        for sheet in wb:
            if sheet.kind != "worksheet":
                continue
            name = "".join(ch if ch.isalnum() or ch in " -_" else "_" for ch in sheet.name)
            target = out_folder / f"{path.stem}.{name}.csv"
            with open(target, "w", newline="", encoding="utf-8") as f:
                csv.writer(f).writerows([text(v) for v in row] for row in sheet.rows())
            written.append(target.name)
    return written


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    folder = pathlib.Path(sys.argv[1])
    out_folder = pathlib.Path(sys.argv[2]) if len(sys.argv) == 3 else folder
    out_folder.mkdir(parents=True, exist_ok=True)
    files = sorted(p for p in folder.iterdir() if p.suffix.lower() == ".xls")
    failed = 0
    with concurrent.futures.ProcessPoolExecutor() as pool:
        jobs = {pool.submit(convert, path, out_folder): path for path in files}
        for job in concurrent.futures.as_completed(jobs):
            try:
                print(f"{jobs[job].name}: {', '.join(job.result())}")
            except kalo_xls.Error as e:
                failed += 1
                print(f"{jobs[job].name}: {e}", file=sys.stderr)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
