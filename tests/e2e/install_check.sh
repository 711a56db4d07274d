#!/usr/bin/env bash
# Installs into a scratch prefix and checks what a desktop, man and bash find
# there (installed_files.sh).
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
bash "$(dirname "$0")/installed_files.sh" "$prefix"
echo "installed and valid"
