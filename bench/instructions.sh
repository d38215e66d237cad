#!/usr/bin/env bash
# The main job's cost in counts that do not depend on how busy the machine is: for orders 3 and 250,
# the instructions of the whole `kalo N --out DIR` process (callgrind) and its minor page faults and
# peak memory (GNU time, run outside valgrind).
#   bench/instructions.sh [BUILD_DIR]      (default: build; needs `scripts/setup.sh bench`)
set -euo pipefail
cd "$(dirname "$0")/.."
kalo="${1:-build}/cli/kalo"
[ -x "$kalo" ] || { echo "no $kalo: build it first (scripts/build.sh build)" >&2; exit 1; }
for tool in valgrind /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup.sh bench as root" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-6s %14s %12s %14s\n' order instructions page-faults peak-memory-KB
for order in 3 250; do
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$kalo" "$order" --out "$work" >/dev/null 2>&1
  instructions=$(sed -n 's/^summary: *//p' "$work/callgrind.out")
  read -r faults peak < <(/usr/bin/time -f '%R %M' "$kalo" "$order" --out "$work" 2>&1 >/dev/null | tail -n 1)
  printf '%-6s %14s %12s %14s\n' "$order" "$instructions" "$faults" "$peak"
done
