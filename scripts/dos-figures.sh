#!/usr/bin/env bash
# Prints LAVALAMP.COM's figures in Debian's DOSBox (under a private Xvfb, no sound): the file's
# size, the paint times of 10 and 100 points at cycles=max and cycles=20000 (and of one point with
# the software arithmetic), and the rotation's steps a second at cycles=max.
#
# A paint time runs from the Enter after the answers to the first capture (Ctrl+F5, every 0.2 s
# or so) that shows the whole field, so it is good to about 0.3 s. The steps a second come from
# the palettes of captures taken over about 20 s: each one's rotation against the first, counted
# on from capture to capture (less than 128 steps apart), over the time between the first and
# the last.
#
#   scripts/dos-figures.sh [COM] [CAPTURE-TOOL]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
com=${1:-$root/build/dos/LAVALAMP.COM}
capture_tool=${2:-$root/build/default/lavalamp-capture}
compare=$root/tests/dos/compare_capture.py
work=$(mktemp -d)
xvfb_pid=""
dosbox_pid=""
cleanup() {
  [ -z "$dosbox_pid" ] || kill "$dosbox_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=lib/virtual_display.sh
source "$root/scripts/lib/virtual_display.sh"
start_virtual_display 1024x768 "$work/xvfb.log"
# shellcheck source=../tests/dos/dosbox_session.sh
source "$root/tests/dos/dosbox_session.sh"
wait_for 100 xdotool getdisplaygeometry >/dev/null
as --32 -o "$work/setclock.o" "$root/tests/dos/setclock.S"
ld -m elf_i386 -Ttext=0x100 --oformat binary -o "$work/SETCLOCK.COM" "$work/setclock.o"
second=$(TZ=UTC0 date -d "2026-12-25 00:00:00" +%s)
failures=0

echo "LAVALAMP.COM: $(stat -c %s "$com") bytes"

now() { date +%s.%N; }

paint_time() {  # points, cycles[, autoexec line before the run]
  local name=paint-$1-$2${3:+-soft} s start capture
  mkdir -p "$work/$name"
  for s in $second $((second + 1)) $((second + 2)); do
    "$capture_tool" --points "$1" --bandwidth 8 --time "$s" --steps 0 --png "$work/$name/expected-$s.png" >/dev/null
  done
  start_dosbox "$name" "$2" "${3:-}" "LAVALAMP"
  type_answers "$name" "$1 8"
  start=$(now)
  while :; do
    capture=$(take_capture "$work/$name")
    for e in "$work/$name"/expected-*.png; do
      if "$compare" "$e" "$capture" >/dev/null; then
        echo "$1 points, bandwidth 8, cycles=$2${3:+, $3}: painted in $(echo "$(now) - $start" | bc -l | xargs printf '%.1f') s"
        xdotool key space
        wait_for_exit
        return 0
      fi
    done
    sleep 0.1
  done
}

steps_a_second() {
  local name=steps
  mkdir -p "$work/$name"
  start_dosbox "$name" max "LAVALAMP"
  type_answers "$name" "1 8"
  : >"$work/steps.txt"
  sleep 2
  local i capture
  for i in $(seq 25); do
    capture=$(take_capture "$work/$name")
    echo "$(now) $capture" >>"$work/steps.txt"
    sleep 0.6
  done
  xdotool key space
  wait_for_exit
  /usr/bin/python3 "$root/tests/dos/rotation_rate.py" "$work/steps.txt"
}

paint_time 10 max
paint_time 100 max
paint_time 10 20000
paint_time 100 20000
paint_time 1 max "set 87=N"
steps_a_second
