#!/usr/bin/env bash
# ZentrikFwUpdater.exe under Wine against a simulated Kelo03 adapter on the
# Wine COM port COM5, backed by a pty.
#
#   bash scripts/window.sh                 on your display (DISPLAY set): the
#       window opens for you to use; a sample firmware file for the adapter
#       is written and its path printed. Choose COM5, paste the path, press
#       Update or Read. Closing the window ends the demo.
#   bash scripts/window.sh --screenshots   (also what happens without a
#       display) under Xvfb: pictures of both programs, idle, after a
#       finished update and their About box, into docs/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

mode=window
if [ "${1:-}" = --screenshots ] || [ -z "${DISPLAY:-}" ]; then
    mode=screenshots
fi
model=Kelo03
com=COM5

cmake --preset native >/dev/null
cmake --build --preset native --target zentrik-adapter-sim
cmake --preset windows >/dev/null
cmake --build --preset windows --target ZentrikFwUpdater KeloFwUpdater ui-screenshot-tour
sim=$PWD/build/native/bin/zentrik-adapter-sim
bin=$PWD/build/windows/bin
desktop=$PWD/tests/ui/with-wine-desktop
# Puts the adapter on a pty behind the Wine COM port and runs a Windows
# program with it (the one place that knows how).
with_adapter=$PWD/tests/cli/with-adapter-sim
export WINEPREFIX=$PWD/build/wineprefix-ui

if [ "$mode" = window ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    "$sim" --write-firmware "$work/$model.hex" --model "$model"
    echo
    echo "Firmware file for the simulated $model: Z:${work//\//\\}\\$model.hex"
    echo "In the window: BT or USB, Name $com (any baud rate); paste the path; Update or Read."
    "$desktop" "$with_adapter" "$sim" "$com" "$bin/ZentrikFwUpdater.exe" -- --model "$model" \
        --baud any
    exit 0
fi

shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
unset DISPLAY
for program in ZentrikFwUpdater KeloFwUpdater; do
    # A fresh adapter for each program: an update changes its versions.
    "$desktop" "$with_adapter" "$sim" "$com" "$bin/ui-screenshot-tour.exe" "$program.exe" \
        "Z:${shots//\//\\}" -- --model "$model" --baud any
done
for bmp in "$shots"/*.bmp; do
    name=$(basename "$bmp" .bmp)
    convert "$bmp" "docs/$name.png"
    echo "docs/$name.png"
done
