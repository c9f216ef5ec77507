#!/usr/bin/env bash
# Builds the page and the native tools, then prints the page's figures as a table: its size, its
# load and painting times in chromium, its pacing, the browser's processor time while it
# animates, and the field's time a wave natively (the x87's faithful loop, the fast path's SSE2
# kernel and its best one), under node and in the page in chromium and firefox-esr (its fast path
# and, with field=faithful, its own loop alone) for 10, 100 and 1000 points (about four minutes).
#   scripts/web-figures.sh [speed]     (speed: only the field's times a wave)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web
# The browsers that show the page; a node of the machine's own (not Debian's package) brings
# its npm along.
test_packages=(chromium firefox-esr)
command -v node >/dev/null || test_packages+=(nodejs)
command -v npm >/dev/null || test_packages+=(npm)
scripts/install-deps --tests "${test_packages[@]}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake --preset default -DLAVALAMP_TESTS=ON -DLAVALAMP_BENCHMARKS=ON &&
       cmake --build --preset default --target lavalamp-record lavalamp-capture fast_field_time &&
       (cd tests/web && npm ci --no-audit --no-fund); } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
cd tests/web
TZ=UTC node --experimental-websocket figures.mjs "$@" 2>/dev/null
