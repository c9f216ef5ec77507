#!/usr/bin/env bash
# The terminal's title in a real xterm on a virtual X server: while the field is painted it says
# "painting row N of 199", then the plain title during the animation, and the xterm's own title
# is back afterwards, after a key as after a signal. (tmux keeps no stack of titles, xterm does.)
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/virtual_display.sh"
source "$(dirname "$0")/../scripts/lib/terminal_window.sh"
lavalamp=$1
for tool in Xvfb xterm xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool missing"; exit 77; }
done

terminal_work_folder
fail() { echo "FAIL ($case_name): $*"; exit 1; }

start_virtual_display 1280x1024

own_title="the xterm's own title"
plain="Attempt at a Lava Lamp Simulation"
printf '1500\n9\n' >"$work/answers"

# Polls the xterm's title (at most 30 s) until it matches the pattern.
title_of() { xdotool getwindowname "$window" 2>/dev/null; }
wait_title() {
  for _ in $(seq 600); do
    title_of | grep -E -- "$1" >/dev/null && return 0
    sleep 0.05
  done
  fail "the title never matched '$1' (it is '$(title_of)')"
}

run_case() {
  case_name=$1
  local ending=$2
  # The answers from a file; the keys from the xterm, the controlling terminal. The faithful loop
  # paints, for seconds of progress titles. The xterm stays open afterwards, for its title to be
  # seen.
  start_terminal_window --name "^($own_title|$plain)" xterm -T "$own_title" -geometry 100x40 -e sh -c \
    "LAVALAMP_DISPLAY=terminal LAVALAMP_FIELD=faithful '$lavalamp' <'$work/answers' & echo \$! >'$work/pid'; wait; sleep 60" \
    2>/dev/null ||
    fail "no xterm"
  wait_title "^$plain - painting row [0-9]+ of 199\$"
  wait_title "^$plain\$"
  case $ending in
    key)
      xdotool windowfocus --sync "$window"
      xdotool key q  # through the server, as typed: xterm ignores keys sent to it by its id
      ;;
    signal) kill -TERM "$(cat "$work/pid")" ;;
  esac
  wait_title "^$own_title\$"
  kill "$term_pid"
  wait "$term_pid" 2>/dev/null || true
  term_pid=""
  echo "$case_name: ok"
}

run_case "a key" key
run_case "a signal" signal
