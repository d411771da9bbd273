#!/usr/bin/env bash
# bench/usb_latency.sh: what a USB-serial adapter's latency timer costs an
# update. An FTDI-type chip holds what the adapter sends until its timer runs
# out (16 ms unless the driver asks for low latency, which the serial port
# does where the driver takes it), and a download waits for a reply after
# every record. For each family: an update of LATENCY_RECORDS records (300)
# at 115200 baud against the paced simulated adapter (replies leave
# TURNAROUND_US, default 1000, after each command) whose replies are held
# 0, 1 (low latency) and 16 ms; the protocol's bound (wire times and
# turnarounds) over the wall time of the records' exchanges, and the time
# per record. bench/run.sh runs it as section 8. NATIVE_BIN names another
# build's bin folder.
set -euo pipefail
cd "$(dirname "$0")/.."
records=${LATENCY_RECORDS:-300}
turnaround_us=${TURNAROUND_US:-1000}
baud=115200
# NATIVE_BIN: another build's programs (the release preset's by default).
if [ -z "${NATIVE_BIN:-}" ]; then
    cmake --preset native >/dev/null
    cmake --build --preset native --target zentrik-fw zentrik-adapter-sim >/dev/null
fi
nb=${NATIVE_BIN:-$PWD/build/native/bin}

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
declare -A record_command=([line]=VTBL [33x]=VTDLDT [11xx]=VTDL)

# figures LOG PREFIX: over the exchanges whose command begins with PREFIX,
# the bound over the wall time, and the wall time per record in ms.
figures() {
    awk -v prefix="$2" -v t="$turnaround_us" '
        index($6, prefix) == 1 {
            if (!n) { first = $1 }
            last = $4; n++
            bound += ($2 + $3) * 1e10 / $5 + t * 1000
        }
        END {
            wall = last - first
            if (n < 2 || wall <= 0) { print "no records"; exit }
            printf "%6.1f%% %6.2f ms", 100 * bound / wall, wall / n / 1e6
        }' "$1"
}

echo "8. USB-serial latency timer: $records records at $baud baud, replies ${turnaround_us} us after each"
echo "   command, then held 0, 1 or 16 ms; bound/wall and time per record"
printf '%-5s %20s %20s %20s %9s\n' family "held 0 ms" "held 1 ms" "held 16 ms" "16 vs 1"
for family in line 33x 11xx; do
    file=$work/$family.hex
    "$nb/zentrik-adapter-sim" --write-firmware "$file" --model "${model[$family]}" --records "$records"
    options=(--model "${model[$family]}" --baud "$baud" --restart-ms 50 --restart-11xx-ms 50)
    [ "$family" = 11xx ] && options+=(--lines "$records")
    row=()
    per_record=()
    for hold in 0 1 16; do
        : >"$work/out"
        "$nb/zentrik-adapter-sim" --pty --pace "$turnaround_us" --latency "$hold" \
            --pace-log "$work/paced.log" "${options[@]}" >"$work/out" 2>/dev/null &
        sim_pid=$!
        for _ in $(seq 100); do
            [ -s "$work/out" ] && break
            sleep 0.05
        done
        read -r _ pty <"$work/out"
        "$nb/zentrik-fw" update --json --link "com|$pty:$baud" "$file" >/dev/null || true
        kill "$sim_pid"
        wait "$sim_pid" 2>/dev/null || true
        sim_pid=
        result=$(figures "$work/paced.log" "${record_command[$family]}")
        row+=("$result")
        per_record+=("$(awk '{ print $2 }' <<<"$result")")
    done
    ratio=$(awk -v a="${per_record[2]}" -v b="${per_record[1]}" 'BEGIN { printf "%.1fx", a / b }')
    printf '%-5s %20s %20s %20s %9s\n' "$family" "${row[0]}" "${row[1]}" "${row[2]}" "$ratio"
done
