#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each, on a scratch copy of its seeds so that
# the corpus in the repository stays as it is. Exits non-zero when any target
# finds something (a crash, a sanitizer report, a failed check, a leak, a hang
# or running out of memory); its reproducer and log are left in
# BUILD_DIR/fuzz-results/TARGET/.
#
# Usage: fuzz/run_all.sh BUILD_DIR SECONDS   (BUILD_DIR as made by fuzz/build.sh)
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR SECONDS" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
seconds=$2
results="$build/fuzz-results"

base=/tmp
[ -d /dev/shm ] && base=/dev/shm  # the targets write and sync files on every run
scratch=$(mktemp -d "$base/tavrik-fuzz-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
rm -rf "$results"

# Each line of fuzz/targets: a target, then the seed folders it starts from.
declare -A seeds=()
targets=()
while read -r target kinds; do
    targets+=("$target")
    seeds[$target]=$kinds
done < <(grep -E '^[a-z]' "$here/targets")

for target in "${targets[@]}"; do
    if [ ! -x "$build/fuzz/$target" ]; then
        echo "$build/fuzz/$target is missing: build the targets with fuzz/build.sh $1" >&2
        exit 2
    fi
done

failed=0
for target in "${targets[@]}"; do
    corpus="$scratch/$target/corpus"
    mkdir -p "$corpus" "$scratch/$target/tmp" "$results/$target"
    for kind in ${seeds[$target]}; do cp "$here/corpus/$kind"/* "$corpus/"; done
    log="$results/$target/log"
    status=0
    TMPDIR="$scratch/$target/tmp" LSAN_OPTIONS="suppressions=$here/lsan_suppressions.txt" \
        nice -n 10 "$build/fuzz/$target" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=20000 \
        -print_final_stats=1 -artifact_prefix="$results/$target/" "$corpus" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    size=$(ls "$corpus" | wc -l)
    artifacts=$(find "$results/$target" -type f ! -name log | wc -l)
    if [ "$status" -ne 0 ] || [ "$artifacts" -ne 0 ]; then
        failed=1
        echo "$target: FOUND SOMETHING (exit $status); reproducer and log in $results/$target/"
        grep -E -m 5 'ERROR|FUZZ_CHECK|FUZZ_FAIL|SUMMARY|runtime error' "$log" || tail -n 20 "$log"
    else
        echo "$target: ok, ${runs:-?} runs, ${rate:-?} exec/s, corpus $size files"
    fi
done
exit "$failed"
