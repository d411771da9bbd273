#!/usr/bin/env bash
# bench/run.sh: the benchmarks of the whole stack, in one run.
#
# Builds the release programs (native, and the Windows .exe files), then
# measures against the simulated adapter and prints each figure beside its
# target (README.md, "Benchmarks", says what each one means):
#   1. system calls per record of zentrik-fw's whole process, for each family,
#      natively on a pty and on TCP, and as the .exe under Wine on a COM port
#      (a pty behind it) and on TCP;
#   2. beside each row, the same for a bare loop that exchanges the same
#      commands and replies through the plainest system calls, and the
#      updater's calls and processor time per record as ratios to it;
#   3. how soon a job on a lost link ends, per transport;
#   4. the paced adapter: an update's wall time beside the protocol's bound;
#   5. a silent wait's processor time, the parsers' speed, the engine's own
#      cost, and the resident size of a 64 MiB update and inspection;
#   6. the soak: 1,000 updates in one process, natively and as the .exe under
#      Wine, with resident memory and descriptors (handles) at the start,
#      after 100 and at the end;
#   7. zentrik-fw on 8 simulated adapters at once against one alone;
#   8. what a USB-serial latency timer's hold of 16 ms costs an update
#      (bench/usb_latency.sh);
#   9. the window: the same paced update through each dialog program and
#      through the command line (bench/window_bench.sh, which builds its own).
#
# RECORDS (default 4000) sets the records per measured update; FAMILIES
# (line 33x 11xx) and ROWS (native-pty native-tcp wine-com wine-tcp) narrow
# sections 1 and 2, SECTIONS (1 3 4 5 6 7 8 9) picks sections; PACED_RECORDS (1000)
# and TURNAROUND_US (1000) set section 4's updates, IDLE_STATES=1 lets idle
# processors halt during it. NATIVE_UPDATER and
# WINE_UPDATER name another build's zentrik-fw and zentrik-fw.exe to measure
# in sections 1 to 3 (to compare with an earlier version).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/install-deps.sh >/dev/null

records=${RECORDS:-4000}
baseline_records=10
cpu_runs=5

echo "Building (release presets native and windows)..."
cmake --preset native >/dev/null
cmake --build --preset native --target zentrik-fw zentrik-adapter-sim zentrik-bare-exchange \
    zentrik-idle-wait zentrik-measure zentrik-comm-bench zentrik-engine-bench parser_bench \
    zentrik-soak zentrik-line-bench >/dev/null
# The shared windows build keeps its tests (scripts/window.sh and the README's
# ctest need them); the benchmarks are added to it, and only their targets built.
cmake --preset windows -DZENTRIK_BUILD_BENCH=ON \
    -DZENTRIK_NATIVE_BIN="$root/build/native/bin" >/dev/null
cmake --build --preset windows --target zentrik-fw zentrik-bare-exchange zentrik-idle-wait \
    zentrik-soak >/dev/null
nb=$root/build/native/bin
wb=$root/build/windows/bin
native_updater=${NATIVE_UPDATER:-$nb/zentrik-fw}
wine_updater=${WINE_UPDATER:-$wb/zentrik-fw.exe}

work=$(mktemp -d)
sim_pid=
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Wine: the build tree's prefix, a COM port backed by the adapter's pty, and
# a server that keeps running between programs (so that it is never a child
# of a measured process).
export WINEPREFIX=${WINEPREFIX:-$root/build/wineprefix}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
com=COM8
com_link=$(tests/wine/register-com-port $com)
wine_server() { wineserver -p60 </dev/null >/dev/null 2>&1 || true; }
tools/wine-run cmd /c exit >/dev/null 2>&1 || true

# --- the simulated adapter -------------------------------------------------

