#!/usr/bin/python3
"""Checks a screenshot of lavalamp's window against lavalamp-capture's picture of the same lamp.

    shot_matches_capture.py SHOT.ppm X Y W H CAPTURE POINTS BANDWIDTH FIRST_SECOND LAST_SECOND

The window at X,Y, W x H in the screenshot, shows in its centred 4:3 rectangle the emulated screen
that lavalamp-capture paints for these answers with the clock at one of the calendar seconds
given: at sample points across the picture (the middle of every 8th emulated pixel each way) the
red is the ramp's (the capture's palette) at the pixel's index less some number of rotation steps,
the same for all, or one more where the step was under way; green and blue are 0; the bars are
black. Exit status 0 when it does, 1 with the reason when not.
"""
import struct
import subprocess
import sys
import tempfile
import zlib


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError(path + ": not an 8-bit P6 picture")
    return int(fields[1]), int(fields[2]), data[pos + 1:]


def read_indexed_png(path):
    """The pixel indices and the palette's reds of an 8-bit paletted PNG."""
    with open(path, "rb") as f:
        data = f.read()
    pos = 8
    idat = b""
    reds = []
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 3:
                raise ValueError(path + ": not 8-bit paletted")
        elif kind == b"PLTE":
            reds = list(body[0::3])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    rows = []
    previous = bytearray(width)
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
    return width, height, rows, reds


def letterbox(w, h):
    if w * 3 > h * 4:
        pw, ph = h * 4 // 3, h
    else:
        pw, ph = w, w * 3 // 4
    return (w - pw) // 2, (h - ph) // 2, pw, ph


def check(shot, x0, y0, w, h, rows, reds):
    sw, sh, rgb = shot
    px, py, pw, ph = letterbox(w, h)

    def at(x, y):
        i = ((y0 + y) * sw + x0 + x) * 3
        return rgb[i], rgb[i + 1], rgb[i + 2]

    samples = []
    for ey in range(4, 200, 8):
        for ex in range(4, 320, 8):
            sx = px + (2 * ex + 1) * pw // 640
            sy = py + (2 * ey + 1) * ph // 400
            samples.append((rows[ey][ex], at(sx, sy), ex, ey))
    for index, (r, g, b), ex, ey in samples:
        if g or b:
            return "pixel (%d, %d) is not pure red: %d, %d, %d" % (ex, ey, r, g, b)
    for bar in ([(x, h // 2) for x in range(px)] + [(x, h // 2) for x in range(px + pw, w)] +
                [(w // 2, y) for y in range(py)] + [(w // 2, y) for y in range(py + ph, h)]):
        if at(*bar) != (0, 0, 0):
            return "the bar at %d, %d is not black" % bar
    for steps in range(256):
        if all(red in (reds[(index - steps) % 256], reds[(index - steps - 1) % 256])
               for index, (red, _, _), _, _ in samples):
            return None
    return "no rotation of the ramp gives the window's reds"


def main():
    shot_path, x, y, w, h, capture, points, bandwidth, first, last = sys.argv[1:11]
    shot = read_ppm(shot_path)
    x, y, w, h = int(x), int(y), int(w), int(h)
    if x < 0 or y < 0 or x + w > shot[0] or y + h > shot[1]:
        print("the window %dx%d at %d,%d is not within the screenshot" % (w, h, x, y))
        return 1
    reasons = []
    with tempfile.TemporaryDirectory() as folder:
        for second in range(int(first), int(last) + 1):
            png = folder + "/lamp.png"
            subprocess.run([capture, "--points", points, "--bandwidth", bandwidth, "--time",
                            str(second), "--steps", "0", "--png", png],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            _, _, rows, reds = read_indexed_png(png)
            reason = check(shot, x, y, w, h, rows, reds)
            if reason is None:
                print("the window shows the lamp of second %d" % second)
                return 0
            reasons.append("second %d: %s" % (second, reason))
    print("; ".join(reasons))
    return 1


sys.exit(main())
