#!/usr/bin/env bash
# Installs into a scratch prefix and checks what a desktop, man and bash find
# there (installed_files.sh).
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
bash "$(dirname "$0")/installed_files.sh" "$prefix"
# The page names where this prefix holds tavrik-prepare, not where the build was configured to put it.
page=$prefix/share/man/man1/tavrik-cli.1
grep -q -F "$prefix/libexec/tavrik/tavrik-prepare" "$page" || { echo "$page does not name $prefix/libexec"; exit 1; }
! grep -n /usr/local "$page" || { echo "$page names /usr/local"; exit 1; }
echo "installed and valid"
