#!/usr/bin/env bash
# The page's checks, against the native build:
# - node runs the WebAssembly build of the program over a table of cases and must print what the
#   native build prints, its field painted through the fast path against the native x87's faithful
#   loop, and its fast path's kernel computes the native SSE2 kernel's bits
#   (tests/web/identity.test.mjs; LAVALAMP_IDENTITY=full for the whole table);
# - Debian's chromium, driven by playwright-core, opens the page served from 127.0.0.1, types the
#   answers and compares what it shows with lavalamp-capture (tests/web/page.test.mjs), and meets
#   it as a phone, a zoomed desktop, a paste, the browser's keys, a screen reader, an offline
#   reload and a failed start meet it (tests/web/devices.test.mjs);
# - Debian's firefox-esr shows a link's lamp as the native build does (tests/web/firefox.test.mjs).
# Installs what is missing (emscripten, chromium, firefox-esr, the npm package pinned in tests/web).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web  # installs what the page needs, and builds it
# The browsers that show the page; a node of the machine's own (not Debian's package) brings
# its npm along.
test_packages=(chromium firefox-esr)
command -v node >/dev/null || test_packages+=(nodejs)
command -v npm >/dev/null || test_packages+=(npm)
scripts/install-deps --tests "${test_packages[@]}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The native SSE2 kernel, for the page's to be held against, on x86-64.
native_tools=(lavalamp-record lavalamp-capture)
[ "$(uname -m)" = x86_64 ] && native_tools+=(lavalamp-kernel-bits)
if ! { cmake --preset default -DLAVALAMP_TESTS=ON -DLAVALAMP_BENCHMARKS=ON && cmake --build --preset default --target "${native_tools[@]}" &&
       (cd tests/web && npm ci --no-audit --no-fund); } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
cd tests/web
# Debian 12's own node 18 is enough (playwright-core is pinned to a version that runs on it).
echo "== node $(node --version), playwright-core $(node -p 'require("playwright-core/package.json").version')"
TZ=UTC node --test identity.test.mjs page.test.mjs devices.test.mjs firefox.test.mjs
