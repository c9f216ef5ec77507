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
import subprocess
import sys
import tempfile
import zlib

POINTS, BANDWIDTH = "1", "9"


def read_ppm(path):
    data = open(path, "rb").read()
    parts = data.split(maxsplit=4)
    if parts[0] != b"P6" or parts[3] != b"255":
        raise ValueError(path + ": not an 8-bit P6 picture")
    return int(parts[1]), int(parts[2]), parts[4]


def read_indexed_png(path):
    """The pixel indices (rows of bytes) and the palette's RGB of an 8-bit paletted PNG."""
    data = open(path, "rb").read()
    pos, idat, palette = 8, b"", []
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            if body[8] != 8 or body[9] != 3:
                raise ValueError(path + ": not 8-bit paletted")
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(width)
    for y in range(height):
        line = raw[y * (width + 1):(y + 1) * (width + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(width):
            a = row[x - 1] if x else 0
            b = previous[x]
            c = previous[x - 1] if x else 0
            if kind == 1:
                row[x] = (row[x] + a) & 255
            elif kind == 2:
                row[x] = (row[x] + b) & 255
            elif kind == 3:
                row[x] = (row[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(row))
        previous = row
    return rows, palette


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


def pixel(shot, x, y):
    width, _, rgb = shot
    i = 3 * (y * width + x)
    return rgb[i], rgb[i + 1], rgb[i + 2]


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
    reasons = []
    with tempfile.TemporaryDirectory() as folder:
        for second in range(first, last + 1):
            png = folder + "/lamp.png"
            subprocess.run([capture, "--points", POINTS, "--bandwidth", BANDWIDTH, "--time",
                            str(second), "--steps", "0", "--png", png],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            rows, palette = read_indexed_png(png)
            reason = lamp_matches(shot, box, rows, palette)
            if reason is None:
                print("kitty shows the lamp of second %d" % second)
                return 0
            reasons.append("second %d: %s" % (second, reason))
    print("; ".join(reasons))
    return 1


sys.exit(main())
