#!/usr/bin/env bash
# bench/window_bench.sh: what the window adds to an update.
#
# The same paced update (the simulated adapter on a pty behind a Wine COM
# port, its bytes at the line's pace, --pace) through each dialog program,
# worked through its controls by the window tests' driver (ui-timed-update),
# and through the command-line tool of the same product line (--json into a
# pipe), for each family at 115200 and 2,000,000 baud. Both run under Wine in
# one prefix, on one Xvfb. Each row: the medians over RUNS runs of each (the
# window's and the tool's runs taken in turn), and their ratio, measured two
# ways:
#   as a user sees it: the window from the click on Update until the job's
#     controls are back on (every text shown); the tool as a whole process,
#     from its start to its exit (start-up included);
#   on the wire: from the first byte of the first command to the last byte of
#     the last reply, as the adapter logged them (--pace-log); start-up and
#     the link's opening left out.
# Target: the window within 1% of the command line (ratio at most 1.01).
#
# WINDOW_RECORDS (1500) records per update, WINDOW_RUNS (3), WINDOW_TURNAROUND_US
# (100, the adapter's reply turnaround), WINDOW_ROWS (zentrik-line zentrik-33x
# zentrik-11xx kelo-line) and WINDOW_BAUDS (115200 2000000) narrow it (named
# apart from bench/run.sh's settings, which call this script).
#
# Builds what it needs into build/bench-window/ (a native folder for the
# simulated adapter, a Windows one for the programs and the driver) and runs
# in a Wine prefix of its own there, so no other build or prefix is touched.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
base=$root/build/bench-window
export WINEPREFIX=$base/wineprefix
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

if [ "${1:-}" != --inside ]; then
    bash scripts/install-deps.sh >/dev/null
    echo "Building (build/bench-window: the simulated adapter; the window programs, tools and driver)..."
    cmake -S . -B "$base/native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc \
        -DZENTRIK_BUILD_TESTS=OFF -DZENTRIK_BUILD_BENCH=OFF >/dev/null
    cmake --build "$base/native" -j2 --target zentrik-adapter-sim >/dev/null
    # Tests on: the driver is built beside the window tests.
    cmake -S . -B "$base/windows" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DZENTRIK_BUILD_TESTS=ON -DZENTRIK_BUILD_BENCH=OFF \
        -DZENTRIK_NATIVE_BIN="$base/native/bin" >/dev/null
    cmake --build "$base/windows" -j2 --target ZentrikFwUpdater KeloFwUpdater zentrik-fw kelo-fw \
        ui-timed-update >/dev/null
    # A display of its own: windows on a person's screen would change nothing
    # but could be clicked by accident.
    unset DISPLAY
    exec tests/ui/with-wine-desktop bash "$0" --inside
fi

# --- inside the Wine desktop -----------------------------------------------

nb=$base/native/bin
wb=$base/windows/bin
records=${WINDOW_RECORDS:-1500}
runs=${WINDOW_RUNS:-3}
turnaround_us=${WINDOW_TURNAROUND_US:-100}
read -r -a rows <<<"${WINDOW_ROWS:-zentrik-line zentrik-33x zentrik-11xx kelo-line}"
read -r -a bauds <<<"${WINDOW_BAUDS:-115200 2000000}"

com=COM8
com_link=$(tests/wine/register-com-port $com)
# One server for the whole run, so no measured program starts it.
wineserver -p </dev/null >/dev/null 2>&1 || true
wine cmd /c exit >/dev/null 2>&1 || true

