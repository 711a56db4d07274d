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
icon=$prefix/share/icons/hicolor/64x64/apps/$icon_name.png
[ "$(identify -format '%wx%h %[type]' "$icon")" = "64x64 PaletteAlpha" ] || { echo "icon is not a 64 x 64 palette image: $icon"; exit 1; }
[ -f "$prefix/share/bash-completion/completions/tavrik-cli" ] || { echo "the bash completion is not installed"; exit 1; }
[ -x "$prefix/libexec/tavrik/tavrik-prepare" ] && [ ! -e "$prefix/bin/tavrik-prepare" ] ||
    { echo "tavrik-prepare is not in libexec/tavrik alone"; exit 1; }
convert -size 100x60 xc:white -fill black -draw "circle 50,30 50,5" "$prefix/logo.png"
"$prefix/bin/tavrik-cli" prepare "$prefix/logo.png" -o "$prefix/logo.bmp"
[ "$(stat -c %s "$prefix/logo.bmp")" = 638 ] || { echo "the installed prepare wrote no bitmap"; exit 1; }
echo "installed and valid"
