#!/usr/bin/env bash
# Remakes the checked-in seed corpora: the hand-made files of make_seeds and a few exported squares.
# Builds build-fuzz through scripts/fuzz.sh's configuration first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALO_FUZZ=ON \
  -DKALO_BUILD_TESTS=OFF -DKALO_BUILD_BENCHMARKS=OFF -DKALO_BUILD_APP=OFF
export ASAN_OPTIONS=detect_leaks=0
build-fuzz/fuzz/make_seeds fuzz/corpus
for order in 3 4 6; do
  build-fuzz/cli/kalo "$order" --out fuzz/corpus/workbook >/dev/null
  cp "fuzz/corpus/workbook/Kalo_00$order.XLS" fuzz/corpus/container/
done
