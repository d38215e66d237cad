#!/usr/bin/env bash
# kalo-xls csv against Debian's xls2csv (catdoc) and xlrd with Python's csv module, on one sheet of
# 65,536 rows by 20 numbers written by xlwt (about 9.9 MB): the three run alternately, and the ratios of
# their median times (which a moment's load on a shared machine moves less than the mean) are printed
# with the peak memory of kalo-xls (GNU time), which is to stay within twice the file's size.
# Needs `scripts/setup.sh bench` (GNU time, python3-xlwt, catdoc).
#
#   bench/tools/kalo-xls/csv_peers.sh [BUILD_DIR] [RUNS]
set -euo pipefail

build=${1:-build}
runs=${2:-10}
tool=$(realpath "$build/tools/kalo-xls/kalo-xls")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work/numbers.xls" <<'PY'
import sys
import xlwt
book = xlwt.Workbook()
sheet = book.add_sheet("Numbers")
for r in range(65536):
    row = sheet.row(r)
    for c in range(20):
        row.set_cell_number(c, r * 20 + c + 0.5)
book.save(sys.argv[1])
PY
cat > "$work/xlrd_csv.py" <<'PY'
import csv
import sys
import xlrd
sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
writer = csv.writer(sys.stdout)
for row in range(sheet.nrows):
    writer.writerow(sheet.row_values(row))
PY
size=$(stat -c %s "$work/numbers.xls")
echo "file: $size bytes"

# One run of each command in turn, RUNS times over, so that the machine's changing load falls on all three alike.
/usr/bin/python3 - "$runs" "$work/times.json" "$tool csv $work/numbers.xls" "xls2csv $work/numbers.xls" \
  "/usr/bin/python3 $work/xlrd_csv.py $work/numbers.xls" <<'PY'
import json
import statistics
import subprocess
import sys
import time
runs, out, commands = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
names = ["kalo-xls", "xls2csv", "xlrd+csv"]
times = {name: [] for name in names}
for _ in range(runs + 1):  # the first round warms the caches and is not counted
    for name, command in zip(names, commands):
        start = time.perf_counter()
        subprocess.run(command.split(), stdout=subprocess.DEVNULL, check=True)
        times[name].append(time.perf_counter() - start)
json.dump({"results": [{"command": n, "median": statistics.median(t[1:])} for n, t in times.items()]}, open(out, "w"))
PY

peak=$(/usr/bin/time -f %M "$tool" csv "$work/numbers.xls" 2>&1 >/dev/null | tail -1)
/usr/bin/python3 - "$work/times.json" "$peak" "$size" <<'PY'
import json
import sys
results = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
own = results["kalo-xls"]
print(f"kalo-xls csv: {own * 1000:.1f} ms")
print(f"xls2csv / kalo-xls:  {results['xls2csv'] / own:.1f}x  (target at least 20x)")
print(f"xlrd+csv / kalo-xls: {results['xlrd+csv'] / own:.1f}x  (target at least 50x)")
peak_kb, size = int(sys.argv[2]), int(sys.argv[3])
print(f"peak memory: {peak_kb} KB, {peak_kb * 1024 / size:.2f} times the file's size (target at most 2)")
PY
