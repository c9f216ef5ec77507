#!/usr/bin/env bash
# The real lavalamp in its own Wayland window on a real compositor: sway, headless, without a GPU
# (pixman), no Xwayland, an output of 1920 x 1080 at 70 Hz:
# - a key, the window chosen because only WAYLAND_DISPLAY is set: the window opens at 1280 x 960
#   (the largest multiple of 320 x 240 within 90 % of the output, as SDL's window)
#   with the plain title once the field is painted, shows what lavalamp-capture paints for the
#   same answers and seed (grim's screenshot at sample points), the palette moves, F11 and
#   Alt+Enter make it fullscreen with the picture letterboxed and back, Ctrl+F5 saves a frame, a
#   key typed by a virtual keyboard (wtype) ends the run with the farewell and exit status 0;
# - the title says which row is being painted, then the plain title;
# - the close button (the compositor's kill): the farewell and exit status 0;
# - Ctrl-C (SIGINT): the window closes, exit status 130;
# - an output of 1024 x 768: the window opens at 640 x 480, the picture fitted;
# - the compositor going away, during the animation or the dialogue: one line on standard error,
#   exit status 1, no hang.
set -euo pipefail
here=$(dirname "$0")
source "$here/../../scripts/lib/wayland_compositor.sh"
source "$here/../../scripts/lib/waiting.sh"
lavalamp=$1
capture=$2
for tool in sway swaymsg grim wtype identify; do
  command -v "$tool" >/dev/null || { echo "$tool missing"; exit 77; }
done

title="Attempt at a Lava Lamp Simulation"
points=8
bandwidth=9
work=$(mktemp -d)
app_pid=""
wait_for_painting=1  # start_app returns once the field is painted
window_size="1280 960"  # the window's size on opening

stop_app() {
  exec 7>&- 2>/dev/null || true
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
  app_pid=""
}
cleanup() { stop_app || true; stop_compositor || true; rm -rf "$work"; }
trap cleanup EXIT

fail() {
  echo "FAIL ($case_name): $*"
  echo "--- standard output:"; cat "$work/out" 2>/dev/null || true; echo
  echo "--- standard error:"; cat "$work/err" 2>/dev/null || true
  echo "--- sway:"; tail -20 "$work/sway.log" 2>/dev/null || true
  exit 1
}

app_running() { kill -0 "$app_pid" 2>/dev/null; }
app_ended() { ! app_running; }
output_has() { grep -qF -- "$1" "$work/out"; }
window() { swaymsg -t get_tree | "$here/sway_window.py"; }
# The window is there, as "X Y W H FULLSCREEN" with the plain title: the field is painted.
window_is() { [ "$(window)" = "$1 $title" ]; }
window_gone() { [ -z "$(window)" ]; }

start_app() {
  rm -f "$work/in" "$work/out" "$work/err"
  mkfifo "$work/in"
  (cd "$work" && exec env -u DISPLAY "$@" "$lavalamp" <"$work/in" >"$work/out" 2>"$work/err") &
  app_pid=$!
  exec 7>"$work/in"
  wait_until 10 "the first prompt" output_has "How many points? "
  echo "$points" >&7
  wait_until 10 "the second prompt" output_has "Bandwidth? "
  # The random source is seeded from the calendar second in which the answer is taken.
  seed_first=$(date +%s)
  echo "$bandwidth" >&7
  [ "$wait_for_painting" = 0 ] || wait_until 10 "the painted window" window_is "0 0 $window_size 0"
  seed_last=$(($(date +%s) + 1))
}

screenshot() { grim -t ppm "$work/$1.ppm"; }

# The picture check, tried again for a while: the compositor may not show the newest frame yet.
check_picture() {
  local shot=$1 x=$2 y=$3 w=$4 h=$5
  local deadline=$(($(date +%s) + 15))
  while [ "$(date +%s)" -lt "$deadline" ]; do
    screenshot "$shot"
    "$here/shot_matches_capture.py" "$work/$shot.ppm" "$x" "$y" "$w" "$h" "$capture" \
      "$points" "$bandwidth" "$seed_first" "$seed_last" >"$work/check.txt" && { cat "$work/check.txt"; return 0; }
    sleep 0.2
  done
  cat "$work/check.txt"
  fail "the window does not show the emulated screen"
}

expect_exit() {
  wait_until 10 "lavalamp to end" app_ended
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  exec 7>&-
  [ "$status" = "$1" ] || fail "exit status $status, expected $1"
}

