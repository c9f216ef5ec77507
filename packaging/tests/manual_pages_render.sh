#!/usr/bin/env bash
# Renders each manual page given as man renders it for a user, 80 columns wide, with groff's
# warnings on; fails when man or groff says anything on standard error.
#   manual_pages_render.sh PAGE...   (a page in roff, compressed or not)
set -euo pipefail
command -v man >/dev/null || { echo "man is missing (Debian package man-db)"; exit 77; }
status=0
for page in "$@"; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || { echo "$page: man failed"; status=1; }
  if [ -n "$warnings" ]; then
    echo "$page:"
    echo "$warnings"
    status=1
  fi
done
exit "$status"
