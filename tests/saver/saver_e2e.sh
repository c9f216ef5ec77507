#!/usr/bin/env bash
# The real lavalamp-saver on a virtual X server (Xvfb, 1280 x 800, no window manager):
# - a bad value, a missing display, a window that does not exist: one line on standard error,
#   exit status 1;
# - -root: the root window shows lavalamp-capture's picture of the same lamp in its largest 4:3
#   rectangle with black bars, the palette moves, SIGTERM ends it within a second with status 143
#   and the root window as it was before;
# - --root with XSCREENSAVER_WINDOW naming another client's window, as xscreensaver runs it: the
#   picture in that window, fitted again when the window is resized; SIGTERM ends it and the
#   window shows its own background again;
# - -window-id naming a window whose client draws what it shows: after SIGTERM that client is
#   asked to draw it again, and the window shows its contents, not only its background;
# - -cycle 3: a new lamp, seeded from the clock 3 s or more on, follows the first;
# - no window named: a window of its own, which names its process (_NET_WM_PID), shows the lamp;
#   its close button ends it, status 0;
# - the window it draws on destroyed under it: one line, status 1.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/virtual_display.sh"
source "$(dirname "$0")/../../scripts/lib/waiting.sh"
saver=$1
capture=$2
foreign_window=$3
send_wm_delete=${4:-}
check="/usr/bin/python3 $(dirname "$0")/saver_shot_check.py"
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "$tool missing"; exit 77; }
done

points=8
bandwidth=16
time=1700000000
work=$(mktemp -d)
xvfb_pid=""
saver_pid=""
window_pid=""
case_name="setup"

cleanup() {
  [ -z "$saver_pid" ] || kill -9 "$saver_pid" 2>/dev/null || true
  exec 8>&- 2>/dev/null || true
  [ -z "$window_pid" ] || kill "$window_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null; } || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($case_name): $*"
  echo "--- standard error:"; cat "$work/err" 2>/dev/null || true
  exit 1
}

screenshot() { import -window root -depth 8 "ppm:$work/$1.ppm"; }

# Runs the picture check until it passes (the field may still be being painted), at most 15 s,
# against lavalamp-capture's picture of the lamp, or of any of the lamps named after the window.
expect_picture() {
  local x=$1 y=$2 w=$3 h=$4 tries=30
  shift 4
  local captures=("${@:-capture}")
  shows_one() {
    local c
    for c in "${captures[@]}"; do
      $check picture "$work/shot.ppm" "$work/$c.png" "$x" "$y" "$w" "$h" >"$work/check.txt" && return 0
    done
    return 1
  }
  until screenshot shot && shows_one; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || { cat "$work/check.txt"; fail "the window does not show the lamp"; }
    sleep 0.5
  done
  cat "$work/check.txt"
}

expect_moving() {
  screenshot one
  sleep 0.5
  screenshot two
  $check moving "$work/one.ppm" "$work/two.ppm" "$@" || fail "the palette does not move"
}

# SIGTERM: the saver ends within a second, with status 128 + 15.
expect_sigterm_ends() {
  local started ended status=0
  started=$(date +%s%N)
  kill -TERM "$saver_pid"
  wait "$saver_pid" || status=$?
  ended=$(date +%s%N)
  saver_pid=""
  local ms=$(((ended - started) / 1000000))
  echo "SIGTERM to the end: $ms ms, status $status"
  [ "$status" -eq 143 ] || fail "exit status $status after SIGTERM, not 143"
  [ "$ms" -lt 1000 ] || fail "SIGTERM took $ms ms to end it"
}

"$capture" --points "$points" --bandwidth "$bandwidth" --time "$time" --steps 0 \
  --png "$work/capture.png" >/dev/null

case_name="bad value"
status=0
"$saver" -root -points 0x >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "status $status"
[ "$(cat "$work/err")" = "lavalamp-saver: -points must be a number of points from 1 to 7281, not '0x'" ] ||
  fail "not the one line"

case_name="no display"
status=0
env -u DISPLAY "$saver" -root >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "status $status"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "not one line"

start_virtual_display 1280x800 "$work/xvfb.log" || fail "Xvfb did not start"

case_name="no such window"
status=0
"$saver" -window-id 0x1fffffff >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "status $status"
[ "$(cat "$work/err")" = "lavalamp-saver: there is no window 0x1fffffff on the display" ] ||
  fail "not the one line"

case_name="root window"
screenshot before
"$saver" -root -points "$points" -bandwidth "$bandwidth" -time "$time" 2>"$work/err" &
saver_pid=$!
expect_picture 0 0 1280 800
expect_moving 0 0 1280 800
expect_sigterm_ends
screenshot after
cmp -s "$work/before.ppm" "$work/after.ppm" || fail "the root window is not as it was"

case_name="XSCREENSAVER_WINDOW"
# The window lives while the test holds its standard input open.
mkfifo "$work/window.in"
"$foreign_window" 640 400 100 50 0x2040c0 <"$work/window.in" >"$work/window.id" &
window_pid=$!
exec 8>"$work/window.in"
wait_until 15 "the window to draw on" test -s "$work/window.id"
window=$(cat "$work/window.id")
XSCREENSAVER_WINDOW=$window "$saver" --points "$points" --bandwidth "$bandwidth" --time "$time" \
  --root 2>"$work/err" &
