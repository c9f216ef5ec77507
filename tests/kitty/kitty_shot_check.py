#!/usr/bin/python3
"""Checks screenshots of kitty showing lavalamp's picture as a kitty graphics image.

    kitty_shot_check.py picture SHOT COLUMNS ROWS WIDTH_PX HEIGHT_PX CAPTURE FIRST LAST
    kitty_shot_check.py moved SHOT LATER COLUMNS ROWS WIDTH_PX HEIGHT_PX
    kitty_shot_check.py gone SHOT

The window's text area is COLUMNS x ROWS cells in WIDTH_PX x HEIGHT_PX (its TIOCGWINSZ). The
picture covers the largest 4:3 of whole cells that fits, centred, the emulated screen scaled over
it by the terminal. `picture`: at sample points across it (the middle of every 8th emulated pixel
each way) the colour is that of lavalamp-capture's lamp for these answers (1 point, bandwidth 9)
seeded at one of the calendar seconds FIRST to LAST, its palette rotated by one number of steps
for all (or one more where the step was under way): pure red, within the reds of the pixel and
its neighbours (the terminal's scaling may blend them). `moved`: a fifth of the samples changed
between the two shots. `gone`: no pure red anywhere (the image deleted). Exit status 0 when so,
1 with the reason.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from shot_check import lamp_of_seconds, pixel, read_ppm  # noqa: E402

POINTS, BANDWIDTH = "1", "9"


def layout(columns, rows, width_px, height_px):
    """The picture's rectangle in pixels: the largest 4:3 of whole cells, centred."""
    cell_w, cell_h = width_px / columns, height_px / rows
    aspect = cell_h / cell_w
    full_width_rows = columns * 3.0 / (4.0 * aspect)
    if full_width_rows <= rows:
        c, r = columns, max(1, min(rows, int(full_width_rows + 0.5)))
    else:
        r, c = rows, max(1, min(columns, int(rows * aspect * 4.0 / 3.0 + 0.5)))
    left, top = (columns - c) // 2, (rows - r) // 2
    return left * cell_w, top * cell_h, c * cell_w, r * cell_h


def samples(box):
    x0, y0, w, h = box
    for ey in range(4, 200, 8):
        for ex in range(4, 320, 8):
            yield ex, ey, int(x0 + (ex + 0.5) * w / 320), int(y0 + (ey + 0.5) * h / 200)


def lamp_matches(shot, box, rows, palette):
    reds = [p[0] for p in palette]
    points = list(samples(box))
    for _, _, sx, sy in points:
        r, g, b = pixel(shot, sx, sy)
        if g > 3 or b > 3:
            return "the pixel at %d, %d is not pure red: %d, %d, %d" % (sx, sy, r, g, b)
    best = 0
    for steps in range(256):
        good = 0
        for ex, ey, sx, sy in points:
            near = [rows[y][x] for y in range(max(0, ey - 1), min(200, ey + 2))
                    for x in range(max(0, ex - 1), min(320, ex + 2))]
            shown = [reds[(i - s) % 256] for i in near for s in (steps, steps + 1)]
            good += min(shown) - 3 <= pixel(shot, sx, sy)[0] <= max(shown) + 3
        best = max(best, good)
        if good == len(points):
            return None
    return "at best %d of %d samples show the lamp's reds" % (best, len(points))


def main():
    mode = sys.argv[1]
    if mode == "gone":
        shot = read_ppm(sys.argv[2])
        width, height, _ = shot
        red = sum(1 for y in range(0, height, 2) for x in range(0, width, 2)
                  if (lambda p: p[0] > 0 and p[1] == 0 and p[2] == 0)(pixel(shot, x, y)))
        print("%d red pixels sampled" % red)
        return 1 if red else 0
    if mode == "moved":
        first, later = read_ppm(sys.argv[2]), read_ppm(sys.argv[3])
        box = layout(*map(int, sys.argv[4:8]))
        points = list(samples(box))
        changed = sum(pixel(first, sx, sy) != pixel(later, sx, sy) for _, _, sx, sy in points)
        print("%d of %d samples changed" % (changed, len(points)))
        return 0 if changed >= len(points) // 5 else 1
    shot = read_ppm(sys.argv[2])
    box = layout(*map(int, sys.argv[3:7]))
    capture, first, last = sys.argv[7], int(sys.argv[8]), int(sys.argv[9])
    print("the picture at %.0f,%.0f, %.0f x %.0f px" % box)
    second, reasons = lamp_of_seconds(capture, POINTS, BANDWIDTH, first, last,
                                      lambda rows, palette: lamp_matches(shot, box, rows, palette))
    if second is not None:
        print("kitty shows the lamp of second %d" % second)
        return 0
    print("; ".join(reasons))
    return 1

sys.exit(main())
