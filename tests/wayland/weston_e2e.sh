#!/usr/bin/env bash
# lavalamp on weston, headless, without a GPU (pixman), which offers no seat: SDL's video dies of
# a segmentation fault there, lavalamp must not. In a real terminal (tmux):
# - LAVALAMP_DISPLAY unset, and again with SDL_VIDEODRIVER=wayland: a window opens (its toplevel
#   and the picture committed to it, frame after frame, without ever asking for the compositor's
#   frame callbacks) and shows what lavalamp-capture paints for the same answers and seed (weston's
#   screenshot at sample points: weston smooths a viewporter surface, so the window scales the
#   picture itself here, and a smoothed picture fails), a key typed in the terminal ends the run,
#   status 0;
# - weston's fullscreen shell (no xdg_wm_base): one line saying why no window opens, the picture
#   in the terminal, a key, status 0.
set -euo pipefail
here=$(dirname "$0")
source "$here/../../scripts/lib/wayland_compositor.sh"
source "$here/../../scripts/lib/waiting.sh"
lavalamp=$1
wayland_globals=$2
capture=$3
for tool in weston weston-screenshooter weston-debug tmux convert; do
  command -v "$tool" >/dev/null || { echo "$tool missing"; exit 77; }
done

title="Attempt at a Lava Lamp Simulation"
points=3
bandwidth=9
work=$(mktemp -d)
socket="lavalamp-weston-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  stop_compositor || true
  rm -rf "$work"
}
trap cleanup EXIT

t() { tmux -L "$socket" "$@"; }
fail() {
  echo "FAIL ($case_name): $*"
  echo "--- pane:"; t capture-pane -p -t e2e 2>/dev/null | head -20 || true
  echo "--- standard error:"; grep -v '^\[' "$work/err" 2>/dev/null | head -20 || true
  echo "--- weston:"; tail -20 "$work/weston.log" 2>/dev/null || true
  exit 1
}
pane_has() { t capture-pane -p -t e2e | grep -qF -- "$1"; }
err_has() { grep -qE -- "$1" "$work/err"; }
# The picture committed frame after frame.
animated() { [ "$(grep -cE 'wl_surface@[0-9]+\.commit\(' "$work/err")" -gt 20 ]; }

# Runs lavalamp in a tmux pane with this environment; its exit status lands in $work/status.
# WAYLAND_DEBUG lists every request it makes of the compositor on its standard error.
start_app() {
  rm -f "$work/status" "$work/err"
  t new-session -d -s e2e -x 100 -y 40 \
    "env -u DISPLAY XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR WAYLAND_DISPLAY=$WAYLAND_DISPLAY LC_ALL=C.UTF-8 COLORTERM=truecolor $* $lavalamp 2>$work/err; echo \$? > $work/status; sleep 60"
  wait_until 10 "the first prompt" pane_has "How many points?"
  t send-keys -t e2e "$points" Enter
  wait_until 10 "the second prompt" pane_has "Bandwidth?"
  # The random source is seeded from the calendar second in which the answer is taken.
  seed_first=$(date +%s)
  t send-keys -t e2e "$bandwidth" Enter
}

# The window's place on the output as "X Y W H", once it has the plain title (the field is
# painted), from weston's description of its scene (needs --debug).
window() {
  weston-debug scene-graph 2>/dev/null | awk -v want="top-level window '$title' of lavalamp" '
    index($0, want) { found = 1; next }
    found && /position:/ { gsub(/[(),]/, " "); print $2, $3, $5 - $2, $6 - $3; exit }'
}
window_listed() { [ -n "$(window)" ]; }

# weston's output as $work/$1.ppm. The screenshooter (needs --debug) writes a PNG with an alpha
# channel into the folder it runs in; a pixel it reads as transparent is shown as a viewer shows
# it, white.
screenshot() {
  rm -rf "$work/shots"
  mkdir "$work/shots"
  (cd "$work/shots" && weston-screenshooter) &&
    convert "$work"/shots/wayland-screenshot-*.png -background white -alpha remove "$work/$1.ppm"
}

# The picture check, tried again for a while: the compositor may not show the newest frame yet.
check_picture() {
  local shot=$1 x y w h
  read -r x y w h <<<"$(window)"
  local deadline=$(($(date +%s) + 15))
  while [ "$(date +%s)" -lt "$deadline" ]; do
    screenshot "$shot" || fail "no screenshot of weston's output"
    "$here/shot_matches_capture.py" "$work/$shot.ppm" "$x" "$y" "$w" "$h" "$capture" \
      "$points" "$bandwidth" "$seed_first" "$seed_last" >"$work/check.txt" && { cat "$work/check.txt"; return 0; }
    sleep 0.2
  done
  cat "$work/check.txt"
  fail "the window at $x,$y, $w x $h, does not show the emulated screen"
}

end_with_a_key() {
  t send-keys -t e2e "q"
  wait_until 10 "lavalamp to end" test -s "$work/status"
  local status
  status=$(cat "$work/status")
  [ "$status" = 0 ] || fail "exit status $status, expected 0"
  wait_until 5 "the farewell" pane_has "Lava lamp-ish attempt"
  t kill-session -t e2e
}

window_case() {
  case_name=$1
  shift
  start_app WAYLAND_DEBUG=client "$@"
  # The toplevel, acknowledged, and the picture's buffer attached and committed.
  wait_until 10 "the window" err_has "xdg_toplevel@[0-9]+\.set_title"
  wait_until 10 "the configure" err_has "xdg_surface@[0-9]+\.ack_configure"
  wait_until 10 "the picture" err_has "wl_surface@[0-9]+\.attach\(wl_buffer@"
  wait_until 10 "the animation" animated
  wait_until 20 "the painted window" window_listed
  seed_last=$(($(date +%s) + 1))
  check_picture shot
  pane_has "▀" && fail "the picture went to the terminal as well"
  end_with_a_key
  # Paced by the emulated PC alone: the compositor's frame callbacks are never asked for.
  err_has "wl_surface@[0-9]+\.frame\(" && fail "the window asked for frame callbacks"
  grep -vE '^\[' "$work/err" | grep -q . && fail "lines on standard error besides the protocol's"
  true
  echo "$case_name: ok"
}

start_weston "$work/weston.log" --debug || { case_name=start; fail "weston did not start"; }
"$wayland_globals" 2>/dev/null | grep -q '^wl_seat ' &&
  { case_name=start; fail "weston offers a seat: this test needs one without"; }
window_case "no seat"
window_case "no seat, SDL's Wayland driver chosen" SDL_VIDEODRIVER=wayland
stop_compositor

case_name="no xdg_wm_base"
start_weston "$work/weston.log" --shell=fullscreen-shell.so || fail "weston did not start"
start_app
wait_until 10 "the picture in the terminal" pane_has "▀"
grep -q "cannot open a window: .*xdg_wm_base.*; using the terminal instead" "$work/err" ||
  fail "no line saying why no window opened"
[ "$(wc -l <"$work/err")" = 1 ] || fail "expected one line on standard error"
end_with_a_key
echo "$case_name: ok"
