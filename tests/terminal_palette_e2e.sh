#!/usr/bin/env bash
# The picture drawn through the terminal's palette in real terminals on a virtual X server, seen
# as their user sees them (screenshots of the window): xterm and mlterm answer the palette
# question (mlterm draws sixel too: the palette is asked for here), so lavalamp draws its cells
# once in the terminal's indexed colours and turns the palette as the DAC turns. The picture shows only the DAC's reds and moves; after the run the
# terminal's own palette is back (index 20 is its blue again, not a red of the DAC's).
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/virtual_display.sh"
source "$(dirname "$0")/../scripts/lib/terminal_window.sh"
lavalamp=$1
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "$tool missing"; exit 77; }
done
[ -x /usr/bin/python3 ] || { echo "/usr/bin/python3 missing"; exit 77; }
terminals=()
command -v xterm >/dev/null && terminals+=(xterm)
command -v mlterm >/dev/null && terminals+=(mlterm)
[ ${#terminals[@]} -gt 0 ] || { echo "neither xterm nor mlterm"; exit 77; }

terminal_work_folder
fail() { echo "FAIL ($case_name): $*"; exit 1; }

start_virtual_display 1280x1024 "$work/xvfb.log"

own_title="lavalamp palette test"
plain="Attempt at a Lava Lamp Simulation"
printf '1\n9\n' >"$work/answers"
# The answers from a file; the keys from the terminal. Afterwards cells in indexed colour 20,
# for the terminal's palette to be seen.
cat >"$work/inner.sh" <<INNER
env LAVALAMP_DISPLAY=terminal LAVALAMP_TERMINAL_GRAPHICS=palette COLORTERM=truecolor LANG=C.UTF-8 \
  "$lavalamp" <"$work/answers"
echo \$? >"$work/status"
printf '\033[48;5;20m        \033[0m\n'
sleep 60
INNER

cat >"$work/check.py" <<'CHECK'
import sys

def load(path):
    data = open(path, "rb").read()
    parts = data.split(maxsplit=4)
    assert parts[0] == b"P6" and parts[3] == b"255", "not an 8-bit PPM"
    return int(parts[1]), int(parts[2]), parts[4]

def pixel(image, x, y):
    width, _, pixels = image
    i = 3 * (y * width + x)
    return tuple(pixels[i:i + 3])

if sys.argv[1] == "picture":
    first, second = load(sys.argv[2]), load(sys.argv[3])
    width, height, _ = first
    background = pixel(first, 0, 0)
    # The DAC's reds as an 8-bit display shows them.
    reds = {(v * 255 + 31) // 63 for v in range(64)}
    inked = changed = red = exact = 0
    for y in range(0, height, 2):
        for x in range(0, width, 2):
            a = pixel(first, x, y)
            if a == background:
                continue
            inked += 1
            red += a[1] == 0 and a[2] == 0
            exact += a[1] == 0 and a[2] == 0 and a[0] in reds
            changed += a != pixel(second, x, y)
    print(f"{inked} pixels sampled, {red} of them red, {exact} exactly the DAC's, "
          f"{changed} changed between shots")
    if inked < 10000:
        sys.exit("no picture")
    # A font may smooth the edge between a half block's two colours: a red between two of the
    # DAC's, never another hue.
    if red < inked * 0.99 or exact < inked * 0.9:
        sys.exit("colours that are not the DAC's")
    if changed < inked * 0.2:
        sys.exit("the picture does not move")
else:
    image = load(sys.argv[2])
    width, height, _ = image
    want = (0, 0, 215)  # index 20 of the 256-colour palette, the fifth value's entry
    found = sum(pixel(image, x, y) == want for y in range(height) for x in range(width))
    print(f"{found} pixels of index 20's own colour")
    if found < 20:
        sys.exit("the terminal's palette is not back")
CHECK

wait_title() {
  for _ in $(seq 600); do
    xdotool getwindowname "$window" 2>/dev/null | grep -E -- "$1" >/dev/null && return 0
    sleep 0.05
  done
  fail "the title never matched '$1'"
}

run_case() {
  case_name=$1
  rm -f "$work/status"
  local launch
  case $case_name in
    xterm) launch=(xterm -T "$own_title" -geometry 100x40+0+0 -e sh "$work/inner.sh") ;;
    mlterm) launch=(mlterm -T "$own_title" -O none -g 100x40+0+0 -e sh "$work/inner.sh") ;;
  esac
  start_terminal_window --name "^($own_title|$plain)" "${launch[@]}" 2>/dev/null ||
    fail "no $case_name window"
  wait_title "^$plain\$" # painted: the palette turns
  sleep 0.5
  import -window "$window" -depth 8 "ppm:$work/first.ppm"
  sleep 0.3
  import -window "$window" -depth 8 "ppm:$work/second.ppm"
  /usr/bin/python3 "$work/check.py" picture "$work/first.ppm" "$work/second.ppm" ||
    fail "the picture"
  xdotool windowfocus --sync "$window"
  xdotool key q
  for _ in $(seq 200); do
    [ -s "$work/status" ] && break
    sleep 0.05
  done
  [ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "no exit status 0"
  sleep 0.5
  import -window "$window" -depth 8 "ppm:$work/after.ppm"
  /usr/bin/python3 "$work/check.py" after "$work/after.ppm" || fail "after the run"
  kill "$term_pid" 2>/dev/null || true
  wait "$term_pid" 2>/dev/null || true
  term_pid=""
  echo "$case_name: ok"
}

for terminal in "${terminals[@]}"; do run_case "$terminal"; done
