#!/usr/bin/python3
"""The lava lamp's pictures worked out a second way, for the golden-picture test.

For each fixed case (points, bandwidth, calendar second, rotation steps) this computes the 64,000
bytes of video memory and the DAC's 768 bytes the program leaves when the key is taken, with
nothing of the program's code: the C standard's example generator seeded with the low 16 bits of
the calendar second, the scatter, the field with its rounding points, the ramp and the rotation,
in numpy's extended precision (the x87's 80-bit format on x86-64) with the C library's sinl,
cosl and sqrtl in place of the x87's own FSIN, FCOS and FSQRT. It prints each case's FNV-1a
hashes as the line the C++ test holds.

    lamp_pictures.py                 print the lines
    lamp_pictures.py --check FILE    exit 1 unless FILE holds exactly these lines
"""

import sys

import numpy as np

ld = np.longdouble

# name, points, bandwidth, calendar second, rotation steps
CASES = [
    ("ReadmeExample", 10, 8, 1_700_000_000, 128),
    ("OnePointNoStep", 1, 8, 1_700_000_000, 0),
    ("NegativeBandwidth", 10, -8, 1_700_000_000, 1),
    ("HundredPoints", 100, 20, 1_234_567_890, 3),
    ("StepsPastAWholeCycle", 5, 1, 1_700_000_001, 200),
]

RAMP_FIRST_QUARTER = [
    0, 1, 3, 4, 6, 7, 9, 10, 12, 13, 15, 16, 18, 19, 21, 22, 24, 25, 26, 28, 29, 31, 32, 33, 35,
    36, 37, 38, 39, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 54, 55, 56, 56, 57,
    58, 58, 59, 59, 60, 60, 61, 61, 61, 62, 62, 62, 62, 62, 62, 62, 62,
]


def fnv1a64(data: bytes) -> int:
    h = 0xCBF29CE484222325
    for byte in data:
        h ^= byte
        h = (h * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def random_draws(seed: int, count: int) -> list:
    """rand() of the C standard's example: next = next * 1103515245 + 12345, (next / 65536) % 32768."""
    state = seed
    draws = []
    for _ in range(count):
        state = (state * 1103515245 + 12345) & 0xFFFFFFFF
        draws.append((state // 65536) % 32768)
    return draws


def scatter(seed: int, points: int) -> list:
    draws = random_draws(seed, 3 * points)
    blobs = []
    for i in range(points):
        r1, r2, r3 = draws[3 * i : 3 * i + 3]
        blobs.append((319 * r1 // 32768, 199 * r2 // 32768, 1000 * r3 // 32768 >= 500))
    return blobs


def field(blobs: list, bandwidth: int) -> np.ndarray:
    """Indices of columns 0..318, rows 0..198; the rest of the screen stays 0."""
    rows, columns = np.mgrid[0:199, 0:319].astype(np.int64)
    total = np.zeros(rows.shape, dtype=np.float64)
    for x, y, is_sine in blobs:
        d2 = (columns - x) ** 2 + (rows - y) ** 2
        root = np.sqrt(d2.astype(np.float64).astype(ld))  # sqrt of a double, kept extended
        argument = (root / ld(bandwidth)).astype(np.float64)  # rounded to a double
        wave = np.sin(argument.astype(ld)) if is_sine else np.cos(argument.astype(ld))
        total = (total.astype(ld) + wave).astype(np.float64)  # added extended, kept as a double
    mean = (total.astype(ld) / ld(len(blobs))).astype(np.float64)
    scaled = np.sin(mean.astype(ld)) * ld(128)
    indices = np.abs(np.trunc(scaled)).astype(np.int64)
    screen = np.zeros((200, 320), dtype=np.uint8)
    screen[:199, :319] = indices
    return screen


def ramp() -> list:
    reds = []
    for i in range(256):
        fraction = ld(i) / ld(np.float32(256.0))
        argument = np.float64(fraction * ld(np.float64(6.2831853)))
        height = np.sin(ld(argument)) * ld(np.float32(63.0))
        reds.append(abs(int(np.trunc(height))) & 0xFF)
    return reds


def check_ramp(reds: list) -> None:
    expected = RAMP_FIRST_QUARTER + [RAMP_FIRST_QUARTER[128 - i] for i in range(65, 128)]
    expected += expected
    if reds != expected:
        sys.exit("lamp_pictures.py: the ramp is not the tabulated one; this arithmetic is wrong")


def case_line(name, points, bandwidth, second, steps, reds) -> str:
    seed = second & 0xFFFF
    screen = field(scatter(seed, points), bandwidth)
    dac = bytearray()
    for i in range(256):
        dac += bytes([reds[(i - steps) % 256], 0, 0])
    return (
        f'{{"{name}", {points}, {bandwidth}, {second}, {steps}, '
        f"0x{fnv1a64(screen.tobytes()):016X}, 0x{fnv1a64(bytes(dac)):016X}}},"
    )


def main() -> int:
    if np.finfo(ld).nmant != 63:
        sys.exit("lamp_pictures.py: numpy's longdouble is not the 80-bit extended format here")
    reds = ramp()
    check_ramp(reds)
    lines = [case_line(*case, reds) for case in CASES]
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        with open(sys.argv[2], encoding="utf-8") as source:
            held = [" ".join(line.split()) for line in source if line.strip().startswith('{"')]
        if held != lines:
            print("The golden cases in", sys.argv[2], "differ from this computation:")
            for line in lines:
                print(("  same  " if line in held else "  WANT  ") + line)
            for line in held:
                if line not in lines:
                    print("  HELD  " + line)
            return 1
        print(f"{len(lines)} golden cases agree with", sys.argv[2])
        return 0
    if len(sys.argv) != 1:
        print(__doc__)
        return 2
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
