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
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from shot_check import best_rotation, pixel, read_indexed_png, read_ppm  # noqa: E402


def letterbox(w, h):
    """The largest 4:3 rectangle in a window of this size, centred (host/window/window_scaling)."""
    if w * 3 <= h * 4:
        rw, rh = w, (w * 3 + 2) // 4
    else:
        rw, rh = (h * 4 + 1) // 3, h
    return (w - rw) // 2, (h - rh) // 2, rw, rh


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
    best, best_steps = best_rotation(samples, [p[0] for p in palette])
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
