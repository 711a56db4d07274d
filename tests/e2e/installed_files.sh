#!/usr/bin/env bash
# What an installation under PREFIX must hold for a desktop, man and bash to
# find the programs, and that its tavrik-cli finds the program its prepare
# command runs. Shared by the install and the package checks.
set -euo pipefail
prefix=$1
fail() { echo "$1"; exit 1; }

entry=$prefix/share/applications/tavrik.desktop
desktop-file-validate "$entry"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
icon_name=$(sed -n 's/^Icon=//p' "$entry")
grep -q '^Exec=[^ ]* %f$' "$entry" && grep -q '^MimeType=image/bmp;.*text/plain;.*image/png;.*image/jpeg;' "$entry" ||
    fail "the menu entry does not hand the window a file of the kinds it opens"
for file in "$prefix/bin/$exec_name" "$prefix/bin/tavrik-cli"; do
    [ -x "$file" ] || fail "not installed or not executable: $file"
done
for size in 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon_name.png
    [ "$(identify -format '%wx%h %[channels]' "$icon")" = "${size}x${size} srgba" ] ||
        fail "icon is not a $size-pixel picture with transparency: $icon"
done
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon_name.svg" ] || fail "the scalable icon is not installed"
metainfo=$prefix/share/metainfo/io.github.tavrik.Tavrik.metainfo.xml
appstreamcli validate --no-net "$metainfo" >/dev/null || fail "$(appstreamcli validate --no-net "$metainfo")"
grep -q "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $(basename "$entry")"
grep -q "<release version=\"$("$prefix/bin/tavrik-cli" --version | cut -d' ' -f2)\"" "$metainfo" ||
    fail "the metainfo names no release of this version"
for page in tavrik tavrik-cli; do
    # A package compresses the pages.
    [ -f "$prefix/share/man/man1/$page.1" ] || [ -f "$prefix/share/man/man1/$page.1.gz" ] ||
        fail "the manual page $page(1) is not installed"
done
# A package compresses the README too.
[ -f "$prefix/share/doc/tavrik/README.md" ] || [ -f "$prefix/share/doc/tavrik/README.md.gz" ] ||
    fail "the README is not installed"
[ -f "$prefix/share/bash-completion/completions/tavrik-cli" ] || fail "the bash completion is not installed"
[ -x "$prefix/libexec/tavrik/tavrik-prepare" ] && [ ! -e "$prefix/bin/tavrik-prepare" ] ||
    fail "tavrik-prepare is not in libexec/tavrik alone"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 100x60 xc:white -fill black -draw "circle 50,30 50,5" "$work/logo.png"
"$prefix/bin/tavrik-cli" prepare "$work/logo.png" -o "$work/logo.bmp"
[ "$(stat -c %s "$work/logo.bmp")" = 638 ] || fail "the installed prepare wrote no bitmap"
