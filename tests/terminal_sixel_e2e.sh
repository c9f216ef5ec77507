#!/usr/bin/env bash
# The picture as a sixel image in real terminals on a virtual X server, seen as their user sees
# them (screenshots of the window): xterm as a VT340 and mlterm say sixel in their DA1 answer.
# The picture is exactly 4:3 in whole pixels, as large as the text area holds off its last row
# (xterm: at most 1000 x 1000); it shows the DAC's reds (sixel colours are whole percents: within
# 3 of 255) and moves; its pixels are the field lavalamp-capture paints for the same answers and
# seed (where lavalamp-capture is given: sample points of one value show one colour, whatever the
# palette's step); after the run no image is left behind the farewell.
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/virtual_display.sh"
source "$(dirname "$0")/../scripts/lib/terminal_window.sh"
lavalamp=$1
capture=${2:-}
tests_lib=$(cd "$(dirname "$0")/lib" && pwd)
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

own_title="lavalamp sixel test"
plain="Attempt at a Lava Lamp Simulation"
printf '1\n9\n' >"$work/answers"
# The answers from a file; the keys from the terminal. The window's size in cells and pixels
# kept for the check.
cat >"$work/inner.sh" <<INNER
/usr/bin/python3 -c 'import fcntl, struct, sys, termios
r, c, x, y = struct.unpack("HHHH", fcntl.ioctl(1, termios.TIOCGWINSZ, bytes(8)))
open(sys.argv[1], "w").write(f"{c} {r} {x} {y}\n")' "$work/size"
env LAVALAMP_DISPLAY=terminal COLORTERM=truecolor LANG=C.UTF-8 "$lavalamp" <"$work/answers"
echo \$? >"$work/status"
sleep 60
INNER

cat >"$work/check.py" <<'CHECK'
import sys
from shot_check import pixel, read_indexed_png, read_ppm as load

