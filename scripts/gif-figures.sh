#!/usr/bin/env bash
# Builds lavalamp-capture and prints a table of its GIFs for 1, 10 and 100 points at scales 1 and
# 2 (a whole cycle of 128 steps, bandwidth 8, a fixed time): the size, the time the whole run
# takes (the best of three), and, when gifsicle is installed, the size `gifsicle -O3` makes of the
# same frames. gifsicle is only a yardstick: the build does not need it.
#
# Usage: scripts/gif-figures.sh [BUILD_DIR]   (default build/default, the default preset)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
if [ "$build" = build/default ]; then
  cmake --preset default -DLAVALAMP_TESTS=ON -DLAVALAMP_BENCHMARKS=ON >/dev/null
fi
cmake --build "$build" --target lavalamp-capture >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>"$work/errors" || { echo "failed: $*" >&2; cat "$work/errors" >&2; exit 1; }
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

echo "| points | scale | size (bytes) | time (ms) | gifsicle -O3 (bytes) | size / gifsicle |"
echo "|---|---|---|---|---|---|"
for points in 1 10 100; do
  for scale in 1 2; do
    gif="$work/lamp-$points-$scale.gif"
    best=""
    for _ in 1 2 3; do
      ms=$(seconds "$build/lavalamp-capture" --points "$points" --bandwidth 8 --time 1700000000 \
        --scale "$scale" --gif "$gif")
      if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    size=$(stat -c %s "$gif")
    reference="-" ratio="-"
    if command -v gifsicle >/dev/null; then
      gifsicle -O3 "$gif" -o "$work/reference.gif"
      reference=$(stat -c %s "$work/reference.gif")
      ratio=$(awk -v a="$size" -v b="$reference" 'BEGIN { printf "%.3f", a / b }')
    fi
    echo "| $points | $scale | $size | $best | $reference | $ratio |"
  done
done
