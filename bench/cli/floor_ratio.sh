#!/usr/bin/env bash
# The whole `kalo 250 --out DIR` process against its floor: durable_write_floor writing a file of the
# same size as durably (fill, write, fsync, rename, fsync the folder). The two run alternately, RUNS
# times over after a warm-up round, so that the machine's changing load falls on both alike; printed
# are their median wall times and the ratio of the two (to stay at most 2), the minor page faults of
# each as GNU time counts them (%R, as bench/instructions.sh; at most 300 for kalo) and the load
# average around the run, which says how far the times can be trusted.
#   bench/cli/floor_ratio.sh [BUILD_DIR] [RUNS] [DIR]      (DIR: where both write; a new folder in /tmp)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
runs=${2:-30}
kalo="$build/cli/kalo"
floor="$build/bench/cli/durable_write_floor"
for program in "$kalo" "$floor"; do
  [ -x "$program" ] || { echo "no $program: build it first (scripts/build.sh $build)" >&2; exit 1; }
done
if [ $# -ge 3 ]; then
  dir=$3
else
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
fi

command -v /usr/bin/time >/dev/null || { echo "GNU time is missing: run scripts/setup.sh bench as root" >&2; exit 1; }
"$kalo" 250 --out "$dir" >/dev/null
size=$(stat -c %s "$dir/Kalo_250.XLS")
# Page faults do not depend on the load: one run of each tells them.
kalo_faults=$(/usr/bin/time -f %R "$kalo" 250 --out "$dir" 2>&1 >/dev/null | tail -n 1)
floor_faults=$(/usr/bin/time -f %R "$floor" "$dir" "$size" 2>&1 >/dev/null | tail -n 1)
/usr/bin/python3 - "$runs" "$size" "$kalo" "$floor" "$dir" "$kalo_faults" "$floor_faults" <<'PY'
import os
import statistics
import sys
import time

runs, size, kalo, floor, folder = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]
commands = {"kalo 250 --out DIR": ([kalo, "250", "--out", folder], sys.argv[6]),
            "durable_write_floor DIR": ([floor, folder, size], sys.argv[7])}
actions = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)]

def run(argv):
    """The wall time of one run in seconds, spawned directly (no shell), from the spawn to its end."""
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(argv)} failed")
    return elapsed

load_before = os.getloadavg()[0]
times = {name: [] for name in commands}
for round in range(runs + 1):  # the first round warms the caches and is not counted
    for name, (argv, _) in commands.items():
        elapsed = run(argv)
        if round > 0:
            times[name].append(elapsed)
load_after = os.getloadavg()[0]

kalo_name, floor_name = commands
medians = {name: statistics.median(t) for name, t in times.items()}
print(f"{runs} alternating runs, {size}-byte files into {folder}; "
      f"load average {load_before:.2f} before, {load_after:.2f} after")
print(f"{'command':<26} {'median ms':>10} {'min ms':>8} {'minor faults':>13}")
for name, (_, faults) in commands.items():
    print(f"{name:<26} {medians[name] * 1000:>10.2f} {min(times[name]) * 1000:>8.2f} {faults:>13}")
print(f"kalo / floor, ratio of medians: {medians[kalo_name] / medians[floor_name]:.2f} (target at most 2.0)")
print(f"kalo minor faults: {commands[kalo_name][1]} (target at most 300)")
PY
