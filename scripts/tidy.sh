#!/usr/bin/env bash
# clang-tidy over the engine's sources (base, squares, ole2, resources, xls, export) with the checks in
# .clang-tidy; any finding fails. Reads the compile commands of a build tree (build-clang-asan by
# default, configured here when missing):
#   scripts/tidy.sh [BUILD-DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-clang-asan}
if [ ! -f "$dir/compile_commands.json" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DKALO_SANITIZE=ON \
    -DKALO_BUILD_BENCHMARKS=OFF >/dev/null
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Two at a time: the machine's cores are shared.
if ! find base squares ole2 resources xls export -name '*.cpp' -print0 | sort -z |
    xargs -0 -n 4 -P 2 clang-tidy -p "$dir" --quiet >"$log" 2>&1; then
  grep -E 'warning:|error:' "$log" | sort -u
  echo "clang-tidy found problems (above)." >&2
  exit 1
fi
echo "clang-tidy: no findings."
