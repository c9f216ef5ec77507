#!/usr/bin/env bash
# The real lavalamp in a real window on a virtual X server (Xvfb, 1920 x 1080, no window manager):
# - without a display: one line and exit status 1 before the dialogue;
# - a key, with the window chosen because DISPLAY is set, and again with LAVALAMP_DISPLAY=window
#   on SDL's OpenGL renderer (what a desktop with a GPU gets; on Xvfb, without a GPU, the picture
#   is scaled into the window's surface): the window opens at its default size, shows the emulated screen widened and
#   scaled (compared pixel for pixel with the field the program paints for the same answers and
#   seed), the palette moves, F11 and Alt+Enter cover the display and give it back with the
#   picture fitted to the window each time, host keys stay in the window, a resize letterboxes,
#   Esc ends the run with the farewell and exit status 0;
# - the close button (WM_DELETE_WINDOW): the farewell and exit status 0;
# - Ctrl-C (SIGINT) in the terminal: the window closes, exit status 130;
# - the X server going away: one line on standard error, exit status 1, no hang.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/virtual_display.sh"
source "$(dirname "$0")/../../scripts/lib/waiting.sh"
lavalamp=$1
check=$2
send_wm_delete=$3
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "$tool missing"; exit 77; }
done

# In a sanitizer build: what SDL's system libraries keep until exit (D-Bus, the GL driver, unloaded
# before the leak check can name it) is not lavalamp's to free.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

title="Attempt at a Lava Lamp Simulation"
points=8
bandwidth=9
work=$(mktemp -d)
xvfb_pid=""
app_pid=""

stop_app() {
  exec 7>&- 2>/dev/null || true
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
  app_pid=""
}
stop_x() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
}
cleanup() { stop_app || true; stop_x || true; rm -rf "$work"; }
trap cleanup EXIT

fail() {
  echo "FAIL ($case_name): $*"
  echo "--- standard output:"; cat "$work/out" 2>/dev/null || true; echo
  echo "--- standard error:"; cat "$work/err" 2>/dev/null || true
  exit 1
}

# Every wait is for an event (a prompt, the window, a picture, a size), polled every 50 ms. Its
# bound only says when to give up: generous, for a machine whose every core is busy and for the
# sanitizer builds.
patience=60

start_x() {
  start_virtual_display 1920x1080 "$work/xvfb.log" || fail "Xvfb did not start"
}

app_running() { kill -0 "$app_pid" 2>/dev/null; }
app_ended() { ! app_running; }
# The title may say how far the painting has come after the program's own. (xdotool's search fails
# with BadWindow when a window it listed goes away before it looks at it: then it is asked again.)
window_shown() { xdotool search --onlyvisible --name "^$title"; }
window_id_known() { window=$(window_shown | head -1) && [ -n "$window" ]; }
output_has() { grep -qF -- "$1" "$work/out"; }

# Starts lavalamp (in the environment given as NAME=VALUE arguments) with its standard input on
# a pipe, answers both prompts, waits for the window.
start_app() {
  rm -f "$work/in" "$work/out" "$work/err"
  mkfifo "$work/in"
  (cd "$work" && exec env "$@" "$lavalamp" <"$work/in" >"$work/out" 2>"$work/err") &
  app_pid=$!
  exec 7>"$work/in"
  wait_until "$patience" "the first prompt" output_has "How many points? "
  echo "$points" >&7
  wait_until "$patience" "the second prompt" output_has "Bandwidth? "
  # The random source is seeded from the calendar second in which the answer is taken.
  seed_first=$(date +%s)
  echo "$bandwidth" >&7
  wait_until "$patience" "the window" window_id_known
  seed_last=$(($(date +%s) + 1))
}

geometry() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT
}

geometry_is() { geometry; [ "$win_w x $win_h at $win_x,$win_y" = "$1" ]; }
size_is() { geometry; [ "$win_w x $win_h" = "$1" ]; }

screenshot() { import -window root -depth 8 "ppm:$work/$1.ppm"; }

# The picture check, tried until it holds while the field is still being painted, or the first
# frame or the frame laid out for the window's new size is still to come.
picture_shown() {
  screenshot "$1"
  "$check" picture "$work/$1.ppm" "$win_x" "$win_y" "$win_w" "$win_h" \
    "$points" "$bandwidth" "$seed_first" "$seed_last" >"$work/check.txt"
}
check_picture() {
  local tries=$((patience * 4))
  until picture_shown "$1"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || { cat "$work/check.txt"; fail "the window does not show the emulated screen"; }
    sleep 0.25
  done
  cat "$work/check.txt"
}
# Whether the picture now differs from the one checked last (the palette moves).
picture_moved() {
  screenshot later
  "$check" moving "$work/$1.ppm" "$work/later.ppm" "$win_x" "$win_y" "$win_w" "$win_h" >"$work/moved.txt"
}

