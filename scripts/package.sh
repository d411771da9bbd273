#!/usr/bin/env bash
# Builds every artefact a user installs into dist/, with their SHA-256 sums:
#   ZentrikFwUpdater-VERSION-x64.msi      Windows installer (per machine)
#   ZentrikFwUpdater-VERSION-win64.zip    the same four programs, portable
#   zentrik-fw_VERSION_ARCH.deb           zentrik-fw and kelo-fw
#   zentrik-adapter-sim_VERSION_ARCH.deb  the simulated adapter
#   SHA256SUMS
# from the release presets native and windows (only the shipped programs are
# built). VERSION is the tree's (project(VERSION) in CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake --preset native >/dev/null
cmake --build --preset native --target zentrik-fw kelo-fw zentrik-adapter-sim
cmake --preset windows >/dev/null
cmake --build --preset windows --target ZentrikFwUpdater KeloFwUpdater ZentrikFwStation zentrik-fw kelo-fw

rm -rf dist
mkdir dist
packaging/windows/make-windows-packages build/windows dist >/dev/null
packaging/deb/make-debs build/native dist >/dev/null
lintian --fail-on error dist/*.deb
(cd dist && sha256sum -- *.msi *.zip *.deb >SHA256SUMS)
ls -l dist