if sys.argv[1] == "picture":
    first, second = load(sys.argv[2]), load(sys.argv[3])
    columns, rows, width_px, height_px, limit = map(int, sys.argv[4:9])
    background = pixel(first, 0, 0)
    width, height, _ = first
    inked = [(x, y) for y in range(height) for x in range(width) if pixel(first, x, y) != background]
    if len(inked) < 10000:
        sys.exit("no picture")
    x0 = min(x for x, _ in inked); x1 = max(x for x, _ in inked)
    y0 = min(y for _, y in inked); y1 = max(y for _, y in inked)
    w, h = x1 - x0 + 1, y1 - y0 + 1
    # The kernel's window size, a border and all: whole cells within.
    cell_w, cell_h = width_px // columns, height_px // rows
    k = min(columns * cell_w // 4, (rows - 1) * cell_h // 3, limit // 4, limit // 3)
    print(f"picture {w} x {h} px at {x0},{y0}; cells {cell_w} x {cell_h}; expected {4 * k} x {3 * k}")
    if (w, h) != (4 * k, 3 * k):
        sys.exit("not the largest 4:3 in whole pixels")
    dac = [(v * 255 + 31) // 63 for v in range(64)]
    off = changed = samples = 0
    for y in range(y0, y1 + 1, 3):
        for x in range(x0, x1 + 1, 3):
            p = pixel(first, x, y)
            samples += 1
            off += not (p[1] == 0 and p[2] == 0 and min(abs(p[0] - d) for d in dac) <= 3)
            changed += p != pixel(second, x, y)
    print(f"{samples} pixels sampled: {off} not within 3 of a DAC red, {changed} changed between shots")
    if off > 0:
        sys.exit("colours that are not the DAC's")
    if changed < samples * 0.2:
        sys.exit("the picture does not move")
elif sys.argv[1] == "field":
    # The screenshot's picture against the pixel values of lavalamp-capture's PNG (8-bit,
    # paletted): every value sampled shows one colour throughout.
    shot = load(sys.argv[2])
    columns, rows, width_px, height_px, limit = map(int, sys.argv[4:9])
    png_w, png_h, values, _ = read_indexed_png(sys.argv[3])
    assert (png_w, png_h) == (320, 200), f"unexpected PNG {png_w} x {png_h}"
    background = pixel(shot, 0, 0)
    width, height, _ = shot
    inked = [(x, y) for y in range(height) for x in range(width)
             if pixel(shot, x, y) != background]
    x0 = min(x for x, _ in inked); y0 = min(y for _, y in inked)
    cell_w, cell_h = width_px // columns, height_px // rows
    k = min(columns * cell_w // 4, (rows - 1) * cell_h // 3, limit // 4, limit // 3)
    w, h = 4 * k, 3 * k
    # The middle of the screen pixels showing one pixel of the field: (x * 320) // w is it.
    def middle(source, size, shown):
        first = -(-source * shown // size)
        return (first + -(-(source + 1) * shown // size) - 1) // 2
    seen = {}
    for sy in range(0, 200, 3):
        for sx in range(0, 320, 3):
            colour = pixel(shot, x0 + middle(sx, 320, w), y0 + middle(sy, 200, h))
            seen.setdefault(values[sy][sx], set()).add(colour)
    mixed = sum(1 for colours in seen.values() if len(colours) > 1)
    print(f"{len(seen)} values sampled, {mixed} of them in more than one colour")
    if len(seen) < 10 or mixed > 0:
        sys.exit("not the field lavalamp-capture paints")
else:
    image = load(sys.argv[2])
    width, height, _ = image
    left = sum(1 for y in range(height) for x in range(width)
               if (lambda p: p[0] > 0 and p[1] == 0 and p[2] == 0)(pixel(image, x, y)))
    print(f"{left} red pixels after the run")
    if left > 0:
        sys.exit("the picture is left behind the farewell")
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
  # xterm shows no image over 1000 x 1000 and counts its border in the window's pixels; mlterm
  # reports its cells (CSI 16 t) as the window's pixels over its cells.
  local limit=100000
  [ "$case_name" = xterm ] && limit=1000
  rm -f "$work/status" "$work/size"
  # The points are seeded from the calendar second the answers are read in.
  local seed_first seed_last
  seed_first=$(date +%s)
  local launch
  case $case_name in
    xterm) launch=(xterm -ti vt340 -T "$own_title" -geometry 100x40+0+0 -e sh "$work/inner.sh") ;;
    mlterm) launch=(mlterm -T "$own_title" -O none -g 100x40+0+0 -e sh "$work/inner.sh") ;;
  esac
  start_terminal_window --name "^($own_title|$plain)" "${launch[@]}" 2>/dev/null ||
    fail "no $case_name window"
  wait_title "^$plain\$" # painted: the palette turns
  seed_last=$(date +%s)
  sleep 0.5
  import -window "$window" -depth 8 "ppm:$work/first.ppm"
  local columns rows xpixel ypixel
  read -r columns rows xpixel ypixel <"$work/size"
  # A terminal starved by a busy machine may not have drawn the next frame yet: the second shot
  # is taken again until the picture has moved, for at most about 6 s.
  local tries=20
  until sleep 0.3 && import -window "$window" -depth 8 "ppm:$work/second.ppm" &&
      PYTHONPATH="$tests_lib" /usr/bin/python3 "$work/check.py" picture "$work/first.ppm" "$work/second.ppm" \
        "$columns" "$rows" "$xpixel" "$ypixel" "$limit" >"$work/picture.txt" 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || { cat "$work/picture.txt"; fail "the picture"; }
  done
  cat "$work/picture.txt"
  if [ -n "$capture" ]; then
    # Each rotation step is a whole new sixel, which the terminal draws as it reads it: a shot
    # taken meanwhile shows two steps, top and bottom. So a shot that matches no second is taken
    # again (a wrong field never matches, however often it is shot).
    local second found="" shot="$work/first.ppm" attempts=10
    for second in $(seq "$seed_first" "$seed_last"); do
      "$capture" --points 1 --bandwidth 9 --time "$second" --steps 0 --png "$work/field-$second.png" \
        >/dev/null
    done
    while [ -z "$found" ] && [ "$attempts" -gt 0 ]; do
      for second in $(seq "$seed_first" "$seed_last"); do
        if PYTHONPATH="$tests_lib" /usr/bin/python3 "$work/check.py" field "$shot" "$work/field-$second.png" \
            "$columns" "$rows" "$xpixel" "$ypixel" "$limit" >"$work/field.txt" 2>&1; then
          found=$second
          break
        fi
      done
      attempts=$((attempts - 1))
      shot="$work/field-shot.ppm"
      [ -n "$found" ] || { sleep 0.1; import -window "$window" -depth 8 "ppm:$shot"; }
    done
    cat "$work/field.txt"
    [ -n "$found" ] || fail "not lavalamp-capture's field for any second from $seed_first to $seed_last"
  fi
  xdotool windowfocus --sync "$window"
  xdotool key q
  for _ in $(seq 200); do
    [ -s "$work/status" ] && break
    sleep 0.05
  done
  [ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "no exit status 0"
  sleep 0.5
  import -window "$window" -depth 8 "ppm:$work/after.ppm"
  PYTHONPATH="$tests_lib" /usr/bin/python3 "$work/check.py" after "$work/after.ppm" || fail "after the run"
  kill "$term_pid" 2>/dev/null || true
  wait "$term_pid" 2>/dev/null || true
  term_pid=""
  echo "$case_name: ok"
}

for terminal in "${terminals[@]}"; do run_case "$terminal"; done
