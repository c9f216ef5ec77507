#!/usr/bin/env bash
# What the screen of a real terminal (tmux) shows, line by line, where lavalamp meets the unusual:
# a refusal after a prompt, a terminal resized too small for the picture, a terminal that cannot
# show it, a locale that is not UTF-8. Each pane's text is compared with what it must show.
set -euo pipefail
lavalamp=$1
command -v tmux >/dev/null || { echo "tmux missing"; exit 77; }

socket="lavalamp-screen-$$"
work=$(mktemp -d)
cleanup() { tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

t() { tmux -L "$socket" "$@"; }
pane() { t capture-pane -p -J -t screen | sed -e 's/[[:space:]]*$//'; }
# Waits up to 20 s for a line in the pane.
wait_for() {
  for _ in $(seq 200); do
    pane | grep -F -- "$1" >/dev/null && return 0
    sleep 0.1
  done
  echo "timed out waiting for: $1"; pane | head -20; return 1
}
# The pane's first lines, trailing blanks and empty lines at the end left out, must be these.
expect_lines() {
  local name=$1; shift
  local expected got
  expected=$(printf '%s\n' "$@")
  for _ in $(seq 50); do
    got=$(pane | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}')
    [ "$got" = "$expected" ] && { echo "$name: ok"; return 0; }
    sleep 0.1
  done
  echo "$name: the screen shows"; echo "$got" | sed 's/^/  |/'
  echo "instead of"; echo "$expected" | sed 's/^/  |/'
  return 1
}
# Starts lavalamp in a pane of this size, with these variables; its status lands in $work/status.
start() {
  local columns=$1 rows=$2; shift 2
  rm -f "$work/status"
  t new-session -d -s screen -x "$columns" -y "$rows" \
    "env LAVALAMP_DISPLAY=terminal COLORTERM=truecolor LC_ALL=C.UTF-8 $* $lavalamp; echo \$? > $work/status; sleep 60"
}
finish() {
  local name=$1 expected=$2
  for _ in $(seq 200); do [ -s "$work/status" ] && break; sleep 0.1; done
  local status
  status=$(cat "$work/status" 2>/dev/null || echo none)
  t kill-session -t screen
  [ "$status" = "$expected" ] || { echo "$name: exit status $status, expected $expected"; return 1; }
}

# A refusal after the second prompt, which the bandwidth's read took from the points' line: on a
# line of its own, not glued to "Bandwidth? ".
start 160 20
wait_for "How many points?"
t send-keys -t screen "10abc" Enter
expect_lines "refusal after an unasked prompt" \
  "Attempt at a Lava Lamp Simulation" \
  "How many points? 10abc" \
  "Bandwidth?" \
  "lavalamp: 'abc' after 10 points is not a number; the bandwidth (-32768 to 32767, not 0) was never asked for"
finish "refusal after an unasked prompt" 1

# A number beyond 16 bits, quoted as typed.
start 160 20
wait_for "How many points?"
t send-keys -t screen "65537" Enter
wait_for "Bandwidth?"
t send-keys -t screen "8" Enter
expect_lines "a count beyond 16 bits" \
  "Attempt at a Lava Lamp Simulation" \
  "How many points? 65537" \
  "Bandwidth? 8" \
  "lavalamp: '65537' is out of range for a number of points (1 to 7281)"
finish "a count beyond 16 bits" 1

# The animation in a terminal made too small, then large again.
start 100 40
wait_for "How many points?"
t send-keys -t screen "1" Enter
wait_for "Bandwidth?"
t send-keys -t screen "9" Enter
wait_for "▀"
t resize-window -t screen -x 19 -y 30
expect_lines "too small: 19 x 30" "Terminal too small" "for the picture" "(needs 20 x 10)"
t resize-window -t screen -x 10 -y 30
expect_lines "too small: 10 x 30" "Terminal" "too small" "for the" "picture" "(needs" "20 x 10)"
t resize-window -t screen -x 12 -y 4
expect_lines "too small: 12 x 4" "Too small:" "needs" "20 x 10"
t resize-window -t screen -x 5 -y 2
expect_lines "too small: 5 x 2" "Too" "small"
t resize-window -t screen -x 80 -y 9
expect_lines "too small: 80 x 9" "Terminal too small for the picture (needs 20 x 10)"
t resize-window -t screen -x 100 -y 40
wait_for "▀"
t send-keys -t screen "q"
wait_for "Lava lamp-ish attempt"
finish "resized too small and back" 0

# A terminal without cursor placement: one line, before the dialogue.
start 100 10 TERM=dumb
expect_lines "TERM=dumb" "lavalamp: the terminal (TERM=dumb) cannot move the cursor, which the picture needs"
finish "TERM=dumb" 1

# The C locale: the picture in coloured blanks, no character of its own on the screen.
start 100 40 LC_ALL=C
wait_for "How many points?"
t send-keys -t screen "1" Enter
wait_for "Bandwidth?"
t send-keys -t screen "9" Enter
for _ in $(seq 100); do
  t capture-pane -p -e -t screen | grep $'\e\\[48;[25];' >/dev/null && break
  sleep 0.1
done
t capture-pane -p -e -t screen | grep $'\e\\[48;[25];' >/dev/null || { echo "C locale: no picture"; exit 1; }
if pane | grep '[^[:space:]]' >/dev/null; then
  echo "C locale: characters on the picture"; pane | head -5; exit 1
fi
echo "C locale: ok"
t send-keys -t screen "q"
wait_for "Lava lamp-ish attempt"
finish "C locale" 0
