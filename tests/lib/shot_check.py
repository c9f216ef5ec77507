"""What the screenshot checkers share: reading a screenshot (binary PPM) and lavalamp-capture's
paletted PNG, running lavalamp-capture for each calendar second the lamp may have been seeded
at, and finding the rotation of the palette's ramp that gives a picture's reds.
"""
import struct
import subprocess
import tempfile
import zlib


def read_ppm(path):
    """(width, height, RGB bytes) of an 8-bit binary PPM; comments in the header are skipped."""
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
        raise ValueError(path + ": not an 8-bit P6 picture")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:at + 1 + width * height * 3]


def pixel(shot, x, y):
    width, _, rgb = shot
    i = (y * width + x) * 3
    return rgb[i], rgb[i + 1], rgb[i + 2]


def read_indexed_png(path):
    """(width, height, rows of pixel indices, the palette's RGB) of an 8-bit paletted PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    at, idat, palette = 8, b"", []
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 3:
                raise ValueError(path + ": not 8-bit paletted")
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


def lamp_of_seconds(capture, points, bandwidth, first, last, check):
    """Paints lavalamp-capture's lamp for these answers seeded at each second from FIRST to
    LAST and gives check(rows, palette) each: (the first second it returns None for, or None;
    the reasons it gave for the others)."""
    reasons = []
    with tempfile.TemporaryDirectory() as folder:
        png = folder + "/lamp.png"
        for second in range(first, last + 1):
            subprocess.run([capture, "--points", str(points), "--bandwidth", str(bandwidth),
                            "--time", str(second), "--steps", "0", "--png", png],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            _, _, rows, palette = read_indexed_png(png)
            reason = check(rows, palette)
            if reason is None:
                return second, reasons
            reasons.append("second %d: %s" % (second, reason))
    return None, reasons


def best_rotation(samples, reds):
    """(how many samples match, at how many steps) for the rotation of the ramp that matches
    most: a sample (index, (r, g, b)) matches when it is pure red, the red of its index less
    the steps or, where the step was under way, one more."""
    best, best_steps = -1, 0
    for steps in range(256):
        matching = sum(1 for index, (r, g, b) in samples
                       if g == 0 and b == 0 and r in (reds[(index - steps) % 256],
                                                       reds[(index - steps - 1) % 256]))
        if matching > best:
            best, best_steps = matching, steps
        if best == len(samples):
            break
    return best, best_steps
