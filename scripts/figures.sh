#!/usr/bin/env bash
# Builds the benchmarks and lavalamp, measures, and prints one table of the performance figures:
# the field's cost per wave against the x87 floor and the C library, the terminal encoder's bytes
# per cell and frame time, the animation's CPU use, pace and memory, and the window's figures
# when this build has the window front end.
#
# Usage: scripts/figures.sh [BUILD_DIR]   (default build/default, the default preset)
# Takes about three and a half minutes: 20 s runs of the animation, five of them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
if [ "$build" = build/default ]; then
  cmake --preset default -DLAVALAMP_TESTS=ON -DLAVALAMP_BENCHMARKS=ON >/dev/null
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j2 --target field_benchmark terminal_benchmark animation_pacing lavalamp \
  $(cmake --build "$build" --target help | grep -oE "^(window_floor|window_probe):" | tr -d :) >&2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "measuring the field..." >&2
"$build/bench/field_benchmark" --benchmark_color=false --benchmark_min_time=0.3 \
  --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true >"$work/field" 2>/dev/null
echo "measuring the terminal encoder..." >&2
"$build/bench/terminal_benchmark" --benchmark_color=false >"$work/terminal" 2>/dev/null
echo "measuring the animation (about 90 s)..." >&2
scripts/measure-animation.sh "$build" 10 8 20 >"$work/animation"

window_cpu="" window_x="" window_first="" window_shown="" window_peak=""
floor_cpu="" floor_x="" cpu_ratio="" x_ratio=""
# A display name the build lacks makes lavalamp list those it has.
displays=$(LAVALAMP_DISPLAY=none "$build/lavalamp" </dev/null 2>&1 || true)
if [[ $displays == *window* ]] && command -v Xvfb >/dev/null && [ -x scripts/measure-window.sh ]; then
  echo "measuring the window and its one-copy floor (about 50 s)..." >&2
  if scripts/measure-window.sh "$build/lavalamp" 1 8 20 >"$work/window" 2>&1; then
    window_cpu=$(awk '/lavalamp, all threads:/ { sub("%", "", $4); print $4 }' "$work/window")
    window_x=$(awk '/the X server:/ { print $4 }' "$work/window")
    window_shown=$(awk '/to the window on screen:/ { print $(NF-1) }' "$work/window")
    window_first=$(awk '/to its first painted row:/ { print $(NF-1) }' "$work/window")
    window_peak=$(awk '$1 == "lavalamp" && $5 == "MB" { print $4 }' "$work/window")
    floor_cpu=$(awk '$1 == "one-copy" { sub("%", "", $3); print $3 }' "$work/window")
    floor_x=$(awk '$1 == "one-copy" { print $4 }' "$work/window")
    cpu_ratio=$(awk '$1 == "lavalamp/floor" { sub("x", "", $2); print $2 }' "$work/window")
    x_ratio=$(awk '$1 == "lavalamp/floor" { sub("x", "", $3); print $3 }' "$work/window")
  fi
fi

# The field's closing table: points, render_field, floor, libm, field/floor, libm/field.
row() { awk -v n="$1" -v k="$2" 'found && $1 == n { print $k } /^points/ { found = 1 }' "$work/field"; }
counter() { grep "BM_TerminalFrame/$1/" "$work/terminal" | grep -o "$2=[0-9.]*" | cut -d= -f2; }
frame_us() { grep "BM_TerminalFrame/$1/" "$work/terminal" | awk '{ print $2 " " $3 }'; }
anim() { awk -v k="$1" '$1 == k { print $2 }' "$work/animation"; }
verdict() { awk -v v="$1" -v op="$2" -v g="$3" 'BEGIN {
  ok = (op == "<=") ? v <= g : (op == ">=") ? v >= g : (op == "<") ? v < g : 0
  print ok ? "met" : "NOT met" }'; }
abs_verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v < 0 ? -v : v) <= g ? "met" : "NOT met" }'; }