saver_pid=$!
expect_picture 100 50 640 400
xdotool windowsize "$window" 800 740
expect_picture 100 50 800 740
expect_moving 100 50 800 740
# Wholly covered by another window it draws nothing; uncovered, the server has kept nothing of
# it (Xvfb keeps no backing store) and the picture is drawn again.
mkfifo "$work/cover.in"
"$foreign_window" 800 740 100 50 0x000000 <"$work/cover.in" >"$work/cover.id" &
cover_pid=$!
exec 9>"$work/cover.in"
wait_until 15 "the window to cover it with" test -s "$work/cover.id"
exec 9>&-
wait "$cover_pid" || true
expect_picture 100 50 800 740
expect_sigterm_ends
screenshot after
$check colour "$work/after.ppm" 100 50 800 740 0x2040c0 || fail "the window's background is not back"
[ ! -s "$work/err" ] || fail "it wrote to standard error"
exec 8>&-
wait "$window_pid" || true
window_pid=""

case_name="window with contents"
rm -f "$work/window.id"
"$foreign_window" 640 400 100 50 0x2040c0 0xc08020 <"$work/window.in" >"$work/window.id" &
window_pid=$!
exec 8>"$work/window.in"
wait_until 15 "the window to draw on" test -s "$work/window.id"
window=$(cat "$work/window.id")
"$saver" -window-id "$window" -points "$points" -bandwidth "$bandwidth" -time "$time" 8>&- \
  2>"$work/err" &
saver_pid=$!
expect_picture 100 50 640 400
expect_sigterm_ends
# Its client draws them again once told.
contents_back() { screenshot after && $check colour "$work/after.ppm" 100 50 640 400 0xc08020; }
wait_until 15 "the window's contents to be back" contents_back
exec 8>&-
wait "$window_pid" || true
window_pid=""

case_name="several monitors"
kill "$xvfb_pid" && wait "$xvfb_pid" 2>/dev/null || true
start_virtual_display 5760x1080 "$work/xvfb.log" || fail "Xvfb did not start"
"$saver" -root -points "$points" -bandwidth "$bandwidth" -time "$time" 2>"$work/err" &
saver_pid=$!
expect_picture 0 0 5760 1080
expect_sigterm_ends
kill "$xvfb_pid" && wait "$xvfb_pid" 2>/dev/null || true
start_virtual_display 1280x800 "$work/xvfb.log" || fail "Xvfb did not start"

case_name="cycle"
# The next lamp's PC is switched on 3 s or more after the first, on a busy machine later still:
# any of the lamps seeded in the few seconds after that will do, and none is the first.
later=()
for second in 3 4 5 6 7 8; do
  "$capture" --points "$points" --bandwidth "$bandwidth" --time $((time + second)) --steps 0 \
    --png "$work/later$second.png" >/dev/null
  later+=("later$second")
done
"$saver" -root -points "$points" -bandwidth "$bandwidth" -time "$time" -cycle 3 2>"$work/err" &
saver_pid=$!
expect_picture 0 0 1280 800 "${later[@]}"
expect_sigterm_ends

case_name="own window"
if [ -n "$send_wm_delete" ]; then
  "$saver" -points "$points" -bandwidth "$bandwidth" -time "$time" 2>"$work/err" &
  saver_pid=$!
  own_window() { xdotool search --onlyvisible --classname '^lavalamp-saver$'; }
  wait_until 15 "its own window" own_window
  own=$(own_window | head -1) || fail "no window of its own"
  eval "$(xdotool getwindowgeometry --shell "$own")"
  expect_picture "$X" "$Y" "$WIDTH" "$HEIGHT"
  [ "$(xdotool getwindowpid "$own")" = "$saver_pid" ] || fail "its window does not name its process"
  "$send_wm_delete" "$own"
  status=0
  wait "$saver_pid" || status=$?
  saver_pid=""
  [ "$status" -eq 0 ] || fail "exit status $status after the close button, not 0"
  if own_window >/dev/null; then fail "its window is still there"; fi
fi

case_name="window destroyed"
rm -f "$work/window.id"
"$foreign_window" 640 400 100 50 0x2040c0 <"$work/window.in" >"$work/window.id" &
window_pid=$!
exec 8>"$work/window.in"
wait_until 15 "the window to draw on" test -s "$work/window.id"
window=$(cat "$work/window.id")
XSCREENSAVER_WINDOW=$window "$saver" --time "$time" --root 8>&- 2>"$work/err" &
saver_pid=$!
expect_picture 100 50 640 400
exec 8>&-  # the window's client ends, and its window with it
wait "$window_pid" || true
window_pid=""
status=0
wait "$saver_pid" || status=$?
saver_pid=""
[ "$status" -eq 1 ] || fail "exit status $status, not 1"
[ "$(cat "$work/err")" = "lavalamp-saver: the window $window was destroyed; the run ends here" ] ||
  fail "not the one line"
echo "PASS"
