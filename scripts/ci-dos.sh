#!/usr/bin/env bash
# The 16-bit and 32-bit x86 builds' checks: LAVALAMP.COM built (scripts/dos), its image read for
# any access past offset FFFFh (tests/dos/check_image.sh), the program run in Debian's DOSBox
# against lavalamp-capture's pictures (tests/dos/dosbox_e2e.sh), and the native program built
# for i386 against the 64-bit build (tests/dos/i386_build.sh). Installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps dosbox gcc-multilib g++-multilib xvfb xdotool
scripts/dos
tests/dos/check_image.sh build/dos
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake --preset default && cmake --build --preset default --target lavalamp-capture lavalamp_soft_pictures; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
tests/dos/i386_build.sh build/default/tests/extended/lavalamp_soft_pictures
tests/dos/dosbox_e2e.sh build/dos/LAVALAMP.COM build/default/lavalamp-capture
