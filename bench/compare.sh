#!/usr/bin/env bash
# Times whole processes with hyperfine: tavrik-cli against objcopy and srec_cat
# making Intel HEX of the same bytes (one bitmap, the 46 bitmaps one listing
# holds, a text, one bitmap whose palette earns a warning), optionally a second
# tavrik-cli beside it (the one the Debian package installs, which is linked
# otherwise), and against a process that does nothing
# (`true`) as the floor; and tavrik-cli prepare against ImageMagick bringing a
# 12-megapixel photo to the display, with the peak memory of each (GNU time); and tavrik-cli prepare --frames on
# an animation of 46 frames of 800 x 600 and on its first 10, against Pillow taking every frame of the 46 to the
# display's size, which shows whether a frame costs the same at any count. The commands are run in rounds, each round in a new
# order, so that a slow spell of the machine falls on all of them alike; the
# table gives medians over all rounds, of the wall time and of the CPU time
# (user + system, a round's mean as hyperfine gives it).
#
# Usage: bench/compare.sh [BUILD_DIR] [ROUNDS] [OTHER_TAVRIK_CLI]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)
cli=$build/tavrik-cli
python=$(sed -n 's/^Python3_EXECUTABLE:[A-Z]*=//p' "$build/CMakeCache.txt")  # the one the tests run under
rounds=${2:-10}
other=${3:+$(realpath "$3")}
for tool in hyperfine objcopy srec_cat convert /usr/bin/time; do
    command -v "$tool" >/dev/null || {
        echo "$tool is missing (apt-get install hyperfine binutils srecord imagemagick time)" >&2
        exit 2
    }
done
"$python" -c "import PIL" 2>/dev/null || {
    echo "Pillow is missing for $python (apt-get install python3-pil)" >&2
    exit 2
}

base=/tmp
[ -d /dev/shm ] && base=/dev/shm  # every tool writes its file here; the disk is not what is compared
work=$(mktemp -d "$base/tavrik-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

cp "$root/samples/sample.bmp" picture.bmp
"$cli" image picture.bmp
srec_cat temp.hex -intel -o image.bin -binary  # the 504 bytes of the display image
# The same bitmap with its two palette entries swapped, which the display shows inverted.
"$python" - <<'PY'
bitmap = bytearray(open("picture.bmp", "rb").read())
palette = 14 + int.from_bytes(bitmap[14:18], "little")
bitmap[palette:palette + 4], bitmap[palette + 4:palette + 8] = bitmap[palette + 4:palette + 8], bitmap[palette:palette + 4]
open("inverted.bmp", "wb").write(bitmap)
PY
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

# An animation whose frames each differ: one picture of 256 colours rolled a little further in each.
convert -seed 3 -size 800x600 plasma: +dither -colors 256 frame.gif
rolls=()
for ((i = 1; i < 46; i++)); do rolls+=("(" +clone -roll +17+5 ")"); done
convert frame.gif "${rolls[@]}" -loop 0 anim46.gif
convert 'anim46.gif[0-9]' anim10.gif
cat >pillow_frames.py <<'PY'
import sys
from PIL import Image, ImageSequence
with Image.open(sys.argv[1]) as animation:
    for frame in ImageSequence.Iterator(animation):
        frame.convert("L").resize((84, 48))
PY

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
    "srec_cat image.bin -binary -o srec.hex -intel" "true" "$cli image -o inverted.hex inverted.bmp" \
    ${other:+"$other image -o other.hex picture.bmp"}
run_rounds images 30 "$cli image -o images.hex ${bitmaps[*]}" "objcopy -I binary -O ihex images.bin objcopy.hex" \
    "srec_cat images.bin -binary -o srec.hex -intel" "true"
run_rounds text 30 "$cli text text.txt" "objcopy -I binary -O ihex text.bin objcopy.hex" \
    "srec_cat text.bin -binary -o srec.hex -intel" "true" ${other:+"$other text -o other.hex text.txt"}
prepare=("$cli prepare big.jpg -o prepared.bmp"
         "convert big.jpg -resize 84x48 -background white -gravity center -extent 84x48 -monochrome magick.bmp")
run_rounds prepare 3 "${prepare[@]}"
run_rounds frames 3 "$cli prepare anim46.gif -o f46.bmp --frames" "$cli prepare anim10.gif -o f10.bmp --frames" \
    "$python pillow_frames.py anim46.gif"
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
    times, cpus = {}, {}
    for r in range(rounds):
        for result in json.load(open(f"{name}.{r}.json"))["results"]:
            words = result["command"].split()
            label = words[0].rsplit("/", 1)[-1]
            if "inverted.bmp" in words:
                label = "tavrik-cli, palette warned of"
            elif "other.hex" in words:
                label = "the other tavrik-cli"
            times.setdefault(label, []).extend(result["times"])
            cpus.setdefault(label, []).append(result["user"] + result["system"])
    median = {label: statistics.median(t) * 1000 for label, t in times.items()}
    cpu = {label: statistics.median(c) * 1000 for label, c in cpus.items()}
    print(f"\n{name}: {what} ({sum(len(t) for t in times.values()) // len(times)} runs each)")
    print("| command | median ms | x tavrik-cli | x true | x objcopy | CPU ms | CPU x true | CPU x objcopy |")
    print("|---|---|---|---|---|---|---|---|")
    shown = ("tavrik-cli", "tavrik-cli, palette warned of", "the other tavrik-cli", "objcopy", "srec_cat", "true")
    for label in (label for label in shown if label in median):
        m, c = median[label], cpu[label]
        print(f"| {label} | {m:.3f} | {m / median['tavrik-cli']:.2f} | {m / median['true']:.2f} "
              f"| {m / median['objcopy']:.2f} | {c:.3f} | {c / cpu['true']:.2f} | {c / cpu['objcopy']:.2f} |")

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

rows = {}
for r in range(rounds):
    for result in json.load(open(f"frames.{r}.json"))["results"]:
        words = result["command"].split()
        label = "Pillow, 46 frames" if "pillow_frames.py" in words else f"tavrik-cli, {words[2][4:6]} frames"
        rows.setdefault(label, {"times": [], "cpu": []})
        rows[label]["times"].extend(result["times"])
        rows[label]["cpu"].append(result["user"] + result["system"])  # a round's mean, as hyperfine gives it
print(f"\nprepare --frames: an animation of 800 x 600, every frame ({len(rows['Pillow, 46 frames']['times'])} runs each)")
print("| command | median ms | CPU ms (median of the rounds' means) | CPU ms a frame | x Pillow's CPU |")
print("|---|---|---|---|---|")
pillow = statistics.median(rows["Pillow, 46 frames"]["cpu"]) * 1000
for label in ("tavrik-cli, 10 frames", "tavrik-cli, 46 frames", "Pillow, 46 frames"):
    cpu = statistics.median(rows[label]["cpu"]) * 1000
    frames = int(label.split(", ")[1].split()[0])
    print(f"| {label} | {statistics.median(rows[label]['times']) * 1000:.1f} | {cpu:.1f} | {cpu / frames:.1f} "
          f"| {cpu / pillow:.2f} |")
PY
