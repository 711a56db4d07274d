#!/usr/bin/env bash
# The bash completion of tavrik-cli, as bash calls it: commands, each
# command's options, option values, and files of the kind each command reads.
set -uo pipefail
script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir pics
touch a.bmp b.txt c.hex d.png e.jpeg f.tiff g.heic h.HEIF i.avif j.webp k.gif LOGO.PNG notes.md "my pic.bmp" \
    m.svg n.pdf o.jxl
# shellcheck source=/dev/null
source "$script"
failed=0
complete_line() {  # the words of a command line, the last one being completed
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _tavrik_cli
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}
expect() {  # what is offered, then the command line
    local wanted=$1
    shift
    local got
    got=$(complete_line "$@")
    if [ "$got" != "$wanted" ]; then
        echo "tavrik-cli ${*:2}: offered [$got], wanted [$wanted]"
        failed=1
    fi
}
expect "check" tavrik-cli ch
expect "prepare preview" tavrik-cli p
expect "--help --version -h check image prepare preview text" tavrik-cli ""
expect "--address --as-is --c-name --depfile --format --help --output --progmem -h -o" tavrik-cli image -
expect "--address" tavrik-cli text --ad
expect "--strict" tavrik-cli text --st
expect "--output" tavrik-cli prepare x.png --ou
expect "--help -h" tavrik-cli check -
expect "a.bmp my pic.bmp pics" tavrik-cli image ""
expect "b.txt pics" tavrik-cli text ""
expect "c.hex pics" tavrik-cli check ""
expect "a.bmp b.txt my pic.bmp pics" tavrik-cli preview c.hex --from ""
# Every format prepare reads, in either case; not those it refuses (SVG, PDF, JPEG XL).
expect "LOGO.PNG a.bmp d.png e.jpeg f.tiff g.heic h.HEIF i.avif j.webp k.gif my pic.bmp pics" tavrik-cli prepare ""
expect "b.txt" tavrik-cli prepare x.png --output b
expect "bin c hex" tavrik-cli image --format ""
expect "atkinson floyd-steinberg ordered" tavrik-cli prepare x.png --dither ""
expect "--background --brightness --contrast --dither --fill --fit --frame --frames --help --invert --keep-tones \
--mirror --offset-x --offset-y --output --rotate --stretch --thin-lines --threshold --zoom -h -o" tavrik-cli prepare x.png -
expect "black white" tavrik-cli prepare x.png --background ""
expect "180 270 90" tavrik-cli prepare x.png --rotate ""
expect "--frame --frames" tavrik-cli prepare x.png --fr
expect "" tavrik-cli prepare x.png --offset-x ""
expect "" tavrik-cli preview c.hex --scale ""
expect "" tavrik-cli image --c-name ""
expect "" tavrik-cli text --address ""
expect "LOGO.PNG a.bmp b.txt c.hex d.png e.jpeg f.tiff g.heic h.HEIF i.avif j.webp k.gif m.svg my pic.bmp n.pdf notes.md o.jxl pics" \
    tavrik-cli image -o ""
[ "$failed" = 0 ] && echo "completion offers the commands, options and files of each command"
exit "$failed"
