#!/usr/bin/env bash
# The key that ends a run in the window, sent as a tool sends it: `xdotool key --window ID`, a
# press and then a release, each to the window by its id. The window must still exist for the
# release: a window destroyed between the two gives the sender "BadWindow ... X_SendEvent".
# RUNS runs (default 300) on one virtual X server (Xvfb, 1920 x 1080, no window manager), the
# time between press and release going from xdotool's default to 100 ms, with four keys; each run
# must end with exit status 0, nothing on lavalamp's standard error, and the sender content.
#
# Usage: scripts/window-key-race.sh [RUNS] [LAVALAMP]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/virtual_display.sh
runs=${1:-300}
lavalamp=${2:-build/default/lavalamp}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
[ -x "$lavalamp" ] || { echo "no lavalamp at $lavalamp: build it first" >&2; exit 1; }

title="Attempt at a Lava Lamp Simulation"
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_virtual_display 1920x1080 "$work/xvfb.log"
export LAVALAMP_DISPLAY=window

delays=(12 40 100 200)  # xdotool waits half of it between the press and the release
keys=(q Escape space Return)
app_failures=0 sender_failures=0 no_window=0
for ((run = 1; run <= runs; run++)); do
  delay=${delays[run % 4]} key=${keys[(run / 4) % 4]}
  printf '1\n9\n' | "$lavalamp" >"$work/out" 2>"$work/err" &
  app_pid=$!
  window=""
  # Polled gently: Xvfb refuses connections when too many come and go at once.
  for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --name "^$title" 2>/dev/null | head -1) || true
    [ -n "$window" ] && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.05
  done
  # Some runs a little into the animation, so that the key meets every moment of a step.
  sleep "0.$((RANDOM % 4))"
  sender=0
  if [ -n "$window" ]; then
    xdotool key --delay "$delay" --window "$window" "$key" 2>"$work/sender" || sender=$?
  else
    no_window=$((no_window + 1))
    kill "$app_pid" 2>/dev/null || true
  fi
  status=0
  wait "$app_pid" || status=$?
  app_pid=""
  if [ -z "$window" ]; then
    echo "run $run: no window: $(head -c 300 "$work/err")"
    continue
  fi
  if [ "$status" != 0 ] || [ -s "$work/err" ]; then
    app_failures=$((app_failures + 1))
    echo "run $run ($key, delay $delay ms): lavalamp exit status $status: $(head -c 300 "$work/err")"
  fi
  if [ "$sender" != 0 ] || [ -s "$work/sender" ]; then
    sender_failures=$((sender_failures + 1))
    echo "run $run ($key, delay $delay ms): xdotool exit status $sender: $(head -2 "$work/sender" | tr '\n' ' ')"
  fi
done

tried=$((runs - no_window))
echo "runs with a window: $tried of $runs; lavalamp failed: $app_failures; the sender failed: $sender_failures"
[ "$no_window" = 0 ] || echo "($no_window runs got no window; Xvfb refuses a connection now and then when many come and go)"
[ "$app_failures" = 0 ] && [ "$sender_failures" = 0 ] && [ "$tried" -ge $((runs * 9 / 10)) ]
