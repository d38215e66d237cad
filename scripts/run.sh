#!/usr/bin/env bash
# Builds the programs and runs the main job: exports the magic square of an order (3 by default) into
# a folder (the current one by default) as Kalo_NNN.XLS, then, when a display is there, opens the window.
#   scripts/run.sh [ORDER] [FOLDER]
set -euo pipefail
here=$(pwd)
cd "$(dirname "$0")/.."
scripts/setup.sh
# Only the two programs and what an install from build/ takes besides them (the engine's libraries, the
# compressed documents); scripts/test.sh builds the tests and benchmarks in the same tree.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)" \
  --target kalo velmora-quadrados kalo-xls kalo-xls-static kalo_compressed_documents

folder=${2:-$here}
build/cli/kalo "${1:-3}" --check --out "$folder"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/app/velmora-quadrados
else
  echo "No display: the window was not started. Export any order headless with build/cli/kalo N --out DIR."
fi
