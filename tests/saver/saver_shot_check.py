#!/usr/bin/python3
"""Checks a screenshot of lavalamp-saver against lavalamp-capture's picture of the same lamp.

    saver_shot_check.py picture SHOT.ppm CAPTURE.png X Y W H
        In the window at X,Y (W x H), the largest 4:3 rectangle in the middle shows the capture's
        pixels: at the centre of every emulated pixel of a grid, the red of the capture's
        palette for that pixel's index, rotated by one number of steps for all (mid-step a
        quarter of the entries is one place further), green and blue 0; the bars are black.
    saver_shot_check.py moving SHOT1.ppm SHOT2.ppm X Y W H
        The picture changed between the two: the palette rotates.
    saver_shot_check.py colour SHOT.ppm X Y W H 0xRRGGBB
        The whole window is this one colour (its own background, given back).
"""
import struct
import sys
import zlib


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:at + 1 + width * height * 3]


def read_indexed_png(path):
    """The pixel indices and the palette of an 8-bit paletted PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    at, idat, palette = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 3:
                sys.exit(f"{path}: not 8-bit paletted")
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    rows, previous, stride = [], bytearray(width), width + 1
    for y in range(height):
        kind, line = raw[y * stride], bytearray(raw[y * stride + 1:(y + 1) * stride])
        for x in range(width):
            a = line[x - 1] if x else 0
            b = previous[x]
            c = previous[x - 1] if x else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, rows, palette


def letterbox(w, h):
    """The largest 4:3 rectangle in a window of this size, centred (host/window/window_scaling)."""
    if w * 3 <= h * 4:
        rw, rh = w, (w * 3 + 2) // 4
    else:
        rw, rh = (h * 4 + 1) // 3, h
    return (w - rw) // 2, (h - rh) // 2, rw, rh


def pixel(shot, x, y):
    width, _, rgb = shot
    i = (y * width + x) * 3
    return rgb[i], rgb[i + 1], rgb[i + 2]


def picture(args):
    shot = read_ppm(args[0])
    cw, ch, rows, palette = read_indexed_png(args[1])
    wx, wy, ww, wh = map(int, args[2:6])
    rx, ry, rw, rh = letterbox(ww, wh)
    rx, ry = rx + wx, ry + wy
    failures = 0
    lit = 0
    for y in range(wy, wy + wh, 3):
        for x in range(wx, wx + ww, 3):
            inside = rx <= x < rx + rw and ry <= y < ry + rh
            if not inside and pixel(shot, x, y) != (0, 0, 0):
                lit += 1
    if lit:
        print(f"FAIL: {lit} sampled pixels of the black bars are lit")
        failures += 1
    samples = []
    for ey in range(1, ch, 3):
        for ex in range(1, cw, 3):
            x = rx + int((ex + 0.5) * rw / cw)
            y = ry + int((ey + 0.5) * rh / ch)
            samples.append((rows[ey][ex], pixel(shot, x, y)))
    best, best_steps = -1, 0
    for steps in range(256):
        matching = sum(1 for index, (r, g, b) in samples
                       if g == 0 and b == 0 and r in (palette[(index - steps) & 255][0],
                                                       palette[(index - steps - 1) & 255][0]))
        if matching > best:
            best, best_steps = matching, steps
    print(f"picture {rw}x{rh}+{rx}+{ry}: {best} of {len(samples)} samples match at {best_steps} steps")
    if best != len(samples):
        print("FAIL: the window does not show the capture's picture")
        failures += 1
    return 1 if failures else 0


def moving(args):
    a, b = read_ppm(args[0]), read_ppm(args[1])
    wx, wy, ww, wh = map(int, args[2:6])
    changed = sum(1 for y in range(wy, wy + wh, 4) for x in range(wx, wx + ww, 4)
                  if pixel(a, x, y) != pixel(b, x, y))
    print(f"{changed} sampled pixels changed")
    return 0 if changed else 1


def colour(args):
    shot = read_ppm(args[0])
    wx, wy, ww, wh = map(int, args[1:5])
    value = int(args[5], 16)
    want = (value >> 16 & 255, value >> 8 & 255, value & 255)
    wrong = sum(1 for y in range(wy, wy + wh, 2) for x in range(wx, wx + ww, 2)
                if pixel(shot, x, y) != want)
    print(f"{wrong} sampled pixels are not {args[5]}")
    return 0 if wrong == 0 else 1


if __name__ == "__main__":
    checks = {"picture": picture, "moving": moving, "colour": colour}
    sys.exit(checks[sys.argv[1]](sys.argv[2:]))
