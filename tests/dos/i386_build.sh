#!/usr/bin/env bash
# The native program for 32-bit x86 (Debian's i386, through gcc-multilib): the program's code
# and the emulated PC compile with -m32, with the x87 arithmetic and with the software one, and
# the software build's pictures on the emulated PC equal the 64-bit build's, byte for byte.
#
#   tests/dos/i386_build.sh NATIVE-SOFT-PICTURES-TOOL
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
native=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$root"

program=(src/sim/*.cpp src/vga/*.cpp src/runtime/*.cpp)
pc=(src/pc/*.cpp)
flags=(-m32 -std=c++20 -O2 -Wall -Wextra -Werror -ffp-contract=off -fno-fast-math -Isrc)
pids=()
for source in "${program[@]}" "${pc[@]}"; do
  g++ "${flags[@]}" -c "$source" -o "$work/x87-$(basename "$source").o" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
g++ "${flags[@]}" -DLAVALAMP_SOFT_EXTENDED "${program[@]}" "${pc[@]}" \
  tests/extended/soft_pictures.cpp -o "$work/soft_pictures" -pthread
file "$work/soft_pictures" | grep -q "Intel 80386" || { echo "not an i386 program" >&2; exit 1; }

failures=0
for case in "field 1234 10 8" "field 77 50 -20" "field 9 3 32767" ramp; do
  # shellcheck disable=SC2086
  if cmp -s <("$work/soft_pictures" $case) <("$native" $case); then
    echo "ok: i386 = x86-64: $case"
  else
    echo "FAIL: the i386 build's $case differs from the 64-bit build's" >&2
    failures=1
  fi
done
exit "$failures"