expect_farewell() {
  grep -q "Bandwidth? Lava lamp-ish attempt" "$work/out" || fail "no farewell after the dialogue"
  [ "$(tail -c 9 "$work/out")" = " project." ] || fail "the output does not end with the farewell"
  wait_until 5 "the window to close" window_gone
}

start_sway 1920x1080@70Hz "$work/sway.log" || { case_name=start; fail "sway did not start"; }

case_name="a key"
start_app LAVALAMP_DISPLAY=
check_picture windowed 0 0 1280 960
# The picture the checker took must not match a lamp of other answers.
"$here/shot_matches_capture.py" "$work/windowed.ppm" 0 0 1280 960 "$capture" 7 \
  "$bandwidth" "$seed_first" "$seed_last" >/dev/null && fail "the check accepts another lamp"
picture_moved() { screenshot later && ! cmp -s "$work/windowed.ppm" "$work/later.ppm"; }
wait_until 10 "the picture to move" picture_moved
wtype -s 100 -k F11
wait_until 5 "fullscreen" window_is "0 0 1920 1080 1"
check_picture fullscreen 0 0 1920 1080
wtype -s 100 -M alt -k Return -m alt
wait_until 5 "the window to come back" window_is "0 0 1280 960 0"
check_picture back 0 0 1280 960
app_running || fail "a window key ended the run"
rm -f "$work"/lavalamp-*.png
wtype -s 100 -M ctrl -k F5 -m ctrl
wait_until 5 "the screenshot" test -s "$work/lavalamp-0001.png"
[ "$(identify -format '%w x %h' "$work/lavalamp-0001.png")" = "1600 x 1200" ] ||
  fail "the screenshot is not 1600 x 1200"
grep -q "screenshot saved as lavalamp-0001.png" "$work/err" || fail "the screenshot was not announced"
app_running || fail "Ctrl+F5 ended the run"
wtype -s 100 x
expect_exit 0
expect_farewell
echo "$case_name: ok"

case_name="the title while painting"
# The faithful field, so that the painting lasts long enough to be seen (the fast one paints 400
# points in a fraction of a second, over before the window is listed).
points=1000 wait_for_painting=0
start_app LAVALAMP_DISPLAY=window LAVALAMP_FIELD=faithful
points=8 wait_for_painting=1
painting_title() { window | grep -q "^0 0 1280 960 0 $title — painting row [0-9]* of 199\$"; }
wait_until 20 "the painting's progress in the title" painting_title
wait_until 120 "the painted window" window_is "0 0 1280 960 0"
wtype -s 100 x
expect_exit 0
expect_farewell
echo "$case_name: ok"

case_name="the close button"
start_app LAVALAMP_DISPLAY=window
swaymsg '[app_id="lavalamp"] kill' >/dev/null
expect_exit 0
expect_farewell
echo "$case_name: ok"

case_name="Ctrl-C"
start_app LAVALAMP_DISPLAY=window
kill -INT "$app_pid"
expect_exit 130
wait_until 5 "the window to close" window_gone
echo "$case_name: ok"

case_name="a smaller output"
stop_compositor
start_sway 1024x768@60Hz "$work/sway.log" || fail "sway did not start"
window_size="640 480"
start_app LAVALAMP_DISPLAY=window
check_picture small 0 0 640 480
wtype -s 100 x
expect_exit 0
echo "$case_name: ok"

case_name="the compositor gone"
start_app LAVALAMP_DISPLAY=window
stop_compositor
expect_exit 1
[ "$(wc -l <"$work/err")" = 1 ] || fail "expected one line on standard error"
grep -q "Wayland" "$work/err" || fail "the line does not name the compositor"
cat "$work/err"
echo "$case_name: ok"

case_name="the compositor gone during the dialogue"
start_sway 1024x768@60Hz "$work/sway.log" || fail "sway did not start"
rm -f "$work/in" "$work/out" "$work/err"
mkfifo "$work/in"
(cd "$work" && exec env -u DISPLAY LAVALAMP_DISPLAY=window "$lavalamp" <"$work/in" >"$work/out" 2>"$work/err") &
app_pid=$!
exec 7>"$work/in"
wait_until 10 "the first prompt" output_has "How many points? "
stop_compositor
printf '%s\n%s\n' "$points" "$bandwidth" >&7
expect_exit 1
[ "$(wc -l <"$work/err")" = 1 ] || fail "expected one line on standard error"
grep -q "Wayland compositor" "$work/err" || fail "the line does not name the compositor"
echo "$case_name: ok"
