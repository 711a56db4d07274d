#!/usr/bin/env bash
# Times whole processes with hyperfine: tavrik-cli against objcopy and srec_cat
# making Intel HEX of the same bytes, and against a process that does nothing
# (`true`) as the floor. The commands are run in rounds, each round in a new
# order, so that a slow spell of the machine falls on all of them alike; the
# table gives medians over all rounds.
#
# Usage: bench/compare.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)
cli=$build/tavrik-cli
python=$(sed -n 's/^Python3_EXECUTABLE:[A-Z]*=//p' "$build/CMakeCache.txt")  # the one the tests run under
rounds=${2:-10}
for tool in hyperfine objcopy srec_cat; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install hyperfine binutils srecord)" >&2; exit 2; }
done

base=/tmp
[ -d /dev/shm ] && base=/dev/shm  # every tool writes its file here; the disk is not what is compared
work=$(mktemp -d "$base/tavrik-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

cp "$root/samples/sample.bmp" picture.bmp
"$cli" image picture.bmp
srec_cat temp.hex -intel -o image.bin -binary  # the 504 bytes of the display image
"$python" - <<'PY'
import random
rng = random.Random(10)
words = ["Tavrik", "display", "84", "x", "48", "dots", "AB'CD", "  ", "0123456789", "(+-*/=)", "zlty", "kon", "!?"]
text = ""
while len(text) < 10 * 1024:
    text += rng.choice(words) + rng.choice([" ", " ", "\r\n"])
open("text.txt", "w", newline="").write(text[:10 * 1024])
PY
"$cli" text text.txt
srec_cat text.hex -intel -o text.bin -binary  # the 8192 codes

run_rounds() {  # name, then the commands
    local name=$1
    shift
    local -a commands=("$@")
    for ((round = 0; round < rounds; round++)); do
        local -a order=()
        for ((i = 0; i < ${#commands[@]}; i++)); do order+=("${commands[(i + round) % ${#commands[@]}]}"); done
        hyperfine -N --warmup 5 --runs 30 --style none --export-json "$name.$round.json" "${order[@]}" \
            >/dev/null 2>>hyperfine.log
    done
}

run_rounds image "$cli image picture.bmp" "objcopy -I binary -O ihex image.bin objcopy.hex" \
    "srec_cat image.bin -binary -o srec.hex -intel" "true"
run_rounds text "$cli text text.txt" "objcopy -I binary -O ihex text.bin objcopy.hex" \
    "srec_cat text.bin -binary -o srec.hex -intel" "true"

"$python" - "$rounds" <<'PY'
import json, statistics, sys
rounds = int(sys.argv[1])
for name, what in (("image", "one 84 x 48 bitmap, 504 bytes"), ("text", "a 10 KB text, 8192 codes")):
    times = {}
    for r in range(rounds):
        for result in json.load(open(f"{name}.{r}.json"))["results"]:
            label = result["command"].split()[0].rsplit("/", 1)[-1]
            times.setdefault(label, []).extend(result["times"])
    median = {label: statistics.median(t) * 1000 for label, t in times.items()}
    print(f"\n{name}: {what} ({sum(len(t) for t in times.values()) // len(times)} runs each)")
    print(f"| command | median ms | x tavrik-cli | x true |")
    print(f"|---|---|---|---|")
    for label in ("tavrik-cli", "objcopy", "srec_cat", "true"):
        m = median[label]
        print(f"| {label} | {m:.3f} | {m / median['tavrik-cli']:.2f} | {m / median['true']:.2f} |")
PY
