#!/usr/bin/env bash
# A long run of one fuzz target: RUNS executions in all, shared out over JOBS
# processes that work on one corpus kept in BUILD_DIR/long/TARGET/corpus, so a
# later run goes on from what an earlier one found. Each finished run adds a line
# to BUILD_DIR/long/TARGET/runs.log; the total of that log is what the target has
# been through. A finding stops the run and stays in BUILD_DIR/long/TARGET/findings/.
#
# Usage: fuzz/long_run.sh BUILD_DIR TARGET RUNS [JOBS] [MAX_LEN]
set -euo pipefail
if [ $# -lt 3 ] || [ $# -gt 5 ]; then
    echo "usage: $0 BUILD_DIR TARGET RUNS [JOBS] [MAX_LEN]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
target=$2 runs=$3 jobs=${4:-2} max_len=${5:-4096}
binary="$build/fuzz/$target"
[ -x "$binary" ] || { echo "$binary is missing: build it with fuzz/build.sh $1" >&2; exit 2; }

kinds=$(awk -v t="$target" '$1 == t { $1 = ""; print }' "$here/targets")
home="$build/long/$target"
mkdir -p "$home/corpus" "$home/findings" "$home/logs"
if [ -z "$(ls -A "$home/corpus")" ]; then
    for kind in $kinds; do cp "$here/corpus/$kind"/* "$home/corpus/"; done
fi

base=/tmp
[ -d /dev/shm ] && base=/dev/shm  # the targets write and sync files on every run
scratch=$(mktemp -d "$base/tavrik-fuzz-long.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

stamp=$(date -u +%Y%m%dT%H%M%SZ)
pids=()
for ((j = 1; j <= jobs; j++)); do
    mkdir -p "$scratch/$j"
    # Long runs share the machine at the lowest priority: a unit starved of the
    # CPU by other work must not pass for a hang, or be kept as a slow one, so
    # both limits are generous.
    TMPDIR="$scratch/$j" LSAN_OPTIONS="suppressions=$here/lsan_suppressions.txt" \
        nice -n 19 "$binary" -runs=$((runs / jobs)) -timeout=60 -report_slow_units=60 \
        -rss_limit_mb=4096 \
        -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$home/findings/" \
        "$home/corpus" >"$home/logs/$stamp.$j" 2>&1 &
    pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done

done_runs=0
for ((j = 1; j <= jobs; j++)); do
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$home/logs/$stamp.$j")
    # A job stopped by a finding prints no totals; its last progress line counts.
    [ -n "$n" ] || n=$(grep -o '^#[0-9]*' "$home/logs/$stamp.$j" | tail -n 1 | tr -d '#')
    done_runs=$((done_runs + ${n:-0}))
done
echo "$stamp $done_runs runs, $jobs jobs, max_len $max_len, exit $failed" >>"$home/runs.log"
total=$(awk '{ sum += $2 } END { print sum }' "$home/runs.log")
echo "$target: $done_runs runs now, $total in all, corpus $(ls "$home/corpus" | wc -l) files"
if [ "$failed" -ne 0 ] || [ -n "$(ls -A "$home/findings")" ]; then
    echo "$target: FOUND SOMETHING; see $home/findings/ and $home/logs/$stamp.*"
    exit 1
fi
