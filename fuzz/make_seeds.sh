#!/usr/bin/env bash
# Remakes the checked-in seed corpora: the hand-made files of make_seeds, a few exported squares and
# the small workbooks of tests/corpus. The inputs long runs found, in fuzz/corpus/TARGET/found/, are kept.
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
# The small workbooks other programs wrote (the large sheet would raise libFuzzer's input size limit).
for file in tests/corpus/*.xls; do
  if [ "$(stat -c %s "$file")" -le 65536 ]; then
    cp "$file" fuzz/corpus/workbook/
    cp "$file" fuzz/corpus/container/
  fi
done
