#!/usr/bin/env bash
# Validates a desktop entry; fails on anything desktop-file-validate reports, hints included.
#   desktop_entry_valid.sh FILE.desktop
set -euo pipefail
command -v desktop-file-validate >/dev/null ||
  { echo "desktop-file-validate is missing (Debian package desktop-file-utils)"; exit 77; }
report=$(desktop-file-validate "$1" 2>&1) || { echo "$report"; exit 1; }
[ -z "$report" ] || { echo "$report"; exit 1; }
grep -qx 'Terminal=true' "$1" || { echo "$1: the dialogue needs a terminal: Terminal=true"; exit 1; }
