#!/usr/bin/env bash
# The web page's test (web_end_to_end.mjs) where bash scripts/web has built the
# page into SITE and installed puppeteer-core into TOOLS, with Chromium; else
# skipped (exit 77), but under CI=true failed, since a page CI could not drive
# is a page nobody checked.
#
#   web_end_to_end.sh SITE TOOLS TAVRIK_CLI
set -euo pipefail
site=$1 tools=$2 cli=$3
missing=""
[ -f "$site/index.html" ] || missing="the page is not built ($site/index.html)"
[ -n "$missing" ] || [ -d "$tools/node_modules/puppeteer-core" ] || missing="puppeteer-core is not installed in $tools"
[ -n "$missing" ] || command -v node >/dev/null || missing="node is not installed"
[ -n "$missing" ] || command -v "${TAVRIK_CHROMIUM:-/usr/bin/chromium}" >/dev/null || missing="Chromium is not installed"
if [ -n "$missing" ]; then
    if [ "${CI:-}" = true ]; then
        echo "FAILED: $missing; under CI=true the page must be driven (bash scripts/web --test)"
        exit 1
    fi
    echo "skipped: $missing: bash scripts/web --test builds it and installs what drives it"
    exit 77
fi
exec node "$(dirname "$0")/web_end_to_end.mjs" "$site" "$cli"