# start_adapter WHERE ARGS...: WHERE is pty, tcp or com (a pty behind the
# Wine COM port); sets link to the updater's LINK. The adapter's stderr is
# the caller's.
start_adapter() {
    local where=$1
    shift
    local out=$work/adapter.out
    : >"$out"
    case $where in
        pty) "$nb/zentrik-adapter-sim" --pty "$@" >"$out" & ;;
        com) "$nb/zentrik-adapter-sim" --pty --link "$com_link" "$@" >"$out" & ;;
        tcp) "$nb/zentrik-adapter-sim" --tcp "$@" >"$out" & ;;
    esac
    sim_pid=$!
    for _ in $(seq 100); do
        [ -s "$out" ] && break
        sleep 0.05
    done
    local kind address port
    read -r kind address port <"$out"
    case $where in
        pty) link="com|$address:115200" ;;
        com) link="com|$com:115200" ;;
        tcp) link="tcp|$address:$port" ;;
    esac
}
stop_adapter() {
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
    sim_pid=
}

# --- what one run costs ----------------------------------------------------

# calls PROGRAM ARGS...: system calls of the whole process (every thread and
# child; a Wine program without the Wine server), its JSON into a pipe.
calls() {
    strace -f -c -o "$work/strace" "$@" 2>/dev/null </dev/null | cat >/dev/null
    awk '$NF == "total" { print $4 }' "$work/strace"
}
# cpu PROGRAM ARGS...: processor time in seconds (user and system).
cpu() {
    "$nb/zentrik-measure" "$@" 2>"$work/measure" </dev/null | cat >/dev/null
    awk '$1 == "cpu_s" { print $2 }' "$work/measure"
}

# --- families --------------------------------------------------------------

read -r -a families <<<"${FAMILIES:-line 33x 11xx}"
read -r -a rows <<<"${ROWS:-native-pty native-tcp wine-com wine-tcp}"
declare -A model=([line]=Kelo03 [33x]=BXQ3322 [11xx]=BXQ1103)
declare -A record_command=([line]=VTBL [33x]=VTDLDT [11xx]=VTDL)
declare -A opener=([line]=VTUPDT03 [33x]=VTDLBXQ332 [11xx]=)
adapter_options() {  # FAMILY RECORDS
    case $1 in
        line) echo "--model Kelo03" ;;
        33x) echo "--model BXQ3322 --restart-ms 50" ;;
        11xx) echo "--model BXQ1103 --restart-11xx-ms 50 --lines $2" ;;
    esac
}

sections=" ${SECTIONS:-1 3 4 5 6 7 8 9} "
want() { [[ $sections == *" $1 "* ]]; }

# record_commands OPENER PREFIX: from the commands an adapter logged, the one
# that opens the download (if any) and those that carry records, for the
# bare loop, which talks to the boot loader directly.
record_commands() {
    if [ -n "$1" ]; then
        grep -m1 -x "$1" "$work/commands" || true
    fi
    grep "^$2" "$work/commands" | grep -v -x "${1:-#}" || true
}

# Firmware files, and the commands the updater sends for their records.
want 1 && for family in "${families[@]}"; do
    for n in $baseline_records $records; do
        file=$work/$family-$n.hex
        "$nb/zentrik-adapter-sim" --write-firmware "$file" --model "${model[$family]}" --records "$n"
        # shellcheck disable=SC2046
        start_adapter pty --verbose $(adapter_options "$family" "$n") 2>"$work/commands"
        "$nb/zentrik-fw" update --json --link "$link" "$file" >/dev/null || true
        stop_adapter
        record_commands "${opener[$family]}" "${record_command[$family]}" >"$work/$family-$n.commands"
    done
done

