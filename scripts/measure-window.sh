#!/usr/bin/env bash
# Measures lavalamp's window on a virtual X server (Xvfb, 1920 x 1080, no window manager):
# - the time from the second answer to the window on screen, to its first painted row and to the
#   whole field;
# - the CPU time of the whole process (all its threads) and of the X server over 20 s of the
#   palette animation, as a share of one core, and the process's peak memory (VmHWM);
# - the same figures for the one-copy floor (bench/window_floor: the indexed picture scaled
#   straight into a window surface of the same size, 70 times a second, nothing else), run after
#   it on the same server, and lavalamp's figures as multiples of the floor's.
#
# Usage: scripts/measure-window.sh [LAVALAMP] [POINTS] [BANDWIDTH] [SECONDS]
# (the floor is taken from bench/window_floor beside LAVALAMP)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/virtual_display.sh
lavalamp=${1:-build/default/lavalamp}
points=${2:-10}
bandwidth=${3:-8}
seconds=${4:-20}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
[ -x "$lavalamp" ] || { echo "no lavalamp at $lavalamp: build it first" >&2; exit 1; }
floor=$(dirname "$lavalamp")/bench/window_floor
[ -x "$floor" ] || { echo "no $floor: build the target window_floor" >&2; exit 1; }

title="Attempt at a Lava Lamp Simulation"
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
floor_pid=""
cleanup() {
  exec 7>&- 2>/dev/null || true
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$floor_pid" ] && kill "$floor_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Waits (at most 20 s, polling) until the command succeeds.
wait_until() {
  local deadline=$(($(now_ms) + 20000))
  until "$@" >/dev/null 2>&1; do
    [ "$(now_ms)" -lt "$deadline" ] || { echo "timed out: $*" >&2; exit 1; }
    sleep 0.002
  done
}
# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# The peak resident memory of a process, in kB.
peak_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }

start_virtual_display 1920x1080

mkfifo "$work/in"
LAVALAMP_DISPLAY=window "$lavalamp" <"$work/in" >"$work/out" 2>"$work/err" &
app_pid=$!
exec 7>"$work/in"
wait_until grep -qF "How many points? " "$work/out"
echo "$points" >&7
wait_until grep -qF "Bandwidth? " "$work/out"
answered=$(now_ms)
echo "$bandwidth" >&7

window_shown() { xdotool search --onlyvisible --name "^$title"; }
wait_until window_shown
shown=$(now_ms)
window=$(window_shown | head -1)
eval "$(xdotool getwindowgeometry --shell "$window")"

# When a band of screen rows first shows a lit pixel, watched from inside one X client.
probe=$(dirname "$lavalamp")/tests/window/window_probe
[ -x "$probe" ] || { echo "no $probe: build the target window_probe" >&2; exit 1; }
first_row=$("$probe" "$X" "$Y" "$WIDTH" 4 20000) || { echo "the picture never showed" >&2; exit 1; }
bottom=$((Y + HEIGHT * 198 / 200))  # the last painted row of the field
whole=$("$probe" "$X" "$bottom" "$WIDTH" 4 20000) || { echo "the field was never finished" >&2; exit 1; }

echo "lavalamp window, $points points, bandwidth $bandwidth, on Xvfb 1920 x 1080 ($WIDTH x $HEIGHT window)"
echo "second answer to the window on screen:      $((shown - answered)) ms"
echo "second answer to its first painted row:     $((first_row - answered)) ms"
echo "second answer to the whole field on screen: $((whole - answered)) ms"

sleep 1
ticks=$(getconf CLK_TCK)
percent() { awk -v d="$1" -v s="$seconds" -v t="$ticks" 'BEGIN { printf "%.1f%%", 100 * d / (s * t) }'; }
app_before=$(cpu_ticks "$app_pid")
x_before=$(cpu_ticks "$xvfb_pid")
declare -A thread_before
for t in /proc/"$app_pid"/task/*; do thread_before[${t##*/}]=$(cpu_ticks "$app_pid/task/${t##*/}"); done
sleep "$seconds"
app_ticks=$(($(cpu_ticks "$app_pid") - app_before))
x_ticks=$(($(cpu_ticks "$xvfb_pid") - x_before))
app_peak=$(peak_kb "$app_pid")
echo "CPU over $seconds s of animation, share of one core:"
echo "  lavalamp, all threads: $(percent "$app_ticks")"
for t in /proc/"$app_pid"/task/*; do
  id=${t##*/}
  [ -n "${thread_before[$id]:-}" ] || continue
  echo "    thread $id ($(cat "$t/comm")): $(percent $(($(cpu_ticks "$app_pid/task/$id") - thread_before[$id])))"
done
echo "  the X server:          $(percent "$x_ticks")"

xdotool key --window "$window" Escape
wait_until grep -qF "Lava lamp-ish attempt" "$work/out"
wait "$app_pid" && echo "lavalamp ended with exit status 0 after the key" || echo "lavalamp ended with status $?"
app_pid=""

# The floor in a window of the same size, on the same server, after lavalamp has gone.
"$floor" "$WIDTH" "$HEIGHT" 2>"$work/floor-err" &
floor_pid=$!
floor_shown() { xdotool search --onlyvisible --name "^window floor"; }
wait_until floor_shown
sleep 1
floor_before=$(cpu_ticks "$floor_pid")
x_before=$(cpu_ticks "$xvfb_pid")
sleep "$seconds"
floor_ticks=$(($(cpu_ticks "$floor_pid") - floor_before))
floor_x_ticks=$(($(cpu_ticks "$xvfb_pid") - x_before))
floor_peak=$(peak_kb "$floor_pid")
kill -TERM "$floor_pid"
wait "$floor_pid" || true
floor_pid=""

times() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "-" }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; }
echo
echo "against the one-copy floor ($WIDTH x $HEIGHT, 70 frames a second), over $seconds s:"
printf '  %-16s %10s %10s %12s\n' "" process "X server" "peak memory"
printf '  %-16s %10s %10s %12s\n' "one-copy floor" "$(percent "$floor_ticks")" "$(percent "$floor_x_ticks")" "$(mb "$floor_peak")"
printf '  %-16s %10s %10s %12s\n' lavalamp "$(percent "$app_ticks")" "$(percent "$x_ticks")" "$(mb "$app_peak")"
printf '  %-16s %10s %10s %12s\n' "lavalamp/floor" "$(times "$app_ticks" "$floor_ticks")" "$(times "$x_ticks" "$floor_x_ticks")" ""
printf '  %-16s %10s %10s %12s\n' goal "1.30x" "1.30x" "30.0 MB"
