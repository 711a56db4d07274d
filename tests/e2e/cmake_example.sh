#!/usr/bin/env bash
# Builds the CMake example of docs/converter.md with Ninja: the listing is made, a second
# build does nothing, and a changed bitmap is listed again, through the
# dependency file that tavrik-cli writes.
set -euo pipefail
source_dir=$1
cli=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$source_dir/examples/cmake" "$work/src"
cmake -S "$work/src" -B "$work/build" -G Ninja -DTAVRIK_CLI="$cli" >/dev/null
cmake --build "$work/build" >/dev/null
"$cli" image -o "$work/expected.hex" "$work/src/logo.bmp" "$work/src/arrow.bmp"
cmp "$work/build/images.hex" "$work/expected.hex"
again=$(cmake --build "$work/build")
grep -q "no work to do" <<<"$again" || { echo "a second build should do nothing: $again"; exit 1; }
cp "$work/src/logo.bmp" "$work/src/arrow.bmp"  # a new picture, and a newer time
changed=$(cmake --build "$work/build")
grep -q "Listing the display images" <<<"$changed" || { echo "a changed bitmap should be listed again: $changed"; exit 1; }
"$cli" image -o "$work/expected.hex" "$work/src/logo.bmp" "$work/src/logo.bmp"
cmp "$work/build/images.hex" "$work/expected.hex"
echo "the example builds, does nothing when nothing changed, and lists a changed bitmap again"
