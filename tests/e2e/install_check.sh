#!/usr/bin/env bash
# Installs into a scratch prefix and checks that a desktop finds the program:
# a valid .desktop entry naming an installed executable and icon; and that the
# installed tavrik-cli finds the program its prepare command runs.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
entry=$prefix/share/applications/tavrik.desktop
desktop-file-validate "$entry"
exec_name=$(sed -n 's/^Exec=//p' "$entry")
icon_name=$(sed -n 's/^Icon=//p' "$entry")
for file in "$prefix/bin/$exec_name" "$prefix/bin/tavrik-cli"; do
    [ -x "$file" ] || { echo "not installed or not executable: $file"; exit 1; }
done
for size in 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon_name.png
    [ "$(identify -format '%wx%h %[channels]' "$icon")" = "${size}x${size} srgba" ] ||
        { echo "icon is not a $size-pixel picture with transparency: $icon"; exit 1; }
done
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon_name.svg" ] || { echo "the scalable icon is not installed"; exit 1; }
metainfo=$prefix/share/metainfo/io.github.tavrik.Tavrik.metainfo.xml
appstreamcli validate --no-net "$metainfo" >/dev/null || { appstreamcli validate --no-net "$metainfo"; exit 1; }
grep -q "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" "$metainfo" ||
    { echo "the metainfo does not launch $(basename "$entry")"; exit 1; }
grep -q "<release version=\"$("$prefix/bin/tavrik-cli" --version | cut -d' ' -f2)\"" "$metainfo" ||
    { echo "the metainfo names no release of this version"; exit 1; }
for page in tavrik tavrik-cli; do
    [ -f "$prefix/share/man/man1/$page.1" ] || { echo "the manual page $page(1) is not installed"; exit 1; }
done
[ -f "$prefix/share/bash-completion/completions/tavrik-cli" ] || { echo "the bash completion is not installed"; exit 1; }
[ -x "$prefix/libexec/tavrik/tavrik-prepare" ] && [ ! -e "$prefix/bin/tavrik-prepare" ] ||
    { echo "tavrik-prepare is not in libexec/tavrik alone"; exit 1; }
convert -size 100x60 xc:white -fill black -draw "circle 50,30 50,5" "$prefix/logo.png"
"$prefix/bin/tavrik-cli" prepare "$prefix/logo.png" -o "$prefix/logo.bmp"
[ "$(stat -c %s "$prefix/logo.bmp")" = 638 ] || { echo "the installed prepare wrote no bitmap"; exit 1; }
echo "installed and valid"
