#!/usr/bin/env bash
# A long campaign for one target, run in pieces so that it can stop and go
# on later: fuzz/run.sh TARGET SECONDS (which keeps new coverage in the
# corpus), again and again, until the target's executions reach EXECUTIONS
# or its fuzzing time HOURS, counted over every piece in fuzz/campaigns.log.
#
#   fuzz/campaign.sh TARGET [EXECUTIONS (100000000)] [HOURS (2)] [PIECE_SECONDS (600)]
#
# fuzz/campaigns.log gets one line per piece:
#   DATE TARGET EXECUTIONS SECONDS RESULT
# where RESULT is "clean" or "finding" (the input is in
# build/test-asan/findings/TARGET/). A finding stops the campaign; so does a
# piece that failed without one (not counted).
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: fuzz/campaign.sh TARGET [EXECUTIONS] [HOURS] [PIECE_SECONDS]}
want_runs=${2:-100000000}
want_seconds=$(awk -v h="${3:-2}" 'BEGIN { print int(h * 3600) }')
piece=${4:-600}
log=fuzz/campaigns.log

totals() {
    awk -v t="$target" '$2 == t { runs += $3; seconds += $4 } END { print runs + 0, seconds + 0 }' \
        "$log" 2>/dev/null || echo "0 0"
}

for (( ; ; )); do
    read -r runs seconds < <(totals)
    if (( runs >= want_runs || seconds >= want_seconds )); then
        echo "$target: $runs executions in $seconds s"
        exit 0
    fi
    result=clean
    # The last piece stops at the executions or the time still wanted.
    this_piece=$(( want_seconds - seconds < piece ? want_seconds - seconds : piece ))
    out=$(fuzz/run.sh "$target" "$this_piece" -runs=$((want_runs - runs)) 2>&1) || result=finding
    # A failure without a written input is not a finding (a build that
    # failed, say): stop without counting the piece.
    if [[ $result == finding ]] && ! grep -q 'Test unit written' <<<"$out"; then
        echo "$out" | tail -20
        echo "$target: fuzz/run.sh failed without a finding" >&2
        exit 2
    fi
    done_runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' <<<"$out" | grep -o '[0-9]*$' || echo 0)
    # A piece cut short by -runs took its executions over their rate.
    rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' <<<"$out" | grep -o '[0-9]*$' || true)
    took=1
    if [[ -n $rate && $rate -gt 0 ]]; then
        took=$(( (${done_runs:-0} + rate - 1) / rate ))
    fi
    (( took > this_piece )) && took=$this_piece
    (( took < 1 )) && took=1
    echo "$(date -u +%Y-%m-%dT%H:%MZ) $target ${done_runs:-0} $took $result" >>"$log"
    if [[ $result == finding ]]; then
        echo "$out" | tail -20
        echo "$target: finding (build/test-asan/findings/$target)" >&2
        exit 1
    fi
done
