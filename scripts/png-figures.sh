#!/usr/bin/env bash
# Builds lavalamp-capture and prints a table of its PNGs for 1, 10 and 100 points, unscaled and
# at scales 1 and 5 (after a whole cycle of 128 steps, bandwidth 8, a fixed time): the size, the
# size `optipng -o7 -nc -np -nb` makes of the same file (pixel values, palette and colour type
# kept as they are), their ratio, and the time the PNG writer takes for the picture (the best of
# five, bench/png_write_time.cpp). optipng is only a yardstick: the build does not need it.
#
# Usage: scripts/png-figures.sh [BUILD_DIR]   (default build/default, the default preset)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
if [ "$build" = build/default ]; then
  cmake --preset default >/dev/null
fi
cmake --build "$build" --target lavalamp-capture png_write_time >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "| points | scale | size (bytes) | optipng -o7 (bytes) | size / optipng | writer (ms) |"
echo "|---|---|---|---|---|---|"
for points in 1 10 100; do
  for scale in none 1 5; do
    png="$work/lamp-$points-$scale.png"
    scaling=()
    if [ "$scale" != none ]; then scaling=(--scale "$scale"); fi
    "$build/lavalamp-capture" --points "$points" --bandwidth 8 --time 1700000000 \
      "${scaling[@]}" --png "$png" >/dev/null
    ms=$("$build/bench/png_write_time" "$points" 8 1700000000 "${scale/none/0}" "$work/timed.png")
    cmp -s "$png" "$work/timed.png" || { echo "the timed PNG is not the tool's" >&2; exit 1; }
    size=$(stat -c %s "$png")
    reference="-" ratio="-"
    if command -v optipng >/dev/null; then
      optipng -quiet -o7 -nc -np -nb "$png" -out "$work/reference.png" -clobber
      reference=$(stat -c %s "$work/reference.png")
      ratio=$(awk -v a="$size" -v b="$reference" 'BEGIN { printf "%.3f", a / b }')
    fi
    echo "| $points | ${scale/none/320 × 200} | $size | $reference | $ratio | $ms |"
  done
done
