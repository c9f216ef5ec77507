#!/usr/bin/env bash
# LAVALAMP.COM in Debian's DOSBox, under a private Xvfb, without sound: the answers typed at the
# keyboard, the picture taken with DOSBox's own capture (Ctrl+F5, a paletted PNG of the VGA's
# indices) and compared pixel for pixel with lavalamp-capture's at the same second (the DOS clock
# in UTC, and in a zone TZ names), with the x87 and with the software arithmetic; the first rows
# of the largest table; the exit statuses of a run, of a refused answer and of a
# table DOS cannot give, recorded by the autoexec's "if errorlevel".
#
#   tests/dos/dosbox_e2e.sh [COM] [CAPTURE-TOOL]
#
# Defaults: build/dos/LAVALAMP.COM and build/default/lavalamp-capture.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
com=${1:-$root/build/dos/LAVALAMP.COM}
capture_tool=${2:-$root/build/default/lavalamp-capture}
compare=$root/tests/dos/compare_capture.py
for f in "$com" "$capture_tool"; do
  [ -e "$f" ] || { echo "missing: $f" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
dosbox_pid=""
cleanup() {
  [ -n "$dosbox_pid" ] && kill "$dosbox_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=../../scripts/lib/virtual_display.sh
source "$root/scripts/lib/virtual_display.sh"
start_virtual_display 1024x768 "$work/xvfb.log"

# The DOS clock is set to this second before each run (DOSBox 0.74 has no DATE or TIME command:
# SETCLOCK.COM sets it); the program reads it a moment later.
as --32 -o "$work/setclock.o" "$root/tests/dos/setclock.S"
ld -m elf_i386 -Ttext=0x100 --oformat binary -o "$work/SETCLOCK.COM" "$work/setclock.o"
second=$(TZ=UTC0 date -d "2026-12-25 00:00:00" +%s)
failures=0

# shellcheck source=dosbox_session.sh
source "$root/tests/dos/dosbox_session.sh"
# The server may answer its first client only a moment after it names its display.
wait_for 100 xdotool getdisplaygeometry >/dev/null || { echo "the X display does not answer" >&2; exit 1; }

expect_status() {  # name, status
  local got
  got=$(tr -d ' \r\n' <"$work/$1/STATUS.TXT" 2>/dev/null || echo none)
  [ "$got" = "$2" ] || fail "$1: exit status $got, $2 expected"
}

# The expected pictures of the seconds the program may have read.
expected_pictures() {  # points, bandwidth, folder[, seconds east of UTC the DOS clock runs]
  local s first=$((second - ${4:-0}))
  for s in $first $((first + 1)) $((first + 2)); do
    "$capture_tool" --points "$1" --bandwidth "$2" --time "$s" --steps 0 --png "$3/expected-$s.png" \
      >/dev/null
  done
}

matches_one() {  # capture, folder, compare options...
  local capture=$1 folder=$2 e
  shift 2
  for e in "$folder"/expected-*.png; do
    "$compare" "$e" "$capture" "$@" >/dev/null && return 0
  done
  return 1
}

# A whole picture: captures are taken until one equals an expected picture (the field painted),
# for at most `limit` seconds.
picture_case() {  # name, points, bandwidth, arithmetic (x87 or soft), limit[, TZ, its offset]
  local name=$1 points=$2 bandwidth=$3 arithmetic=$4 limit=$5 set87="" capture="" options=()
  local zone=${6:-UTC0} east=${7:-0}
  [ "$arithmetic" = soft ] && { set87="set 87=N"; options=(--palette); }
  mkdir -p "$work/$name"
  expected_pictures "$points" "$bandwidth" "$work/$name" "$east"
  start_dosbox "$name" max "set TZ=$zone" "$set87" "LAVALAMP"
  type_answers "$name" "$points $bandwidth" || return 0
  local start=$SECONDS matched=""
  while [ $((SECONDS - start)) -lt "$limit" ]; do
    capture=$(take_capture "$work/$name") || break
    if matches_one "$capture" "$work/$name" "${options[@]}"; then
      matched=$capture
      break
    fi
    sleep 0.5
  done
  if [ -n "$matched" ]; then
    echo "ok: $name: $points points, bandwidth $bandwidth, $arithmetic: every pixel as lavalamp-capture's"
  else
    fail "$name: no capture equalled lavalamp-capture's picture"
    [ -z "$capture" ] || "$compare" "$work/$name/expected-$((second - east)).png" "$capture" "${options[@]}" >&2 || true
  fi
  xdotool key space
  wait_for_exit
  expect_status "$name" 0
}

# The software arithmetic in 16-bit code is slow: a point paints in well over half a minute.
picture_case x87-10 10 8 x87 60
picture_case x87-negative 3 -20 x87 60
picture_case x87-100 100 0x1f x87 120
# The DOS clock read as local time in the zone TZ names: at 00:00 CET it is 23:00 UTC.
picture_case x87-cet 10 8 x87 60 CET-1CEST,M3.5.0,M10.5.0/3 3600
picture_case soft-1 1 8 soft 300
picture_case soft-2 2 -5 soft 400

# A refused answer: status 1, nothing switched.
mkdir -p "$work/refused"
start_dosbox refused max "LAVALAMP"
if type_answers refused "0 8"; then
  wait_for_exit
  expect_status refused 1
  echo "ok: a refused answer ends with status 1"
fi

# No memory for the largest table: status 3.
mkdir -p "$work/no-memory"
start_dosbox no-memory max "loadfix -550" "LAVALAMP"
if type_answers no-memory "7281 8"; then
  wait_for_exit
  expect_status no-memory 3
  echo "ok: a table DOS cannot give ends with status 3"
fi

# The largest table: its first rows as lavalamp-capture paints them.
mkdir -p "$work/all-points"
expected_pictures 7281 8 "$work/all-points"
start_dosbox all-points max "LAVALAMP"
if type_answers all-points "7281 8"; then
  ok=""
  start=$SECONDS
  while [ $((SECONDS - start)) -lt 60 ]; do
    capture=$(take_capture "$work/all-points") || break
    if matches_one "$capture" "$work/all-points" --prefix 2; then
      ok=yes
      break
    fi
    sleep 1
  done
  if [ -n "$ok" ]; then
    echo "ok: 7281 points: the first rows as lavalamp-capture's"
  else
    fail "7281 points: the first rows differ from lavalamp-capture's"
  fi
  # The keyboard is not read while the field is painted, and all of it takes hours: DOSBox is
  # ended here.
  kill "$dosbox_pid"
  wait "$dosbox_pid" 2>/dev/null || true
  dosbox_pid=""
fi

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "all DOSBox checks passed"
