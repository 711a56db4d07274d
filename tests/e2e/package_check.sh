#!/usr/bin/env bash
# Builds the Debian package from a fresh clone (lintian must pass), installs
# it into this machine, checks what it installs, runs the installed tavrik-cli
# through standard input and output and with a dependency file, and purges it.
# Exits with 77 (skipped) where it cannot install packages, and unless asked
# to touch this system's packages: with CI=true or TAVRIK_PACKAGE_CHECK=1.
set -euo pipefail
source_dir=$1
built_cli=$2   # the build tree's tavrik-cli: the packaged one must write its bytes

# Under CI=true, which runs as root on a fresh machine, a check that cannot run fails.
skip() {
    [ "${CI:-}" != true ] || { echo "FAILED: cannot run under CI=true: $1"; exit 1; }
    echo "skipped: $1"
    exit 77
}
[ "${CI:-}" = true ] || [ "${TAVRIK_PACKAGE_CHECK:-}" = 1 ] ||
    skip "it installs and purges the tavrik package on this system: run it, as root, with bash scripts/test --package or TAVRIK_PACKAGE_CHECK=1"
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 || skip "the source is not a git clone"
if dpkg-query -W -f='${Status}' tavrik 2>/dev/null | grep -q "install ok installed"; then
    skip "a tavrik package is installed here already, and this test would purge it"
fi

work=$(mktemp -d)
cleanup() {
    dpkg-query -W tavrik >/dev/null 2>&1 && DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq tavrik >/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$1"; exit 1; }

git clone -q "$source_dir" "$work/tavrik"
bash "$work/tavrik/scripts/package" >"$work/package.log" 2>&1 || { tail -40 "$work/package.log"; fail "scripts/package failed"; }
debs=("$work"/tavrik/tavrik_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "scripts/package made no single tavrik_*.deb: ${debs[*]}"
(cd "$work/tavrik" && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$(basename "${debs[0]}")" >/dev/null)

# Every file a desktop, man and bash look for, where they look, and what
# only a package holds.
bash "$(dirname "$0")/installed_files.sh" /usr
for file in /usr/share/doc/tavrik/copyright /usr/share/doc/tavrik/examples/cmake/CMakeLists.txt; do
    [ -f "$file" ] || fail "not installed: $file"
done
[ "$(man -w tavrik-cli)" = /usr/share/man/man1/tavrik-cli.1.gz ] || fail "man does not find tavrik-cli(1)"
MANWIDTH=80 man tavrik-cli 2>&1 | grep -q -- "--depfile" || fail "man tavrik-cli does not show the options"
! ldd /usr/bin/tavrik /usr/bin/tavrik-cli /usr/libexec/tavrik/tavrik-prepare | grep "not found" ||
    fail "a library the programs need is not installed with the package"

# The window starts from the package on an X display and stays up: its Qt
# platform plugin and every library it loads at run time are installed.
set +e
xvfb-run -a timeout 5 /usr/bin/tavrik >"$work/window.log" 2>&1
status=$?
set -e
[ $status = 124 ] || fail "the installed window did not stay up (status $status): $(cat "$work/window.log")"

# One version everywhere.
version=$(dpkg-query -W -f='${Version}' tavrik)
[ "$(/usr/bin/tavrik-cli --version)" = "tavrik-cli $version" ] || fail "tavrik-cli --version is not $version"

# The installed programs at work, in a folder of their own.
cd "$work"
cp "$source_dir/samples/sample.bmp" "$source_dir/samples/sample.txt" .
"$built_cli" image -o expected.hex sample.bmp
"$built_cli" text -o expected-text.hex sample.txt
/usr/bin/tavrik-cli image -o - sample.bmp >out.hex
cmp out.hex expected.hex
/usr/bin/tavrik-cli text -o - sample.txt 2>/dev/null | /usr/bin/tavrik-cli check - >check.txt
cmp <(/usr/bin/tavrik-cli text -o - sample.txt 2>/dev/null) expected-text.hex
grep -q "8192 bytes at 0000-1FFF" check.txt || fail "check - does not describe the listing: $(cat check.txt)"
/usr/bin/tavrik-cli image -o deps.hex --depfile deps.hex.d sample.bmp
[ "$(cat deps.hex.d)" = "deps.hex: sample.bmp" ] || fail "unexpected dependency line: $(cat deps.hex.d)"
# The example the package ships, built with the tavrik-cli on PATH.
cp -r /usr/share/doc/tavrik/examples/cmake example
PATH=/usr/bin:$PATH cmake -S example -B example/build -G Ninja >/dev/null
cmake --build example/build >/dev/null
[ -s example/build/images.hex ] || fail "the shipped example made no listing"

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq tavrik >/dev/null
for file in /usr/bin/tavrik /usr/bin/tavrik-cli /usr/libexec/tavrik /usr/share/man/man1/tavrik-cli.1.gz; do
    [ ! -e "$file" ] || fail "left behind by purge: $file"
done
echo "packaged, installed, used and purged"
