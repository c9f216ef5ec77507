#!/usr/bin/python3
"""Compares a picture DOSBox captured with the one lavalamp-capture made, both 8-bit paletted
PNGs of 320 x 200 VGA indices.

  compare_capture.py EXPECTED CAPTURED [--prefix ROWS] [--palette]

Without --prefix the indices must be equal everywhere. With --prefix the capture was taken while
the field was being painted, row by row from the top: every pixel must be the expected one up to
some point in that order and 0 after it, and at least ROWS whole rows must be painted. With
--palette the captured palette must be the ramp of the expected picture rotated by some number of
steps. Exit status 0 when it holds, 1 (saying why) when not."""
import struct
import sys
import zlib

import numpy


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    pos, chunks = 8, {}
    idat = b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IDAT":
            idat += body
        else:
            chunks.setdefault(kind, body)
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    if depth != 8 or colour != 3 or interlace != 0:
        raise SystemExit(f"{path}: not an 8-bit paletted PNG")
    raw = zlib.decompress(idat)
    rows = numpy.zeros((height, width), dtype=numpy.uint8)
    previous = numpy.zeros(width, dtype=numpy.int32)
    stride = width + 1
    for y in range(height):
        kind = raw[y * stride]
        line = numpy.frombuffer(raw, dtype=numpy.uint8, count=width, offset=y * stride + 1)
        line = line.astype(numpy.int32)
        out = numpy.zeros(width, dtype=numpy.int32)
        if kind == 0:
            out = line
        elif kind == 1:
            for x in range(width):
                out[x] = (line[x] + (out[x - 1] if x else 0)) & 255
        elif kind == 2:
            out = (line + previous) & 255
        elif kind == 3:
            for x in range(width):
                out[x] = (line[x] + ((out[x - 1] if x else 0) + previous[x]) // 2) & 255
        elif kind == 4:
            for x in range(width):
                a = out[x - 1] if x else 0
                b = previous[x]
                c = previous[x - 1] if x else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                out[x] = (line[x] + pred) & 255
        rows[y] = out
        previous = out
    palette = numpy.frombuffer(chunks[b"PLTE"], dtype=numpy.uint8).reshape(-1, 3)
    return rows, palette


def is_rotation_state(ramp, red):
    """Whether `red` is the ramp after some number of rotation steps, or caught within a step:
    a step moves entries 255 down to 1 up by one place, then writes entry 0."""
    for k in range(128):
        before, after = numpy.roll(ramp, k), numpy.roll(ramp, k + 1)
        if numpy.array_equal(red, before):
            return True
        # Entries m..255 moved, 0..m-1 not yet: both tests must hold on either side of m.
        base_ok = numpy.concatenate(([True], numpy.cumprod(red == before) == 1))
        after_ok = numpy.concatenate((numpy.cumprod((red == after)[::-1])[::-1] == 1, [True]))
        if any(base_ok[m] and after_ok[m] for m in range(1, 257)):
            return True
    return False


def main():
    args = sys.argv[1:]
    prefix_rows = None
    check_palette = "--palette" in args
    if "--prefix" in args:
        prefix_rows = int(args[args.index("--prefix") + 1])
    paths = [a for i, a in enumerate(args)
             if not a.startswith("--") and (i == 0 or args[i - 1] != "--prefix")]
    expected, expected_palette = read_png(paths[0])
    captured, captured_palette = read_png(paths[1])
    if captured.shape != (200, 320):
        print(f"the capture is {captured.shape[1]} x {captured.shape[0]}, not 320 x 200")
        return 1
    if prefix_rows is None:
        differing = numpy.argwhere(expected != captured)
        if len(differing):
            y, x = differing[0]
            print(f"{len(differing)} pixels differ; the first at ({x}, {y}): "
                  f"{captured[y, x]} where {expected[y, x]} was expected")
            return 1
    else:
        order_e, order_c = expected.reshape(-1), captured.reshape(-1)
        differing = numpy.flatnonzero(order_e != order_c)
        painted = differing[0] if len(differing) else order_e.size
        if numpy.any(order_c[painted:] != 0):
            print(f"pixel {painted} differs, and a later one is painted")
            return 1
        if painted // 320 < prefix_rows:
            print(f"only {painted // 320} rows painted and right, {prefix_rows} wanted")
            return 1
        print(f"the first {painted // 320} rows are right")
    if check_palette:
        # DOSBox scales the DAC's 6 bits to 8 in the capture; compare the 6-bit values.
        ramp = expected_palette[:, 0].astype(int) >> 2
        red = captured_palette[:, 0].astype(int) >> 2
        if numpy.any(captured_palette[:, 1:] != 0) or not is_rotation_state(ramp, red):
            print("the captured palette is no rotation of the ramp: " + " ".join(map(str, red)))
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
