#!/usr/bin/env bash
# The picture as a kitty graphics image in kitty itself, on a virtual X server (Mesa's software
# OpenGL), seen as its user sees it: screenshots of the window. kitty answers the graphics query
# and reads shared memory: the image shows lavalamp-capture's lamp over the largest 4:3 of whole
# cells, centred, and its palette turns; Ctrl-Z deletes it and `fg` places it again; the end
# (a key, or SIGTERM) deletes it; and no shared-memory object of the run is left in /dev/shm.
# Once more where kitty cannot read lavalamp's shared memory, as across a link (lavalamp given a
# /dev/shm of its own, which takes root): the pixels compressed in the commands.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/virtual_display.sh"
source "$here/../../scripts/lib/terminal_window.sh"
lavalamp=$1
capture=$2
for tool in Xvfb xdotool import kitty; do
  command -v "$tool" >/dev/null || { echo "$tool missing"; exit 77; }
done
[ -x /usr/bin/python3 ] || { echo "/usr/bin/python3 missing"; exit 77; }

terminal_work_folder
fail() {
  echo "FAIL ($case_name): $*"
  cat "$work"/*.txt 2>/dev/null || true
  exit 1
}
check() { /usr/bin/python3 "$here/kitty_shot_check.py" "$@"; }

start_virtual_display 1280x1024 "$work/xvfb.log"
# kitty's own files (its cache, its settings) in the test's folder, nothing of the user's read.
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_STATE_HOME="$work/state"

plain="Attempt at a Lava Lamp Simulation"
class="lavalamp-kitty-test-$$"
printf '1\n9\n' >"$work/answers"
mkfifo "$work/fg"
# A shell with job control runs lavalamp as a job, the answers from a file, the keys from the
# terminal; when the job stops it waits for the test's word on the fifo and puts it back in the
# foreground, as `fg` does. The window's size in cells and pixels and lavalamp's process are
# kept for the checks.
cat >"$work/inner.sh" <<INNER
set -m
/usr/bin/python3 -c 'import fcntl, struct, sys, termios
r, c, x, y = struct.unpack("HHHH", fcntl.ioctl(1, termios.TIOCGWINSZ, bytes(8)))
open(sys.argv[1], "w").write(f"{c} {r} {x} {y}\n")' "$work/size"
date +%s >"$work/seed_first"
\$(cat "$work/wrapper") sh -c 'echo \$\$ >"$work/pid"; exec env LAVALAMP_DISPLAY=terminal LANG=C.UTF-8 "$lavalamp"' <"$work/answers"
status=\$?
if jobs %1 >/dev/null 2>&1; then
  read -r _ <"$work/fg"
  fg %1 >/dev/null
  status=\$?
fi
echo \$status >"$work/status"
sleep 60
INNER

wait_until() {
  local tries=$(($1 * 10)) what=$2
  shift 2
  until "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "$what"
    sleep 0.1
  done
}
shot() { import -window "$window" -depth 8 "ppm:$work/$1.ppm"; }
title_is() { xdotool getwindowname "$window" 2>/dev/null | grep -qxF -- "$1"; }
shows_lamp() {
  shot picture && check picture "$work/picture.ppm" $size "$capture" "$seed_first" "$seed_last" \
    >"$work/check.txt" 2>&1
}
moved() { shot later && check moved "$work/picture.ppm" "$work/later.ppm" $size >"$work/moved.txt"; }
image_gone() { shot gone && check gone "$work/gone.ppm" >"$work/gone.txt"; }
no_objects_left() { ! ls /dev/shm 2>/dev/null | grep -q "^lavalamp-$(cat "$work/pid")-"; }
ended() { [ -s "$work/status" ]; }

run_case() {
  case_name="$1, $2"
  if [ "$2" = compressed ]; then
    echo 'mount -t tmpfs tmpfs /dev/shm && exec "$@"' >"$work/own_shm.sh"
    echo "unshare -m sh $work/own_shm.sh" >"$work/wrapper"
  else
    : >"$work/wrapper"
  fi
  rm -f "$work/status" "$work/size" "$work/pid"
  start_terminal_window --class "$class" kitty --config NONE --class "$class" -o font_size=10 \
    -o initial_window_width=100c -o initial_window_height=40c -o enable_audio_bell=no \
    -o confirm_os_window_close=0 bash --norc --noprofile "$work/inner.sh" >"$work/kitty.log" 2>&1 ||
    { cat "$work/kitty.log"; fail "no kitty window"; }
  wait_until 60 "the painting never ended (title '$plain')" title_is "$plain"
  seed_first=$(cat "$work/seed_first")
  seed_last=$(($(date +%s) + 1))
  size=$(cat "$work/size")
  # Tried again for a while: a starved kitty may not have drawn the newest image yet.
  wait_until 15 "the image does not show the lamp" shows_lamp
  cat "$work/check.txt"
  # The check must not take the lamp of another seed for this one.
  check picture "$work/picture.ppm" $size "$capture" $((seed_first - 20)) $((seed_first - 18)) \
    >/dev/null && fail "the check accepts another lamp"
  wait_until 15 "the picture does not move" moved
  cat "$work/moved.txt"
  local pid
  pid=$(cat "$work/pid")
  if [ "$1" = ctrl-z ]; then
    xdotool windowfocus --sync "$window"
    xdotool key ctrl+z
    wait_until 15 "Ctrl-Z left the image" image_gone
    wait_until 5 "a shared-memory object left at the stop" no_objects_left
    echo fg >"$work/fg"
    wait_until 15 "the image not placed again after fg" shows_lamp
    xdotool windowfocus --sync "$window"
    xdotool key q
    wait_until 20 "a key did not end the run" ended
    [ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
  elif [ "$1" = key ]; then
    xdotool windowfocus --sync "$window"
    xdotool key q
    wait_until 20 "a key did not end the run" ended
    [ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
  else
    kill -TERM "$pid"
    wait_until 20 "SIGTERM did not end the run" ended
    [ "$(cat "$work/status")" = 143 ] || fail "exit status $(cat "$work/status")"
  fi
  wait_until 15 "the image left after the end" image_gone
  no_objects_left || fail "shared-memory objects left: $(ls /dev/shm | grep "^lavalamp-$pid-")"
  kill "$term_pid" 2>/dev/null || true
  wait "$term_pid" 2>/dev/null || true
  term_pid=""
  echo "$case_name: ok"
}

run_case ctrl-z shared-memory
run_case term shared-memory
if [ "$(id -u)" = 0 ] && unshare -m sh -c 'mount -t tmpfs tmpfs /dev/shm' 2>/dev/null; then
  run_case key compressed
else
  echo "the compressed case left out: cannot mount a tmpfs for lavalamp's own /dev/shm"
fi
