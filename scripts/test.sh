#!/usr/bin/env bash
# Checks the layout of the sources, builds both builds (native Linux and the
# mingw-w64 Windows cross build) and runs every test: natively, and the
# Windows build under Wine. The test presets build with -O1 and no debug
# information, which halves build time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

# Every C++ file, committed or not, is laid out as .clang-format says.
sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h'
    else
        find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0
    fi
}
sources | xargs -0 -r clang-format --dry-run --Werror

cmake --preset native-test >/dev/null
cmake --build --preset native-test
ctest --preset native-test

# clang builds the same tree warning-free too (its warnings differ from g++'s),
# with the address and undefined-behaviour sanitizers, and every native test
# runs under them; the threaded tests (comm, engine, cli, sim) also run under
# the thread sanitizer. Any report fails the test.
cmake --preset native-asan >/dev/null
cmake --build --preset native-asan
ctest --preset native-asan
cmake --preset native-tsan >/dev/null
cmake --build --preset native-tsan
ctest --preset native-tsan

# Every fuzz corpus replayed, then each target fuzzed for 30 s.
fuzz/run.sh --check 30

# The Windows tests that need an adapter on a COM port or TCP use the native
# build's simulated adapter (ZENTRIK_NATIVE_BIN, set by the preset).
cmake --preset windows-test >/dev/null
cmake --build --preset windows-test
ctest --preset windows-test
