#!/usr/bin/env bash
# bench/station_bench.sh: the production line through the window. Times
# ZentrikFwStation.exe (under Wine on Xvfb, worked through its controls by
# ui-station-run) from Start until every row has ended, with 8 simulated
# adapters on 8 Wine COM ports at once against one alone. Target: 8 at once
# within 10% of one alone, as bench/run.sh's section 7 asks of zentrik-fw.
#
# The adapters are BXQ3312 that answer every record after the record's wire
# time at 115200 baud (13 ms, as bench/line_scale_bench.cpp), so the station
# waits as it does on a real line; each file has 199 data records. Each figure
# is the median of ROUNDS (3) runs, each on fresh adapters. NATIVE_BIN and
# WINDOWS_BIN name the builds to use (default: the release presets, built
# here).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${ROUNDS:-3}
records=199
wire_ms=13

if [ -z "${NATIVE_BIN:-}" ] || [ -z "${WINDOWS_BIN:-}" ]; then
    bash scripts/install-deps.sh >/dev/null
    cmake --preset native >/dev/null
    cmake --build --preset native --target zentrik-adapter-sim >/dev/null
    cmake --preset windows -DZENTRIK_NATIVE_BIN="$PWD/build/native/bin" >/dev/null
    cmake --build --preset windows --target ZentrikFwStation ui-station-run >/dev/null
fi
sim=${NATIVE_BIN:-$PWD/build/native/bin}/zentrik-adapter-sim
run=${WINDOWS_BIN:-$PWD/build/windows/bin}/ui-station-run.exe
# A prefix of its own: its COM ports are only the adapters of these runs.
export WINEPREFIX=$PWD/build/wineprefix-station
unset DISPLAY

# One run with N adapters on COM21.. ; prints its seconds.
run_once() {
    local count=$1 groups=() out
    for i in $(seq "$count"); do
        groups+=(-- "COM$((20 + i))" --model BXQ3312 --fault "VTBL:delay=$wire_ms/all")
    done
    out=$(tests/ui/with-wine-desktop tests/cli/with-adapter-sims "$sim" "$run" --time "$records" \
        "${groups[@]}" | tr -d '\r')
    echo "$out" >&2
    if [ "$(grep -c ' finished ' <<<"$out")" -ne "$count" ]; then
        echo "station_bench: not every adapter finished" >&2
        exit 1
    fi
    sed -n 's/.*through the window: \([0-9.]*\) s$/\1/p' <<<"$out"
    sed -n 's/.*within \([0-9]*\) ms at worst$/\1/p' <<<"$out" >>"$answers"
}

answers=$(mktemp)
trap 'rm -f "$answers"' EXIT

median() {
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

one=$(for _ in $(seq "$rounds"); do run_once 1; done | median)
eight=$(for _ in $(seq "$rounds"); do run_once 8; done | median)
awk -v one="$one" -v eight="$eight" 'BEGIN {
    printf "station, %d records: one adapter %.2f s, eight at once %.2f s: %+.1f%% (target: within 10%%)\n",
        199, one, eight, (eight / one - 1) * 100
}'
echo "the window answered a sent message within $(sort -n "$answers" | tail -n1) ms at worst (during every run)"
