#!/usr/bin/env bash
# Builds the Debian packages build-package/NAME_VERSION_ARCH.deb (velmora-quadrados, the programs;
# libkalo-xls2, the engine's shared library; libkalo-xls-dev, what building against it needs) from the
# optimised build (the tree scripts/run.sh and scripts/test.sh build too) and shows what lintian says
# about each; an error from lintian fails the run.
#   scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo

# cpack installs from the build tree, which rewrites build/install_manifest.txt (and, per component,
# install_manifest_COMPONENT.txt): keep the lists of an own `cmake --install build`, by which the README
# removes that install again.
kept=build-package/install_manifests.kept
mkdir -p build-package
rm -rf build-package/*.deb "$kept"
mkdir "$kept"
for manifest in build/install_manifest*.txt; do
  if [ -f "$manifest" ]; then cp "$manifest" "$kept/"; fi
done
restore_manifests() {
  rm -f build/install_manifest*.txt
  for manifest in "$kept"/*; do
    if [ -f "$manifest" ]; then mv "$manifest" build/; fi
  done
  rmdir "$kept"
}
trap restore_manifests EXIT
cpack -G DEB --config build/CPackConfig.cmake -B build-package >/dev/null
debs=(build-package/*.deb)
lintian --fail-on error --tag-display-limit 0 "${debs[@]}"
echo "Built ${debs[*]}; install the programs with: apt install ./build-package/velmora-quadrados_*.deb"
