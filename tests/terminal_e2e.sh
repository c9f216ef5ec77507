#!/usr/bin/env bash
# The real lavalamp in a real terminal (tmux): the dialogue, the picture, a key, the farewell,
# and the terminal's modes as they were; then once more, interrupted with Ctrl-C.
set -euo pipefail
lavalamp=$1
command -v tmux >/dev/null || { echo "tmux missing"; exit 77; }

socket="lavalamp-e2e-$$"
work=$(mktemp -d)
cleanup() { tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

t() { tmux -L "$socket" "$@"; }
# Waits up to 20 s for a pattern in the pane.
wait_for() {
  for _ in $(seq 200); do
    t capture-pane -p -t e2e | grep -- "$1" >/dev/null && return 0
    sleep 0.1
  done
  echo "timed out waiting for: $1"; t capture-pane -p -t e2e | head -20; return 1
}

run_case() {
  local name=$1 ending=$2 expected_status=$3
  # The pane's shell records the terminal modes before and after, and lavalamp's exit status.
  t new-session -d -s e2e -x 100 -y 40 \
    "stty -g > $work/before; LC_ALL=C.UTF-8 COLORTERM=truecolor $lavalamp; echo \$? > $work/status; stty -g > $work/after; echo DONE; sleep 60"
  wait_for "How many points?"
  t send-keys -t e2e "2" Enter
  wait_for "Bandwidth?"
  t send-keys -t e2e "9" Enter
  wait_for "▀"
  sleep 0.5
  case $ending in
    key) t send-keys -t e2e "q" ;;
    interrupt) t send-keys -t e2e C-c ;;
  esac
  wait_for "DONE"
  local pane status
  pane=$(t capture-pane -p -t e2e)
  status=$(cat "$work/status")
  t kill-session -t e2e
  [ "$status" = "$expected_status" ] || { echo "$name: exit status $status, expected $expected_status"; return 1; }
  cmp -s "$work/before" "$work/after" || { echo "$name: terminal modes not restored"; return 1; }
  if [ "$ending" = key ]; then
    # The screen was cleared: the farewell stands at the top, the dialogue is gone.
    [ "$(echo "$pane" | head -1)" = "Lava lamp-ish attempt" ] || { echo "$name: farewell not at the top"; echo "$pane" | head; return 1; }
    echo "$pane" | grep "How many points" >/dev/null && { echo "$name: dialogue still on screen"; return 1; }
  fi
  echo "$name: ok"
}

run_case "normal run" key 0
run_case "interrupted" interrupt 130