{
  printf "%-44s %-26s %-18s %s\n" "figure" "value" "goal" "verdict"
  for n in 1 10 100; do
    printf "%-44s %-26s %-18s %s\n" "ns/wave, $n pt: field | x87 floor | libm" \
      "$(row $n 2) | $(row $n 3) | $(row $n 4)" "" ""
    printf "%-44s %-26s %-18s %s\n" "  render_field / x87 floor, $n" "$(row $n 5)" "<= 1.15" \
      "$(verdict "$(row $n 5)" "<=" 1.15)"
    printf "%-44s %-26s %-18s %s\n" "  libm / render_field, $n" "$(row $n 6)" ">= 4" \
      "$(verdict "$(row $n 6)" ">=" 4)"
  done
  # Arguments: colour depth (0: 24-bit, 1: 256 colours), cells (0: half blocks, 1: blanks).
  for d in 0/0:24-bit 1/0:256-colour 0/1:24-bit-blanks 1/1:256-colour-blanks; do
    i=${d%%:*} name=${d#*:}
    printf "%-44s %-26s %-18s %s\n" "terminal bytes/cell, 160x50, $name" "$(counter "$i" bytes_per_cell)" \
      "<= 8" "$(verdict "$(counter "$i" bytes_per_cell)" "<=" 8)"
    printf "%-44s %-26s %-18s %s\n" "terminal frame build time, $name" "$(frame_us "$i")" "" ""
  done
  printf "%-44s %-26s %-18s %s\n" "animation CPU, whole process, 24-bit (%)" \
    "$(anim terminal_cpu_percent_truecolor)" "<= 2" "$(verdict "$(anim terminal_cpu_percent_truecolor)" "<=" 2)"
  printf "%-44s %-26s %-18s %s\n" "animation CPU, whole process, 256-colour (%)" \
    "$(anim terminal_cpu_percent_cube256)" "<= 2" "$(verdict "$(anim terminal_cpu_percent_cube256)" "<=" 2)"
  printf "%-44s %-26s %-18s %s\n" "steps per second (error %)" \
    "$(anim steps_per_second) ($(anim steps_per_second_error_percent))" "17.52 +- 0.1%" \
    "$(abs_verdict "$(anim steps_per_second_error_percent)" 0.1)"
  printf "%-44s %-26s %-18s %s\n" "max emulated frames per step, all cores busy" \
    "$(anim max_frames_per_step_loaded) (quiet: $(anim max_frames_per_step_quiet))" "<= 5" \
    "$(verdict "$(anim max_frames_per_step_loaded)" "<=" 5)"
  printf "%-44s %-26s %-18s %s\n" "peak RSS in the terminal, MB (VmHWM)" \
    "$(anim terminal_peak_rss_mb_truecolor)" "< 20" "$(verdict "$(anim terminal_peak_rss_mb_truecolor)" "<" 20)"
  if [ -n "$window_cpu" ]; then
    printf "%-44s %-26s %-18s %s\n" "animation CPU, window, 1 point (%)" \
      "$window_cpu (X server $window_x)" "<= 1.3 x floor" "$(verdict "$cpu_ratio" "<=" 1.3) ($cpu_ratio x)"
    printf "%-44s %-26s %-18s %s\n" "  its one-copy floor, 1280 x 960, 70 Hz (%)" \
      "$floor_cpu (X server $floor_x)" "X <= 1.3 x floor" "$(verdict "$x_ratio" "<=" 1.3) ($x_ratio x)"
    printf "%-44s %-26s %-18s %s\n" "peak RSS in the window, MB (VmHWM)" \
      "$window_peak" "<= 30" "$(verdict "$window_peak" "<=" 30)"
    printf "%-44s %-26s %-18s %s\n" "window: second answer to first row, 1 point" \
      "$window_first ms (window $window_shown ms)" "< 100 ms" "$(verdict "$window_first" "<" 100)"
  else
    printf "%-44s %-26s\n" "window: CPU and time to first frame" "see window front end"
  fi
}
