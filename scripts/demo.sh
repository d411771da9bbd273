#!/usr/bin/env bash
# The demo: builds the native tools, puts a simulated adapter on a pty, writes
# a sample firmware file for it and updates it with zentrik-fw, showing the
# engine's texts and the progress bar; then reads the adapter's versions.
#   MODEL=BXQ3422 bash scripts/demo.sh      another model (any of the ten)
#   LINK=tcp bash scripts/demo.sh           over TCP instead of a pty
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

model=${MODEL:-BXQ3312}
link=${LINK:-pty}

cmake --preset native >/dev/null
cmake --build --preset native --target zentrik-fw zentrik-adapter-sim
bin=$PWD/build/native/bin
work=$(mktemp -d)
sim_pid=
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

echo
echo "== A sample firmware file for a simulated $model"
"$bin/zentrik-adapter-sim" --write-firmware "$work/firmware.hex" --model "$model" --records 39
"$bin/zentrik-fw" inspect "$work/firmware.hex"

echo
echo "== The simulated adapter"
if [ "$link" = tcp ]; then
    "$bin/zentrik-adapter-sim" --tcp --model "$model" >"$work/sim.out" &
else
    "$bin/zentrik-adapter-sim" --pty --model "$model" >"$work/sim.out" &
fi
sim_pid=$!
for _ in $(seq 100); do
    [ -s "$work/sim.out" ] && break
    sleep 0.1
done
read -r kind where port <"$work/sim.out"
if [ "$kind" = tcp ]; then
    connection="tcp|$where:$port"
else
    connection="com|$where:115200"
fi
echo "listening: $kind $where ${port:-}   link: $connection"

# A terminal gets the progress bar on stderr; script(1) gives it one when
# the demo's own output is not a terminal.
run() {
    if [ -t 2 ] || ! command -v script >/dev/null; then
        "$@"
    else
        script -qefc "$(printf '%q ' "$@")" /dev/null
    fi
}

# Runs one step of the demo and shows its exit code; a failed step does not
# end the demo, but the demo's own exit code is that of the last failed step.
failed=0
step() {
    local code=0
    run "$@" || code=$?
    echo "exit code: $code"
    [ "$code" -eq 0 ] || failed=$code
}

echo
echo "== zentrik-fw update"
step "$bin/zentrik-fw" update --link "$connection" "$work/firmware.hex"

echo
echo "== zentrik-fw read"
step "$bin/zentrik-fw" read --link "$connection"
exit "$failed"
