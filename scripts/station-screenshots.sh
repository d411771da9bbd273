#!/usr/bin/env bash
# Pictures of ZentrikFwStation.exe for docs/ and the README, under Wine on
# Xvfb: four simulated adapters on Wine COM ports at a real line's pace (two
# BXQ3312 that finish, a BXQ3311 the file is not for, a BXQ3312 that fails
# half way), one picture mid-way and one when every row has ended.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake --preset native >/dev/null
cmake --build --preset native --target zentrik-adapter-sim
cmake --preset windows -DZENTRIK_NATIVE_BIN="$PWD/build/native/bin" >/dev/null
cmake --build --preset windows --target ZentrikFwStation ui-station-run
sim=$PWD/build/native/bin/zentrik-adapter-sim
bin=$PWD/build/windows/bin
# A prefix of its own: its COM ports are only the adapters of these runs.
export WINEPREFIX=$PWD/build/wineprefix-station

shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
unset DISPLAY
pace=(--pace 2000)
tests/ui/with-wine-desktop tests/cli/with-adapter-sims "$sim" "$bin/ui-station-run.exe" \
    --shots "Z:${shots//\//\\}" 121 \
    -- COM11 --model BXQ3312 "${pace[@]}" \
    -- COM12 --model BXQ3312 "${pace[@]}" --fault "VTBL#15:delay=1500" \
    -- COM13 --model BXQ3311 "${pace[@]}" \
    -- COM14 --model BXQ3312 "${pace[@]}" --fault "VTBL#70:garbage/all"
for bmp in "$shots"/*.bmp; do
    name=$(basename "$bmp" .bmp)
    convert "$bmp" "docs/$name.png"
    echo "docs/$name.png"
done
