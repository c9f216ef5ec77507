#!/usr/bin/env bash
# The real lavalamp in a real xterm on a virtual X server, seen as its user sees it (a screenshot
# of the xterm window): the picture is 4:3 in xterm's own cells (which it reports in pixels), and
# in the C locale, where xterm decodes 8-bit characters, every cell is one solid colour instead of
# the letters that UTF-8 half blocks make there.
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/virtual_display.sh"
source "$(dirname "$0")/../scripts/lib/waiting.sh"
lavalamp=$1
for tool in Xvfb xterm xdotool import fc-list; do
  command -v "$tool" >/dev/null || { echo "$tool missing"; exit 77; }
done
[ -x /usr/bin/python3 ] || { echo "/usr/bin/python3 missing"; exit 77; }
fc-list | grep "DejaVu Sans Mono" >/dev/null || { echo "DejaVu Sans Mono missing"; exit 77; }

columns=100
rows=40
border=2 # xterm's internal border, set on its command line
work=$(mktemp -d)
xvfb_pid=""
xterm_pid=""
cleanup() {
  [ -n "$xterm_pid" ] && kill "$xterm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL ($case_name): $*"; exit 1; }

start_virtual_display 1280x1024 "$work/xvfb.log"

# What xterm runs: records the window size it reports, then lavalamp and its exit status.
cat >"$work/inner.sh" <<EOF
/usr/bin/python3 -c 'import fcntl, struct, sys, termios
r, c, x, y = struct.unpack("HHHH", fcntl.ioctl(1, termios.TIOCGWINSZ, bytes(8)))
open(sys.argv[1], "w").write(f"{c} {r} {x} {y}\n")' "$work/size"
env LAVALAMP_DISPLAY=terminal COLORTERM=truecolor "$lavalamp"
echo \$? > "$work/status"
sleep 60
EOF

# Checks the screenshot: where the picture is (all that is not xterm's white), its shape, and,
# with blanks expected, that every cell inside it is one colour.
cat >"$work/check.py" <<'EOF'
import sys
path, columns, rows, border, xpixel, ypixel, blanks = sys.argv[1:8]
columns, rows, border, xpixel, ypixel = map(int, (columns, rows, border, xpixel, ypixel))
blanks = blanks == "blanks"
data = open(path, "rb").read()
parts = data.split(maxsplit=4)
assert parts[0] == b"P6" and parts[3] == b"255", "not an 8-bit PPM"
width, height, pixels = int(parts[1]), int(parts[2]), parts[4]
def at(x, y):
    i = 3 * (y * width + x)
    return pixels[i:i + 3]
background = at(0, 0)
inked = [(x, y) for y in range(height) for x in range(width) if at(x, y) != background]
if not inked:
    sys.exit("nothing drawn")
x0 = min(x for x, _ in inked); x1 = max(x for x, _ in inked)
y0 = min(y for _, y in inked); y1 = max(y for _, y in inked)
w, h = x1 - x0 + 1, y1 - y0 + 1
cell_w = (xpixel - 2 * border) / columns
cell_h = (ypixel - 2 * border) / rows
print(f"picture {w} x {h} px at {x0},{y0}; cells {cell_w:g} x {cell_h:g} px; "
      f"width / height {w / h:.4f} (4:3 is 1.3333)")
if not (abs(w - 4 * h / 3) <= cell_w or abs(h - 3 * w / 4) <= cell_h):
    sys.exit("the picture is not 4:3 within one cell")
cw, ch = int(round(cell_w)), int(round(cell_h))
uniform = 0
cells = 0
for cy in range(y0, y1 + 1 - ch + 1, ch):
    for cx in range(x0, x1 + 1 - cw + 1, cw):
        first = at(cx, cy)
        cells += 1
        uniform += all(at(cx + i, cy + j) == first for j in range(ch) for i in range(cw))
print(f"{uniform} of {cells} cells one colour")
if blanks and uniform != cells:
    sys.exit("cells with more than one colour: characters drawn over the picture")
if not blanks and uniform == cells:
    sys.exit("no cell shows two pixels: the half blocks are missing")
EOF

run_case() {
  case_name=$1
  local locale=$2 expected=$3
  shift 3 # the rest: xterm's font options
  rm -f "$work/size" "$work/status"
  LC_ALL=$locale xterm -b "$border" -geometry "${columns}x${rows}+0+0" "$@" -e sh "$work/inner.sh" \
    2>"$work/xterm.log" &
  xterm_pid=$!
  wait_until 15 "xterm" test -s "$work/size"
  local window
  window=$(xdotool search --pid "$xterm_pid" | head -1)
  [ -n "$window" ] || fail "no xterm window"
  xdotool windowfocus --sync "$window"
  sleep 0.5
  xdotool type --delay 30 "1"
  xdotool key Return
  sleep 0.3
  xdotool type --delay 30 "9"
  xdotool key Return
  sleep 2 # one point paints in well under that
  read -r _ _ xpixel ypixel <"$work/size"
  [ "$xpixel" -gt 0 ] && [ "$ypixel" -gt 0 ] || fail "xterm reported no pixel size"
  # A terminal kept busy by the rest of the suite may still be drawing: looked at again for a
  # while, until the whole picture stands.
  local tries=20
  until import -window "$window" -depth 8 "ppm:$work/shot.ppm" &&
    /usr/bin/python3 "$work/check.py" "$work/shot.ppm" "$columns" "$rows" "$border" \
      "$xpixel" "$ypixel" "$expected" >"$work/check.log"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || { cat "$work/check.log"; fail "the screenshot"; }
    sleep 0.5
  done
  cat "$work/check.log"
  xdotool type "q"
  wait_until 10 "lavalamp to end" test -s "$work/status"
  [ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
  kill "$xterm_pid" 2>/dev/null || true
  wait "$xterm_pid" 2>/dev/null || true
  xterm_pid=""
  echo "$case_name: ok"
}

# DejaVu Sans Mono 9, whose cells are narrower than 1:2 (the picture came out 6.5% too wide).
run_case "UTF-8, DejaVu Sans Mono 9" C.UTF-8 half_blocks -fa "DejaVu Sans Mono" -fs 9
# The fixed font, 6 x 13 (7.8% too narrow), its xterm in 8 bits: UTF-8 showed rows of letters.
run_case "C locale, fixed 6x13" C blanks -fn fixed
