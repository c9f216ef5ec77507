#!/usr/bin/env bash
# Measures lavalamp-saver's processor time against lavalamp's window at the same size, on a
# virtual X server (Xvfb, 1600 x 1200, no window manager, so both windows are 1280 x 960): the
# whole process (all its threads) and the X server over SECONDS of the palette animation, as a
# share of one core; and the saver again with its window unmapped, when it draws nothing.
#
# Usage: scripts/measure-saver.sh [BUILD-FOLDER] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/virtual_display.sh
source scripts/lib/waiting.sh
build=${1:-build/default}
seconds=${2:-20}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
for program in lavalamp lavalamp-saver; do
  [ -x "$build/$program" ] || { echo "no $build/$program: build it first" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  exec 7>&- 2>/dev/null || true
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# Prints the process's and the X server's share of a core over the next $seconds.
measure() {
  local what=$1 ticks app_before x_before app_after x_after
  ticks=$(getconf CLK_TCK)
  app_before=$(cpu_ticks "$app_pid")
  x_before=$(cpu_ticks "$xvfb_pid")
  sleep "$seconds"
  app_after=$(cpu_ticks "$app_pid")
  x_after=$(cpu_ticks "$xvfb_pid")
  awk -v what="$what" -v a=$((app_after - app_before)) -v x=$((x_after - x_before)) \
    -v t="$ticks" -v s="$seconds" \
    'BEGIN { printf "%-44s process %5.1f %%   Xvfb %5.1f %%\n", what, 100 * a / t / s, 100 * x / t / s }'
}

start_virtual_display 1600x1200
echo "10 points, bandwidth 8, 1280 x 960 on Xvfb 1600 x 1200, over $seconds s, % of one core:"

mkfifo "$work/in"
LAVALAMP_DISPLAY=window "$build/lavalamp" <"$work/in" >"$work/out" 2>"$work/err" &
app_pid=$!
exec 7>"$work/in"
wait_until 20 "the first prompt" grep -qF "How many points? " "$work/out"
printf '10\n8\n' >&7
wait_until 20 "lavalamp's window" xdotool search --onlyvisible --name "^Attempt at a Lava Lamp Simulation$"
sleep 2  # the field painted
measure "lavalamp, its window (SDL's window surface)"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
exec 7>&-

"$build/lavalamp-saver" -points 10 -bandwidth 8 2>"$work/err" &
app_pid=$!
wait_until 20 "the saver's window" xdotool search --onlyvisible --classname "^lavalamp-saver$"
window=$(xdotool search --onlyvisible --classname "^lavalamp-saver$" | head -1)
sleep 2
measure "lavalamp-saver, its own window"
xdotool windowunmap "$window"
sleep 1
measure "lavalamp-saver, its window unmapped"
kill -TERM "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