work=$(mktemp -d)
sim_pid=
cleanup() {
    if [ -n "$sim_pid" ]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

declare -A model=([line]=Kelo03 [33x]=BXQ3422 [11xx]=BXQ1103)
declare -A window=([zentrik]=ZentrikFwUpdater.exe [kelo]=KeloFwUpdater.exe)
declare -A tool=([zentrik]=zentrik-fw.exe [kelo]=kelo-fw.exe)

# start_adapter FAMILY LOG: a fresh paced adapter behind the COM port.
start_adapter() {
    local options=(--model "${model[$1]}" --restart-ms 50 --restart-11xx-ms 50)
    [ "$1" = 11xx ] && options+=(--lines "$records")
    local out=$work/adapter.out
    : >"$out"
    # The adapter follows the rate the program sets, as a USB adapter does.
    "$nb/zentrik-adapter-sim" --pty --link "$com_link" --baud any --pace "$turnaround_us" \
        --pace-log "$2" "${options[@]}" >"$out" 2>"$work/adapter.err" &
    sim_pid=$!
    for _ in $(seq 200); do
        [ -s "$out" ] && return 0
        sleep 0.05
    done
    echo "window_bench: the simulated adapter did not start" >&2
    cat "$work/adapter.err" >&2
    exit 1
}
stop_adapter() {
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
    sim_pid=
}
# wire_seconds LOG: first command's first byte to the last reply's last byte
# (an exchange without a reply ends at its start).
wire_seconds() {
    awk 'NR == 1 { first = $1 } { end = $4 > $1 ? $4 : $1; last = end > last ? end : last }
         END { printf "%.3f", (last - first) / 1e9 }' "$1"
}
median() { tr ' ' '\n' | sed '/^$/d' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
range() { tr ' ' '\n' | sed '/^$/d' | sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.2f-%.2f", lo, hi }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
verdict() { awk -v r="$1" 'BEGIN { print (r <= 1.01 ? "ok" : "over") }'; }

echo
echo "Window against command line: one update of $records records, adapter paced (turnaround" \
    "$turnaround_us us), $runs runs each"
echo "  user: window click to controls back on; command line start to exit (start-up included)"
echo "  wire: first command byte to last reply byte, as the adapter logged them"
echo "  target: the window within 1% of the command line (ratio <= 1.01)"
printf '%-17s %-5s %8s | %12s %12s %6s | %7s %7s %6s | %s\n' window family baud "user window" \
    "command line" ratio "wire w" "wire c" ratio target
for row in "${rows[@]}"; do
    line=${row%-*}
    family=${row#*-}
    file=$work/$family.hex
    "$nb/zentrik-adapter-sim" --write-firmware "$file" --model "${model[$family]}" \
        --records "$records"
    dos_file="Z:${file//\//\\}"
    for baud in "${bauds[@]}"; do
        link="com|$com:$baud"
        user_w=() user_c=() wire_w=() wire_c=()
        for run in $(seq "$runs"); do
            start_adapter "$family" "$work/window.log"
            if ! result=$(wine "$wb/ui-timed-update.exe" "${window[$line]}" "$link" "$dos_file" \
                2>"$work/driver.err"); then
                echo "window_bench: $row at $baud, run $run: the window's update failed" >&2
                cat "$work/driver.err" >&2
                exit 1
            fi
            stop_adapter
            user_w+=("$(awk '$1 == "seconds" { print $2 }' <<<"$result" | tr -d '\r')")
            wire_w+=("$(wire_seconds "$work/window.log")")

            start_adapter "$family" "$work/tool.log"
            started=$EPOCHREALTIME
            wine "$wb/${tool[$line]}" update --json --link "$link" "$dos_file" 2>/dev/null |
                cat >"$work/tool.out"
            ended=$EPOCHREALTIME
            stop_adapter
            if ! grep -q 'File download finished!' "$work/tool.out"; then
                echo "window_bench: $row at $baud, run $run: the tool's update failed" >&2
                tail -n 5 "$work/tool.out" >&2
                exit 1
            fi
            user_c+=("$(awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.3f", b - a }')")
            wire_c+=("$(wire_seconds "$work/tool.log")")
        done
        uw=$(echo "${user_w[*]}" | median)
        uc=$(echo "${user_c[*]}" | median)
        ww=$(echo "${wire_w[*]}" | median)
        wc=$(echo "${wire_c[*]}" | median)
        ur=$(ratio "$uw" "$uc")
        wr=$(ratio "$ww" "$wc")
        printf '%-17s %-5s %8s | %12s %12s %6s | %7s %7s %6s | %s %s\n' "${window[$line]%.exe}" \
            "$family" "$baud" "$(echo "${user_w[*]}" | range) s" "$(echo "${user_c[*]}" | range) s" \
            "$ur" "$ww" "$wc" "$wr" "$(verdict "$ur")" "$(verdict "$wr")"
    done
done
