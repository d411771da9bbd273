#!/usr/bin/env bash
# Fuzzing with the libFuzzer targets of the "native-asan" preset (the build
# whose tests run under ASan+UBSan also holds the fuzz targets).
#
#   fuzz/run.sh TARGET SECONDS   a campaign: runs TARGET from its corpus in
#                                fuzz/corpus/TARGET and keeps, minimised, the
#                                inputs that reached new code; findings go to
#                                build/test-asan/findings/TARGET/
#   fuzz/run.sh --check [SECONDS] every target: replays its whole corpus, then
#                                runs SECONDS (30) without keeping anything;
#                                fails on the first finding
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(fuzz_block_format fuzz_line_format fuzz_format_11xx fuzz_command_channel
         fuzz_link_settings fuzz_file_check fuzz_sim_commands)

build() {
    cmake --preset native-asan >/dev/null
    cmake --build --preset native-asan --target "$@" >/dev/null
}

# Options every run shares: findings in the build tree, no leak hunt on exit
# of a slow unit (the targets hold nothing), inputs up to 64 KiB (firmware
# files of a few hundred records).
options() {
    local target=$1
    mkdir -p "build/test-asan/findings/$target"
    echo "-artifact_prefix=build/test-asan/findings/$target/ -max_len=65536 -print_final_stats=1"
}

if [[ ${1:-} == --check ]]; then
    seconds=${2:-30}
    build "${targets[@]}"
    for target in "${targets[@]}"; do
        corpus=fuzz/corpus/$target
        scratch=$(mktemp -d)
        # shellcheck disable=SC2046
        build/test-asan/bin/$target $(options "$target") -runs=0 "$corpus" 2>"$scratch/replay.log" || {
            tail -40 "$scratch/replay.log"; echo "$target: corpus replay failed" >&2; exit 1; }
        # shellcheck disable=SC2046
        build/test-asan/bin/$target $(options "$target") -max_total_time="$seconds" \
            "$scratch" "$corpus" 2>"$scratch/run.log" || {
            tail -40 "$scratch/run.log"; echo "$target: finding (build/test-asan/findings/$target)" >&2
            exit 1; }
        echo "$target: corpus of $(ls "$corpus" | wc -l) replayed;" \
             "$(grep -o 'stat::number_of_executed_units: [0-9]*' "$scratch/run.log" | grep -o '[0-9]*$') runs in ${seconds} s"
        rm -rf "$scratch"
    done
    exit 0
fi

if [[ $# -lt 2 ]]; then
    echo "usage: fuzz/run.sh TARGET SECONDS | fuzz/run.sh --check [SECONDS]" >&2
    exit 2
fi
target=$1
seconds=$2
shift 2
build "$target"
corpus=fuzz/corpus/$target
mkdir -p "$corpus"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
# shellcheck disable=SC2046
build/test-asan/bin/$target $(options "$target") -max_total_time="$seconds" "$@" "$scratch" "$corpus" \
    >"$scratch/run.log" 2>&1 || status=$?
grep -E '^(#[0-9]+ *(DONE|INITED)|==[0-9]+==|SUMMARY|stat::|artifact_prefix|Test unit written)' \
    "$scratch/run.log" || true
# Keep what reached new code, minimised, next to what was there.
build/test-asan/bin/$target -merge=1 "$corpus" "$scratch" >/dev/null 2>&1 || true
exit "$status"
