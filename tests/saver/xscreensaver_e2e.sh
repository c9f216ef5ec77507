#!/usr/bin/env bash
# lavalamp-saver run by Debian's xscreensaver itself, on a virtual X server (Xvfb, 1280 x 800):
# the daemon as an ordinary user (as root it launches no hack), with a configuration naming this
# hack alone. `xscreensaver-command -activate` starts it in the saver's window, which shows
# lavalamp-capture's picture of the same lamp, moving; `-deactivate` ends it with the one SIGTERM
# the daemon sends (no SIGKILL ever follows: a hack that ignored it would live on). Needs root,
# to run the daemon as the user nobody.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/virtual_display.sh"
source "$(dirname "$0")/../../scripts/lib/waiting.sh"
saver=$1
capture=$2
check="/usr/bin/python3 $(dirname "$0")/saver_shot_check.py"
for tool in Xvfb import xscreensaver xscreensaver-command setpriv; do
  command -v "$tool" >/dev/null || { echo "$tool missing"; exit 77; }
done
[ "$(id -u)" -eq 0 ] || { echo "only root can start xscreensaver as another user"; exit 77; }
user_id=$(id -u nobody) group_id=$(id -g nobody)

points=8
bandwidth=16
time=1700000000
work=$(mktemp -d)
xvfb_pid=""
daemon_pid=""
hack_pid=""
case_name="setup"

cleanup() {
  [ -z "$daemon_pid" ] || kill "$daemon_pid" 2>/dev/null || true
  [ -z "$hack_pid" ] || kill -9 "$hack_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null; } || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($case_name): $*"
  echo "--- xscreensaver's output:"; cat "$work/daemon.log" 2>/dev/null || true
  exit 1
}

# As the user, in the environment the daemon is given.
as_user() {
  setpriv --reuid="$user_id" --regid="$group_id" --clear-groups \
    env -i HOME="$work/home" DISPLAY="$DISPLAY" PATH="$work/bin:/usr/bin:/bin" "$@"
}

# A hack that has ended may stay a zombie until its parent reaps it.
hack_alive() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]
}
hack_gone() { ! hack_alive "$1"; }
# The hacks this daemon runs, zombies left out: the one installed in this test's folder, not a
# hack of another test run by the same user at the same time.
find_hack() {
  local pid found=1
  for pid in $(pgrep -u "$user_id" -x lavalamp-saver); do
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$work/bin/lavalamp-saver" ] || continue
    hack_alive "$pid" && { echo "$pid"; found=0; }
  done
  return $found
}

screenshot() { import -window root -depth 8 "ppm:$work/$1.ppm"; }

"$capture" --points "$points" --bandwidth "$bandwidth" --time "$time" --steps 0 \
  --png "$work/capture.png" >/dev/null

# The hack where the user can run it, first on the daemon's PATH as in /usr/libexec/xscreensaver.
chmod 755 "$work"
mkdir "$work/bin" "$work/home"
install -m 755 "$saver" "$work/bin/lavalamp-saver"
cat >"$work/home/.xscreensaver" <<CONFIG
mode:		one
selected:	0
lock:		False
fade:		False
unfade:		False
splash:		False
cycle:		0:00:00
timeout:	0:10:00
programs:	lavalamp-saver -points $points -bandwidth $bandwidth -time $time -root
CONFIG
chown -R "$user_id:$group_id" "$work/home"

start_virtual_display 1280x800 "$work/xvfb.log" || fail "Xvfb did not start"
as_user xscreensaver -no-splash -verbose >"$work/daemon.log" 2>&1 &
daemon_pid=$!
wait_until 15 "the daemon" as_user xscreensaver-command -time

case_name="activate"
as_user xscreensaver-command -activate >/dev/null
wait_until 15 "the hack" find_hack
hack_pid=$(find_hack | head -1)
tries=30
until screenshot shot && $check picture "$work/shot.ppm" "$work/capture.png" 0 0 1280 800 \
    >"$work/check.txt"; do
  tries=$((tries - 1))
  [ "$tries" -gt 0 ] || { cat "$work/check.txt"; fail "the saver's window does not show the lamp"; }
  sleep 0.5
done
cat "$work/check.txt"
screenshot one
sleep 0.5
screenshot two
$check moving "$work/one.ppm" "$work/two.ppm" 0 0 1280 800 || fail "the palette does not move"

case_name="deactivate"
as_user xscreensaver-command -deactivate >/dev/null
wait_until 5 "the hack to end on the daemon's SIGTERM" hack_gone "$hack_pid"
hack_pid=""
if grep -q "lavalamp-saver:" "$work/daemon.log"; then fail "the hack complained"; fi
sleep 1  # a hack relaunched, as the daemon does with one that ended early, would show by now
if find_hack; then fail "the hack runs again"; fi
echo "PASS"