per_record() {  # BIG SMALL COUNT_BIG COUNT_SMALL
    awk -v b="$1" -v s="$2" -v nb="$3" -v ns="$4" 'BEGIN { printf "%.1f", (b - s) / (nb - ns) }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
lines_of() { wc -l <"$1"; }

want 1 && {
echo
echo "1-2. System calls and processor time per record ($records records against $baseline_records; JSON into a pipe)"
printf '%-5s %-14s %8s %8s %6s %7s | %9s %9s %6s %7s\n' family link updater bare ratio target \
    "cpu us" "bare us" ratio target
declare -A call_target=([native-pty]=5 [native-tcp]=6 [wine-com]=25 [wine-tcp]=40)
for family in "${families[@]}"; do
    for row in "${rows[@]}"; do
        platform=${row%-*}
        where=${row#*-}
        updater=$native_updater
        bare=$nb/zentrik-bare-exchange
        if [ "$platform" = wine ]; then
            updater="wine $wine_updater"
            bare="wine $wb/zentrik-bare-exchange.exe"
        fi
        # measure calls|cpu updater|bare N: one run against a fresh adapter.
        measure() {
            local file=$work/$family-$3.hex commands=$work/$family-$3.commands state=()
            # Wine takes a DOS path for a file: Z: is the Linux root.
            if [ "$platform" = wine ]; then
                file="Z:${file//\//\\}"
                commands="Z:${commands//\//\\}"
                wine_server
            fi
            [ "$2" = bare ] && state=(--state boot)
            # shellcheck disable=SC2046
            start_adapter "$where" "${state[@]}" $(adapter_options "$family" "$3")
            # shellcheck disable=SC2086
            if [ "$2" = updater ]; then
                "$1" $updater update --json --link "$link" "$file"
            else
                "$1" $bare "$link" "$commands"
            fi
            stop_adapter
        }
        min() { awk -v a="${1:-1e9}" -v b="$2" 'BEGIN { print (b < a ? b : a) }'; }
        declare -A u_calls=() b_calls=() u_cpu=() b_cpu=()
        for n in $baseline_records $records; do
            u_calls[$n]=$(measure calls updater "$n")
            b_calls[$n]=$(measure calls bare "$n")
        done
        # Processor time swings with what else runs: the best of several
        # runs, the updater's and the bare loop's taken in turn.
        for _ in $(seq $cpu_runs); do
            for n in $baseline_records $records; do
                u_cpu[$n]=$(min "${u_cpu[$n]:-}" "$(measure cpu updater "$n")")
                b_cpu[$n]=$(min "${b_cpu[$n]:-}" "$(measure cpu bare "$n")")
            done
        done
        cb=$(lines_of "$work/$family-$records.commands")
        cs=$(lines_of "$work/$family-$baseline_records.commands")
        uc=$(per_record "${u_calls[$records]}" "${u_calls[$baseline_records]}" "$records" "$baseline_records")
        bc=$(per_record "${b_calls[$records]}" "${b_calls[$baseline_records]}" "$cb" "$cs")
        ut=$(awk -v b="${u_cpu[$records]}" -v s="${u_cpu[$baseline_records]}" -v n=$((records - baseline_records)) \
            'BEGIN { printf "%.1f", (b - s) / n * 1e6 }')
        bt=$(awk -v b="${b_cpu[$records]}" -v s="${b_cpu[$baseline_records]}" -v n=$((cb - cs)) \
            'BEGIN { printf "%.1f", (b - s) / n * 1e6 }')
        printf '%-5s %-14s %8s %8s %6s %7s | %9s %9s %6s %7s\n' "$family" "$row" "$uc" "$bc" \
            "$(ratio "$uc" "$bc")" "<=${call_target[$row]}" "$ut" "$bt" "$(ratio "$ut" "$bt")" "<=1.3"
    done
done

}

want 3 && {
echo
echo "3. A link lost at a middle record: from the last progress line to the end of the job (target: within 1 s)"
lost_link() {  # ROW
    local platform=${1%-*} where=${1#*-} n=400
    local file=$work/33x-lost.hex updater=$native_updater
    "$nb/zentrik-adapter-sim" --write-firmware "$file" --model BXQ3322 --records $n
    if [ "$platform" = wine ]; then
        updater="wine $wine_updater"
        file="Z:${file//\//\\}"
        wine_server
    fi
    start_adapter "$where" --model BXQ3322 --restart-ms 50 --fault "VTDLDT#$((n / 2)):drop"
    local last=0 line
    # shellcheck disable=SC2086
    while IFS= read -r line; do
        [[ $line == *'"progress"'* ]] && last=$EPOCHREALTIME
    done < <($updater update --json --link "$link" "$file" 2>/dev/null)
    local ended=$EPOCHREALTIME
    stop_adapter
    printf '%-14s %6.0f ms\n' "$1" "$(awk -v a="$last" -v b="$ended" 'BEGIN { print (b - a) * 1000 }')"
}
for row in native-pty native-tcp wine-com wine-tcp; do
    lost_link "$row"
done

}

want 4 && {
echo
paced_records=${PACED_RECORDS:-1000}
turnaround_us=${TURNAROUND_US:-1000}
echo "4. Paced adapter (bytes at the line's rate, replies ${turnaround_us} us after each command): the"
echo "   download's records, $paced_records of them, against the protocol's bound (their wire times and turnarounds)"
echo "   Each cell: bound/wall over all records, then with every gap between a reply and the next"
echo "   command at the median gap (shown), which leaves out the stalls of a machine others share."
# As latency measurements do, keep idle processors from halting while this
# runs (held while descriptor 9 is open): in a virtual machine each wake-up
# from a halt costs some 80 us, which would be the machine's, not the
# updater's. IDLE_STATES=1 leaves them as they are.
if [ "${IDLE_STATES:-0}" != 1 ] && { exec 9>/dev/cpu_dma_latency && printf 0 >&9; } 2>/dev/null; then
    echo "   (idle processors kept from halting: /dev/cpu_dma_latency held at 0; IDLE_STATES=1 leaves them)"
else
    echo "   (idle processors may halt: each wake-up costs what the machine's idle states cost)"
fi
printf '%-5s %8s %30s %30s %7s\n' family baud "updater: all, typical (gap)" "bare loop: all, typical (gap)" \
    target
declare -A paced_model=([line]=Kelo03 [33x]=BXQ3422 [11xx]=BXQ1103)
declare -A paced_opener=([line]=VTUPDT03 [33x]=VTDLBXQ3422 [11xx]=)
# efficiency LOG PREFIX: over the exchanges whose command begins with PREFIX,
# the bound over the wall time, and the same with every gap between a reply
# and the next command at the median gap: on a machine that others share,
# a few stalls of tens of ms (other programs' turns) weigh more than the
# updater does.
efficiency() {
    local median
    median=$(awk -v prefix="$2" 'index($6, prefix) == 1 { if (n++) print $1 - last; last = $4 }' "$1" |
        sort -n | awk '{ gap[NR] = $1 } END { print NR ? gap[int((NR + 1) / 2)] : 0 }')
    awk -v prefix="$2" -v t="$turnaround_us" -v median="$median" '
        index($6, prefix) == 1 {
            if (!n) { first = $1 }
            last = $4; n++
            bound += ($2 + $3) * 1e10 / $5 + t * 1000
        }
        END {
            wall = last - first
            if (n < 2 || wall <= 0) { print "no records"; exit }
            printf "%6.2f%% %6.2f%% (+%4.0f us)", 100 * bound / wall,
                100 * bound / (bound + (n - 1) * median), median / 1000
        }' "$1"
}
for family in "${families[@]}"; do
    file=$work/paced-$family.hex
    "$nb/zentrik-adapter-sim" --write-firmware "$file" --model "${paced_model[$family]}" \
        --records "$paced_records"
    options="--model ${paced_model[$family]} --restart-ms 50 --restart-11xx-ms 50"
    [ "$family" = 11xx ] && options="$options --lines $paced_records"
    for baud in 115200 2000000; do
        # shellcheck disable=SC2086
        start_adapter pty --verbose --baud $baud --pace "$turnaround_us" --pace-log "$work/paced.log" \
            $options 2>"$work/commands"
        "$nb/zentrik-fw" update --json --link "${link%:*}:$baud" "$file" | cat >/dev/null || true
        stop_adapter
        updater=$(efficiency "$work/paced.log" "${record_command[$family]}")
        record_commands "${paced_opener[$family]}" "${record_command[$family]}" >"$work/paced.commands"
        # shellcheck disable=SC2086
        start_adapter pty --state boot --baud $baud --pace "$turnaround_us" --pace-log "$work/paced.log" \
            $options
        "$nb/zentrik-bare-exchange" "${link%:*}:$baud" "$work/paced.commands" | cat >/dev/null || true
        stop_adapter
        bare=$(efficiency "$work/paced.log" "${record_command[$family]}")
        target=">=99%"
        [ $baud = 2000000 ] && target=">=95%"
        printf '%-5s %8s %30s %30s %7s\n' "$family" "$baud" "$updater" "$bare" "$target"
    done
done
exec 9>&-

}

want 5 && {
echo
echo "5. Silent waits, parsers, the engine, a 64 MiB file"
for row in native-pty native-tcp wine-com wine-tcp; do
    platform=${row%-*}
    where=${row#*-}
    [ "$platform" = wine ] && wine_server
    start_adapter "$where" --model Kelo03
    if [ "$platform" = wine ]; then
        result=$(wine "$wb/zentrik-idle-wait.exe" "$link" 5 2>/dev/null || true)
    else
        result=$("$nb/zentrik-idle-wait" "$link" || true)
    fi
    stop_adapter
    printf 'silent 2 s Reads, %-14s %s  target < 1%%\n' "$row:" "$result"
done
"$nb/zentrik-comm-bench" | grep -v "silent\|cpu/wall" || true
"$nb/parser_bench" | sed 's/$/  target >= 200 MB\/s/'
"$nb/zentrik-engine-bench"

big=$work/big.hex
"$nb/zentrik-adapter-sim" --write-firmware "$big" --model BXQ3422 --records 254000
size_kb=$(($(stat -c %s "$big") / 1024))
start_adapter pty --model BXQ3422 --restart-ms 50
"$nb/zentrik-measure" "$nb/zentrik-fw" update --json --link "$link" "$big" 2>"$work/measure" >/dev/null || true
stop_adapter
update_kb=$(awk '$1 == "cpu_s" { print $4 }' "$work/measure")
"$nb/zentrik-measure" "$nb/zentrik-fw" inspect "$big" 2>"$work/measure" >/dev/null || true
inspect_kb=$(awk '$1 == "cpu_s" { print $4 }' "$work/measure")
printf '64 MiB file (%d KiB): update %d KiB resident, inspect %d KiB; target <= %d KiB (its size + 8 MiB)\n' \
    "$size_kb" "$update_kb" "$inspect_kb" $((size_kb + 8192))
}

want 6 && {
echo
echo "6. Soak: 1,000 updates in one process, a fresh adapter each (15 records); must stay flat"
# soak_rows PLATFORM ROW: the soak's lines, each named by where it ran; the
# in-process leg runs in every program and is shown once per platform.
soak_rows() {
    tr -d '\r' | grep -v '^failed updates: 0$' |
        sed -E -e "s/^in-process +/$(printf '%-14s' "$1-inproc")/" -e "s/^(pty|link) +/$(printf '%-14s' "$2")/" |
        { case $2 in native-pty | wine-com) cat ;; *) grep -v -- -inproc ;; esac; }
}
"$nb/zentrik-soak" 1000 | soak_rows native native-pty || true
# An adapter served from outside keeps its version, so each update starts alike.
for row in native-tcp wine-com wine-tcp; do
    platform=${row%-*}
    where=${row#*-}
    [ "$platform" = wine ] && wine_server
    start_adapter "$where" --model BXQ3312 --keep-version --restart-ms 50
    if [ "$platform" = wine ]; then
        wine "$wb/zentrik-soak.exe" 1000 "$link" 2>/dev/null | soak_rows wine "$row" || true
    else
        "$nb/zentrik-soak" 1000 "$link" | soak_rows native "$row" || true
    fi
    stop_adapter
done
}

want 7 && {
echo
echo "7. Several adapters at once"
"$nb/zentrik-line-bench"
}

want 8 && {
echo
NATIVE_BIN=$nb bash bench/usb_latency.sh
}

want 9 && { echo; echo "9. The window against the command line"; bash bench/window_bench.sh | tail -n +2; }
