#!/usr/bin/env bash
# Builds the Debian package build-package/velmora-quadrados_VERSION_ARCH.deb from the optimised build
# (the tree scripts/run.sh and scripts/test.sh build too) and shows what lintian says about it; an
# error from lintian fails the run.
#   scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo

rm -f build-package/*.deb
cpack -G DEB --config build/CPackConfig.cmake -B build-package >/dev/null
deb=$(ls build-package/*.deb)
lintian --fail-on error --no-tag-display-limit "$deb"
echo "Built $deb; install it with: apt install ./$deb"
