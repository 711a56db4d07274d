#!/usr/bin/env bash
# Times whole processes with hyperfine: tavrik-cli against objcopy and srec_cat
# making Intel HEX of the same bytes (one bitmap, the 46 bitmaps one listing
# holds, a text), and against a process that does nothing
# (`true`) as the floor; and tavrik-cli prepare against ImageMagick bringing a
# 12-megapixel photo to the display, with the peak memory of each (GNU time). The commands are run in rounds, each round in a new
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
for tool in hyperfine objcopy srec_cat convert /usr/bin/time; do
    command -v "$tool" >/dev/null || {
        echo "$tool is missing (apt-get install hyperfine binutils srecord imagemagick time)" >&2
        exit 2
    }
done

base=/tmp
[ -d /dev/shm ] && base=/dev/shm  # every tool writes its file here; the disk is not what is compared
work=$(mktemp -d "$base/tavrik-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

cp "$root/samples/sample.bmp" picture.bmp
"$cli" image picture.bmp
srec_cat temp.hex -intel -o image.bin -binary  # the 504 bytes of the display image
# As many bitmaps as one listing holds, each its own, and their images joined.
PYTHONPATH="$root/tests/e2e" "$python" - <<'PY'
from bitmaps import pattern_bitmap
for seed in range(1, 47):
    open(f"b{seed:02}.bmp", "wb").write(pattern_bitmap(seed))
PY
bitmaps=(b??.bmp)
"$cli" image -o images.hex "${bitmaps[@]}"
srec_cat images.hex -intel -o images.bin -binary  # 46 images of 504 bytes, one after another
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

# A photo's worth of detail, so that the JPEG decoder has real work.
convert -seed 7 -size 4000x3000 plasma: -blur 0x1 -quality 90 big.jpg

run_rounds() {  # name, runs a round, then the commands
    local name=$1 runs=$2
    shift 2
    local -a commands=("$@")
    for ((round = 0; round < rounds; round++)); do
        local -a order=()
        for ((i = 0; i < ${#commands[@]}; i++)); do order+=("${commands[(i + round) % ${#commands[@]}]}"); done
        hyperfine -N --warmup 2 --runs "$runs" --style none --export-json "$name.$round.json" "${order[@]}" \
            >/dev/null 2>>hyperfine.log
    done
}

run_rounds image 30 "$cli image picture.bmp" "objcopy -I binary -O ihex image.bin objcopy.hex" \
    "srec_cat image.bin -binary -o srec.hex -intel" "true"
run_rounds images 30 "$cli image -o images.hex ${bitmaps[*]}" "objcopy -I binary -O ihex images.bin objcopy.hex" \
    "srec_cat images.bin -binary -o srec.hex -intel" "true"
run_rounds text 30 "$cli text text.txt" "objcopy -I binary -O ihex text.bin objcopy.hex" \
    "srec_cat text.bin -binary -o srec.hex -intel" "true"
prepare=("$cli prepare big.jpg -o prepared.bmp"
         "convert big.jpg -resize 84x48 -background white -gravity center -extent 84x48 -monochrome magick.bmp")
run_rounds prepare 3 "${prepare[@]}"
for command in "${prepare[@]}"; do
    for ((i = 0; i < 5; i++)); do
        # shellcheck disable=SC2086  # the command is its words
        /usr/bin/time -f "${command%% *} %M" -a -o memory.txt $command
    done
done

"$python" - "$rounds" <<'PY'
import json, statistics, sys
rounds = int(sys.argv[1])
for name, what in (("image", "one 84 x 48 bitmap, 504 bytes"), ("images", "46 bitmaps, 23184 bytes"),
                   ("text", "a 10 KB text, 8192 codes")):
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

times = {}
for r in range(rounds):
    for result in json.load(open(f"prepare.{r}.json"))["results"]:
        times.setdefault(result["command"].split()[0].rsplit("/", 1)[-1], []).extend(result["times"])
peaks = {}
for line in open("memory.txt"):
    label, kib = line.split()
    peaks.setdefault(label.rsplit("/", 1)[-1], []).append(int(kib))
median = {label: statistics.median(t) * 1000 for label, t in times.items()}
peak = {label: statistics.median(p) / 1024 for label, p in peaks.items()}
print(f"\nprepare: a 12-megapixel JPEG to the 84 x 48 one-bit bitmap ({len(times['convert'])} runs each)")
print("| command | median ms | x tavrik-cli | peak MiB | x tavrik-cli |")
print("|---|---|---|---|---|")
for label in ("tavrik-cli", "convert"):
    print(f"| {label} | {median[label]:.1f} | {median[label] / median['tavrik-cli']:.2f} "
          f"| {peak[label]:.1f} | {peak[label] / peak['tavrik-cli']:.2f} |")
PY
