#!/usr/bin/env bash
# Measures the palette animation over SECONDS of the key loop:
# - with the pacing harness (the real program image on the emulated PC in real time, no front
#   end): rotation steps a second and the emulated frames each step took, once on a quiet machine
#   and once with every core loaded by a busy loop of normal priority;
# - the real lavalamp in tmux at 160 x 50 cells, in 24-bit colour and in 256 colours: the CPU
#   time of the whole process (utime + stime of all its threads; also summed from the threads'
#   schedstat, which counts nanoseconds) as a share of one core, and its peak resident memory
#   (VmHWM).
# Prints "name value" lines.
#
# Usage: scripts/measure-animation.sh BUILD_DIR [POINTS] [BANDWIDTH] [SECONDS]
set -euo pipefail
build=${1:?usage: scripts/measure-animation.sh BUILD_DIR [POINTS] [BANDWIDTH] [SECONDS]}
points=${2:-10}
bandwidth=${3:-8}
seconds=${4:-20}
harness=$build/bench/animation_pacing
lavalamp=$build/lavalamp
for f in "$harness" "$lavalamp"; do
  [ -x "$f" ] || { echo "missing $f: build it first" >&2; exit 1; }
done
command -v tmux >/dev/null || { echo "tmux is missing" >&2; exit 1; }

quiet=$("$harness" --seconds "$seconds" --points "$points" --bandwidth "$bandwidth")
loaded=$("$harness" --seconds "$seconds" --points "$points" --bandwidth "$bandwidth" --load)
field() { echo "$1" | awk -v k="$2" '$1 == k { print $2 }'; }
echo "steps_per_second $(field "$quiet" steps_per_second)"
echo "steps_per_second_error_percent $(field "$quiet" rate_error_percent)"
echo "max_frames_per_step_quiet $(field "$quiet" max_display_frames_per_step)"
echo "max_frames_per_step_loaded $(field "$loaded" max_display_frames_per_step)"
echo "steps_per_second_loaded $(field "$loaded" steps_per_second)"
echo "harness_cpu_percent $(field "$quiet" cpu_percent_of_one_core)"

socket="lavalamp-measure-$$"
t() { tmux -L "$socket" "$@"; }
cleanup() { t kill-server 2>/dev/null || true; }
trap cleanup EXIT
wait_for() {
  for _ in $(seq 200); do
    t capture-pane -p -t measure | grep -- "$1" >/dev/null && return 0
    sleep 0.1
  done
  echo "timed out waiting for: $1" >&2
  return 1
}
hz=$(getconf CLK_TCK)

# One run in tmux with the given COLORTERM; prints its figures with the given suffix.
measure_terminal() {
  local colorterm=$1 suffix=$2
  t new-session -d -s measure -x 160 -y 50 \
    "LAVALAMP_DISPLAY=terminal COLORTERM=$colorterm exec $lavalamp"
  local pid
  pid=$(t list-panes -t measure -F '#{pane_pid}')
  wait_for "How many points?"
  t send-keys -t measure "$points" Enter
  wait_for "Bandwidth?"
  t send-keys -t measure "$bandwidth" Enter
  wait_for "▀"
  sleep 1  # the field is painted and the rotation runs

  ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
  # Nanoseconds on a CPU, summed over the process's threads.
  run_ns() { cat /proc/"$pid"/task/*/schedstat | awk '{ s += $1 } END { printf "%.0f\n", s }'; }
  local ticks0 ns0 start ticks1 ns1 end hwm
  ticks0=$(ticks)
  ns0=$(run_ns)
  start=$(date +%s%N)
  sleep "$seconds"
  ticks1=$(ticks)
  ns1=$(run_ns)
  end=$(date +%s%N)
  hwm=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")
  t send-keys -t measure q
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  t kill-server 2>/dev/null || true
  awk -v t="$((ticks1 - ticks0))" -v hz="$hz" -v ns="$((ns1 - ns0))" -v wall="$((end - start))" \
    -v hwm="$hwm" -v s="$suffix" 'BEGIN {
      printf "terminal_cpu_percent_%s %.3f\n", s, 100 * t / hz / (wall / 1e9)
      printf "terminal_cpu_percent_schedstat_%s %.3f\n", s, 100 * ns / wall
      printf "terminal_peak_rss_mb_%s %.2f\n", s, hwm / 1024
    }'
}

measure_terminal truecolor truecolor
measure_terminal "" cube256
