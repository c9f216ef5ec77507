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
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from shot_check import best_rotation, lamp_of_seconds, read_ppm  # noqa: E402


def letterbox(w, h):
    if w * 3 > h * 4:
        pw, ph = h * 4 // 3, h
    else:
        pw, ph = w, w * 3 // 4
    return (w - pw) // 2, (h - ph) // 2, pw, ph


def check(shot, x0, y0, w, h, rows, palette):
    reds = [p[0] for p in palette]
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
    best, _ = best_rotation([(index, rgb) for index, rgb, _, _ in samples], reds)
    if best == len(samples):
        return None
    return "no rotation of the ramp gives the window's reds"


def main():
    shot_path, x, y, w, h, capture, points, bandwidth, first, last = sys.argv[1:11]
    shot = read_ppm(shot_path)
    x, y, w, h = int(x), int(y), int(w), int(h)
    if x < 0 or y < 0 or x + w > shot[0] or y + h > shot[1]:
        print("the window %dx%d at %d,%d is not within the screenshot" % (w, h, x, y))
        return 1
    second, reasons = lamp_of_seconds(capture, points, bandwidth, int(first), int(last),
                                      lambda rows, palette: check(shot, x, y, w, h, rows, palette))
    if second is not None:
        print("the window shows the lamp of second %d" % second)
        return 0
    print("; ".join(reasons))
    return 1

sys.exit(main())
