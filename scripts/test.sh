#!/usr/bin/env bash
# Builds both builds (native Linux and the mingw-w64 Windows cross build) and
# runs every test: natively, and the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake --preset native -DZENTRIK_WERROR=ON >/dev/null
cmake --build --preset native
ctest --preset native

cmake --preset windows -DZENTRIK_WERROR=ON -DZENTRIK_NATIVE_BIN="$PWD/build/native/bin" >/dev/null
cmake --build --preset windows
ctest --preset windows
