#!/usr/bin/env bash
# Measures lavalamp's window on Wayland and on X11 side by side, without a GPU: the processor
# time of lavalamp (all its threads) and of the display server over SECONDS of the palette
# animation, each as a share of one core:
# - Wayland: sway headless (pixman, an output of 1920 x 1080 at 70 Hz), lavalamp's own Wayland
#   window at 1280 x 960 (a 320 x 200 shared-memory picture the compositor scales);
# - X11: Xvfb, 1920 x 1080, SDL's window at 1280 x 960 (the picture scaled into its surface).
#
# Usage: scripts/measure-wayland-window.sh [LAVALAMP] [POINTS] [BANDWIDTH] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/virtual_display.sh
source scripts/lib/waiting.sh
source scripts/lib/wayland_compositor.sh
lavalamp=$(realpath "${1:-build/default/lavalamp}")
points=${2:-10}
bandwidth=${3:-8}
seconds=${4:-20}
for tool in Xvfb xdotool sway swaymsg wtype; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
[ -x "$lavalamp" ] || { echo "no lavalamp at $lavalamp: build it first" >&2; exit 1; }

title="Attempt at a Lava Lamp Simulation"
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  exec 7>&- 2>/dev/null || true
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  stop_compositor || true
  rm -rf "$work"
}
trap cleanup EXIT

# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
ticks=$(getconf CLK_TCK)
percent() { awk -v d="$1" -v s="$seconds" -v t="$ticks" 'BEGIN { printf "%.1f %%", 100 * d / (s * t) }'; }

# Starts lavalamp in this environment, answers the dialogue, waits for the command to succeed.
start_app() {
  local ready=$1
  shift
  rm -f "$work/in"
  mkfifo "$work/in"
  env "$@" LAVALAMP_DISPLAY=window "$lavalamp" <"$work/in" >"$work/out" 2>"$work/err" &
  app_pid=$!
  exec 7>"$work/in"
  wait_until 20 "the first prompt" grep -qF "How many points? " "$work/out"
  echo "$points" >&7
  wait_until 20 "the second prompt" grep -qF "Bandwidth? " "$work/out"
  echo "$bandwidth" >&7
  wait_until 20 "the window" "$ready"
  sleep 1  # the field painted, the animation under way
}

# Processor time of lavalamp and of the server $1 over the measuring time, as "APP SERVER".
measure() {
  local server=$1 app_before server_before
  app_before=$(cpu_ticks "$app_pid")
  server_before=$(cpu_ticks "$server")
  sleep "$seconds"
  echo "$(percent $(($(cpu_ticks "$app_pid") - app_before)))|$(percent $(($(cpu_ticks "$server") - server_before)))"
}

end_app() {
  "$@"
  wait_until 20 "the farewell" grep -qF "Lava lamp-ish attempt" "$work/out"
  wait "$app_pid" || { echo "lavalamp ended with status $?" >&2; exit 1; }
  app_pid=""
  exec 7>&-
}

wayland_window_painted() {
  swaymsg -t get_tree | /usr/bin/python3 tests/wayland/sway_window.py | grep -qx "0 0 1280 960 0 $title"
}
start_sway 1920x1080@70Hz "$work/sway.log"
start_app wayland_window_painted -u DISPLAY
wayland=$(measure "$compositor_pid")
end_app wtype -s 100 x
stop_compositor

x11_window() { xdotool search --onlyvisible --name "^$title\$"; }
start_virtual_display 1920x1080
start_app x11_window -u WAYLAND_DISPLAY DISPLAY="$DISPLAY"
x11=$(measure "$xvfb_pid")
end_app xdotool key --window "$(x11_window | head -1)" Escape

echo "lavalamp's window without a GPU, 1280 x 960, $points points, bandwidth $bandwidth, over $seconds s of animation (share of one core):"
echo
echo "| display | lavalamp | display server |"
echo "|---|---|---|"
echo "| Wayland: own client, sway headless (pixman) | ${wayland%|*} | sway ${wayland#*|} |"
echo "| X11: SDL's window surface, Xvfb | ${x11%|*} | Xvfb ${x11#*|} |"