# Waits for lavalamp to end; its exit status must be $1.
expect_exit() {
  wait_until "$patience" "lavalamp to end" app_ended
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  exec 7>&-
  [ "$status" = "$1" ] || fail "exit status $status, expected $1"
}

expect_farewell() {
  # The farewell follows the dialogue (no terminal here, so nothing clears the screen).
  grep -q "Bandwidth? Lava lamp-ish attempt" "$work/out" || fail "no farewell after the dialogue"
  # Into a pipe exactly as the program wrote it: no line break after the farewell's last line.
  [ "$(tail -c 9 "$work/out")" = " project." ] || fail "the output does not end with the farewell"
  window_shown && fail "the window is still open"
  return 0
}

case_name="no display"
(unset DISPLAY WAYLAND_DISPLAY; LAVALAMP_DISPLAY=window "$lavalamp" </dev/null >"$work/out" 2>"$work/err") &&
  fail "ran without a display"
[ -s "$work/out" ] && fail "the dialogue began"
[ "$(wc -l <"$work/err")" = 1 ] || fail "expected one line on standard error"
echo "$case_name: ok"

key_case() {
  case_name=$1
  shift
  start_x
  start_app "$@"
  geometry
  [ "$win_w x $win_h" = "1280 x 960" ] || fail "default size $win_w x $win_h, expected 1280 x 960"
  win_x0=$win_x win_y0=$win_y
  check_picture default
  wait_until "$patience" "the picture to move" picture_moved default
  cat "$work/moved.txt"
  # Fullscreen without a window manager: the window covers the display by hand and is put back,
  # and after each toggle the picture is laid out for the size the window really has.
  xdotool key --window "$window" F11
  wait_until "$patience" "the window to cover the display" geometry_is "1920 x 1080 at 0,0"
  check_picture fullscreen
  xdotool key --window "$window" alt+Return
  wait_until "$patience" "the window to come back" geometry_is "1280 x 960 at $win_x0,$win_y0"
  check_picture windowed
  # The window's own keys do not reach the program: it keeps running. Ctrl+F5 saves the emulated
  # frame at 5 x 6, under the next free number, and says so; its file, made after the two toggles
  # were served (the window's keys come in order), says that they were.
  rm -f "$work"/lavalamp-*.png
  touch "$work/lavalamp-0001.png"
  xdotool key --window "$window" alt+Return F11
  xdotool key --window "$window" ctrl+F5
  wait_until "$patience" "the screenshot" test -s "$work/lavalamp-0002.png"
  app_running || fail "a host key ended the run"
  wait_until "$patience" "the window back from two toggles" geometry_is "1280 x 960 at $win_x0,$win_y0"
  [ "$(identify -format '%w x %h' "$work/lavalamp-0002.png")" = "1600 x 1200" ] ||
    fail "the screenshot is not 1600 x 1200"
  # Saved on a thread of its own: the announcement follows the file.
  wait_until "$patience" "the screenshot's announcement" grep -q "screenshot saved as lavalamp-0002.png" "$work/err"
  app_running || fail "Ctrl+F5 ended the run"
  xdotool windowsize "$window" 1600 900
  wait_until "$patience" "the window to be 1600 x 900" size_is "1600 x 900"
  check_picture resized
  # The window stays until the key is released, for at most half a second after lavalamp sees the
  # press; on a busy machine xdotool's release may come later, and xdotool then reports BadWindow
  # for it. The run's end and its status are what this checks.
  xdotool key --window "$window" Escape 2>/dev/null || true
  expect_exit 0
  expect_farewell
  stop_x
  echo "$case_name: ok"
}
key_case "a key" LAVALAMP_DISPLAY=
key_case "a key, OpenGL" LAVALAMP_DISPLAY=window SDL_RENDER_DRIVER=opengl

case_name="the close button"
start_x
start_app LAVALAMP_DISPLAY=window
"$send_wm_delete" "$window"
expect_exit 0
expect_farewell
stop_x
echo "$case_name: ok"

case_name="Ctrl-C"
start_x
start_app LAVALAMP_DISPLAY=window
kill -INT "$app_pid"
expect_exit 130
window_shown && fail "the window is still open"
stop_x
echo "$case_name: ok"

case_name="the X server going away"
start_x
start_app LAVALAMP_DISPLAY=window
stop_x
expect_exit 1
[ "$(wc -l <"$work/err")" = 1 ] || fail "expected one line on standard error"
grep -q "X display was lost" "$work/err" || fail "standard error does not say the display was lost"
echo "$case_name: ok"
