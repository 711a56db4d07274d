#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each, JOBS targets at a time (default: one
# a core), on a scratch copy of its seeds so that the corpus in the repository
# stays as it is. Every seed is run first, however short SECONDS is. Exits
# non-zero when any target finds something (a crash, a sanitizer report, a
# failed check, a leak, a hang or running out of memory); its reproducer and
# log are left in BUILD_DIR/fuzz-results/TARGET/.
#
# With TAVRIK_CONFINED_READER naming a tavrik-prepare, the inputs picture_fuzz
# ends with, its seeds and what it found, are then decoded once more by
# that program's locked-down reader, which must never be stopped by its filter:
# the fuzzers decode in their own process, where the filter cannot be, so this
# is where what they reach meets it.
#
# Usage: fuzz/run_all.sh BUILD_DIR SECONDS [JOBS]   (BUILD_DIR as made by fuzz/build.sh)
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: $0 BUILD_DIR SECONDS [JOBS]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
seconds=$2
jobs=${3:-$(nproc)}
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

# Whether the confined reader reads every input of a picture target's corpus
# without its filter stopping it; each input it stops is kept beside the log.
confined() {
    local target=$1 corpus=$2
    [ -n "${TAVRIK_CONFINED_READER:-}" ] && [ "$target" = picture_fuzz ] || return 0  # the target that decodes
    local stopped="$results/$target/confined"
    mkdir -p "$stopped"
    # At most 150 of them: an input may claim seconds of decoding, which the fuzzer's lower limits cut short.
    find "$corpus" -type f -print0 | sort -z | head -z -n 150 | xargs -0 -r -P "$jobs" -I{} sh -c \
        '"$1" read "$2" 2>&1 >/dev/null | grep -q "the picture reader was stopped" && cp "$2" "$3/"; exit 0' \
        sh "$TAVRIK_CONFINED_READER" {} "$stopped"
    [ -z "$(ls -A "$stopped")" ] && rmdir "$stopped"
    [ ! -d "$stopped" ]
}

# One target's run; what it found goes to its summary, and a failure also
# leaves a mark beside it.
run() {
    local target=$1 corpus="$scratch/$1/corpus" log="$results/$1/log" summary="$scratch/$1/summary" status=0
    mkdir -p "$corpus" "$scratch/$target/tmp" "$results/$target"
    for kind in ${seeds[$target]}; do cp "$here/corpus/$kind"/* "$corpus/"; done
    TMPDIR="$scratch/$target/tmp" LSAN_OPTIONS="suppressions=$here/lsan_suppressions.txt" \
        nice -n 10 "$build/fuzz/$target" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=20000 \
        -print_final_stats=1 -artifact_prefix="$results/$target/" "$corpus" >"$log" 2>&1 || status=$?
    local runs rate size artifacts
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    size=$(ls "$corpus" | wc -l)
    artifacts=$(find "$results/$target" -type f ! -name log | wc -l)
    if [ "$status" -ne 0 ] || [ "$artifacts" -ne 0 ]; then
        echo "$target: FOUND SOMETHING (exit $status); reproducer and log in $results/$target/" >"$summary"
        grep -E -m 5 'ERROR|FUZZ_CHECK|FUZZ_FAIL|SUMMARY|runtime error' "$log" >>"$summary" || tail -n 20 "$log" >>"$summary"
        touch "$scratch/$target/failed"
    elif ! confined "$target" "$corpus"; then
        echo "$target: the confined reader was stopped by its filter on inputs in $results/$target/confined/" >"$summary"
        touch "$scratch/$target/failed"
    elif ! grep -q 'INITED cov:' "$log"; then
        # libFuzzer says INITED once it has run every seed.
        echo "$target: its seeds were not all run; log in $results/$target/" >"$summary"
        touch "$scratch/$target/failed"
    else
        echo "$target: ok, ${runs:-?} runs, ${rate:-?} exec/s, corpus $size files" >"$summary"
    fi
}

running=0
for target in "${targets[@]}"; do
    if ((running == jobs)); then
        wait -n || true
        running=$((running - 1))
    fi
    run "$target" &
    running=$((running + 1))
done
wait

failed=0
for target in "${targets[@]}"; do
    if [ -e "$scratch/$target/summary" ]; then
        cat "$scratch/$target/summary"
        [ ! -e "$scratch/$target/failed" ] || failed=1
    else
        echo "$target: its run did not finish"
        failed=1
    fi
done
exit "$failed"
