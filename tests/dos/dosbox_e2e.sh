#!/usr/bin/env bash
# LAVALAMP.COM in Debian's DOSBox, under a private Xvfb, without sound: the answers typed at the
# keyboard, the picture taken with DOSBox's own capture (Ctrl+F5, a paletted PNG of the VGA's
# indices) and compared pixel for pixel with lavalamp-capture's at the same second, with the x87
# and with the software arithmetic; the exit statuses of a run, of a refused answer and of a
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

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

wait_for() {  # tenths-of-a-second limit, command...
  local limit=$1
  shift
  for _ in $(seq "$limit"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

dosbox_window() {
  xdotool search --name "DOSBox" 2>/dev/null | head -1
}

title_names_program() {
  local id
  id=$(dosbox_window) || return 1
  [ -n "$id" ] && xdotool getwindowname "$id" 2>/dev/null | grep -q LAVALAMP
}

# start_dosbox NAME CYCLES AUTOEXEC-LINES...: DOSBox with drive C: at $work/NAME, running the
# lines; the exit status of the last program goes to C:\STATUS.TXT.
start_dosbox() {
  local name=$1 cycles=$2
  shift 2
  local drive=$work/$name
  mkdir -p "$drive/captures"
  cp "$com" "$drive/LAVALAMP.COM"
  cp "$work/SETCLOCK.COM" "$drive/"
  {
    echo "[sdl]"
    echo "output=surface"
    echo "[dosbox]"
    echo "machine=svga_s3"
    echo "memsize=16"
    echo "captures=$drive/captures"
    echo "[cpu]"
    echo "core=auto"
    echo "cycles=$cycles"
    echo "[mixer]"
    echo "nosound=true"
    echo "[autoexec]"
    echo "mount c $drive"
    echo "c:"
    echo "SETCLOCK"
    echo "set TZ=UTC0"
    printf '%s\n' "$@"
    echo "if errorlevel 4 goto other"
    echo "if errorlevel 3 goto three"
    echo "if errorlevel 1 goto one"
    echo "echo 0 >STATUS.TXT"
    echo "goto end"
    echo ":three"
    echo "echo 3 >STATUS.TXT"
    echo "goto end"
    echo ":one"
    echo "if errorlevel 2 goto other"
    echo "echo 1 >STATUS.TXT"
    echo "goto end"
    echo ":other"
    echo "echo other >STATUS.TXT"
    echo ":end"
    echo "exit"
  } >"$drive/dosbox.conf"
  SDL_AUDIODRIVER=dummy dosbox -conf "$drive/dosbox.conf" -noconsole >"$drive/dosbox.log" 2>&1 &
  dosbox_pid=$!
}

# Types text into the DOSBox window once the program runs in it.
type_answers() {
  wait_for 200 title_names_program || { fail "the program never started in DOSBox"; return 1; }
  local id
  id=$(dosbox_window)
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  xdotool type --delay 60 "$1"
  xdotool key Return
}

# Takes one capture; its path on stdout.
take_capture() {
  local drive=$1 id before
  id=$(dosbox_window)
  before=$(ls "$drive/captures" | wc -l)
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  xdotool key ctrl+F5
  wait_for 50 bash -c "[ \$(ls '$drive/captures' | wc -l) -gt $before ]" || return 1
  sleep 0.2  # the file is written whole a moment after it appears
  ls -t "$drive/captures"/*.png | head -1
}

wait_for_exit() {
  local i
  for i in $(seq 300); do
    kill -0 "$dosbox_pid" 2>/dev/null || { wait "$dosbox_pid" || true; dosbox_pid=""; return 0; }
    sleep 0.1
  done
  fail "DOSBox did not end"
  kill "$dosbox_pid" 2>/dev/null || true
  dosbox_pid=""
}

expect_status() {  # name, status
  local got
  got=$(tr -d ' \r\n' <"$work/$1/STATUS.TXT" 2>/dev/null || echo none)
  [ "$got" = "$2" ] || fail "$1: exit status $got, $2 expected"
}

# The expected pictures of the seconds the program may have read.
expected_pictures() {  # points, bandwidth, folder
  local s
  for s in $second $((second + 1)) $((second + 2)); do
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
picture_case() {  # name, points, bandwidth, arithmetic (x87 or soft), limit
  local name=$1 points=$2 bandwidth=$3 arithmetic=$4 limit=$5 set87="" capture="" options=()
  [ "$arithmetic" = soft ] && { set87="set 87=N"; options=(--palette); }
  mkdir -p "$work/$name"
  expected_pictures "$points" "$bandwidth" "$work/$name"
  start_dosbox "$name" max "$set87" "LAVALAMP"
  type_answers "$points $bandwidth" || return 0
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
    [ -z "$capture" ] || "$compare" "$work/$name/expected-$second.png" "$capture" "${options[@]}" >&2 || true
  fi
  xdotool key space
  wait_for_exit
  expect_status "$name" 0
}

# The software arithmetic in 16-bit code is slow: one point paints in about a minute.
picture_case x87-10 10 8 x87 60
picture_case x87-negative 3 -20 x87 60
picture_case x87-100 100 0x1f x87 120
picture_case soft-1 1 8 soft 300

# A refused answer: status 1, nothing switched.
mkdir -p "$work/refused"
start_dosbox refused max "LAVALAMP"
if type_answers "0 8"; then
  wait_for_exit
  expect_status refused 1
  echo "ok: a refused answer ends with status 1"
fi

# No memory for the largest table: status 3.
mkdir -p "$work/no-memory"
start_dosbox no-memory max "loadfix -550" "LAVALAMP"
if type_answers "7281 8"; then
  wait_for_exit
  expect_status no-memory 3
  echo "ok: a table DOS cannot give ends with status 3"
fi

# The largest table: its first rows as lavalamp-capture paints them.
mkdir -p "$work/all-points"
expected_pictures 7281 8 "$work/all-points"
start_dosbox all-points max "LAVALAMP"
if type_answers "7281 8"; then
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
  xdotool key space
  wait_for_exit
fi

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "all DOSBox checks passed"
