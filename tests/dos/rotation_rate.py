#!/usr/bin/python3
"""Steps a second of the palette rotation from captures: rotation_rate.py LIST, where each line
of LIST is "SECONDS PATH" (the host's time of a capture, the capture). Each palette's rotation
against the first capture's is the shift that matches most of its entries; shifts are counted
on from one capture to the next (each less than 128 steps after the one before)."""
import sys

import numpy

sys.path.insert(0, __file__.rsplit("/", 1)[0])
import compare_capture  # noqa: E402


def main():
    samples = []
    for line in open(sys.argv[1]):
        seconds, path = line.split()
        samples.append((float(seconds), compare_capture.read_png(path)[1][:, 0].astype(int)))
    reference = samples[0][1]
    total, previous = 0, 0
    for _, red in samples[1:]:
        matches = [numpy.count_nonzero(numpy.roll(reference, k) == red) for k in range(128)]
        k = int(numpy.argmax(matches))
        total += (k - previous) % 128
        previous = k
    span = samples[-1][0] - samples[0][0]
    print(f"rotation: {total} steps in {span:.2f} s: {total / span:.2f} steps a second")


if __name__ == "__main__":
    main()
