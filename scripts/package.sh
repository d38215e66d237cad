#!/usr/bin/env bash
# Builds the Debian packages build-package/NAME_VERSION_ARCH.deb (velmora-quadrados, the programs;
# libkalo-xls1, the engine's shared library; libkalo-xls-dev, what building against it needs) from the
# optimised build (the tree scripts/run.sh and scripts/test.sh build too) and shows what lintian says
# about each; an error from lintian fails the run.
#   scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo

# cpack installs from the build tree, which rewrites build/install_manifest.txt: keep the list of an
# own `cmake --install build`, by which the README removes that install again.
manifest=build/install_manifest.txt
kept=build-package/install_manifest.kept
mkdir -p build-package
rm -f build-package/*.deb "$kept"
if [ -f "$manifest" ]; then cp "$manifest" "$kept"; fi
restore_manifest() { if [ -f "$kept" ]; then mv "$kept" "$manifest"; else rm -f "$manifest"; fi; }
trap restore_manifest EXIT
cpack -G DEB --config build/CPackConfig.cmake -B build-package >/dev/null
debs=(build-package/*.deb)
for deb in "${debs[@]}"; do
  lintian --fail-on error --tag-display-limit 0 "$deb"
done
echo "Built ${debs[*]}; install the programs with: apt install ./build-package/velmora-quadrados_*.deb"
