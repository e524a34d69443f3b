#!/usr/bin/env python3
"""Writes dither_reference.txt: a fixed image resampled, grey-scaled and dithered by the rules of the
raster engraving, written independently with numpy. Run once; the tests read the checked-in result.

The image is width 100, height 37, pixel (x, y) = ((7x + 3y) % 256, (x x + 5y) % 256, (11 x y) % 256,
255); raster_image_test.cpp builds the same. Each case is a line "rows bytes brightness contrast"
followed by one line of hex bytes per bitmap row.
"""
import math
import os

import numpy as np

WIDTH, HEIGHT = 100, 37
CASES = [(50, 13, 10.0, 1.3), (20, 6, -30.0, 0.8), (37, 13, 0.0, 1.0)]


def image():
    y, x = np.mgrid[0:HEIGHT, 0:WIDTH]
    rgba = np.zeros((HEIGHT, WIDTH, 4), dtype=np.int64)
    rgba[..., 0] = (7 * x + 3 * y) % 256
    rgba[..., 1] = (x * x + 5 * y) % 256
    rgba[..., 2] = (11 * x * y) % 256
    rgba[..., 3] = 255
    return rgba


def sample_positions(n, side):
    first = np.zeros(n, dtype=np.int64)
    fraction = np.zeros(n)
    for i in range(n):
        position = ((i * side) % 2**32) / n
        f, p = math.trunc(position), position - math.trunc(position)
        if f >= side - 1:
            f, p = side - 1, 0.0
        first[i], fraction[i] = f, p
    return first, fraction


def resample(src, rows, cols):
    y0, fy = sample_positions(rows, src.shape[0])
    x0, fx = sample_positions(cols, src.shape[1])
    y1 = np.minimum(y0 + 1, src.shape[0] - 1)
    x1 = np.minimum(x0 + 1, src.shape[1] - 1)
    s = src.astype(float)
    fx_, fy_ = fx[None, :, None], fy[:, None, None]
    lower = s[y1][:, x1] * fx_ + s[y1][:, x0] * (1 - fx_)
    upper = s[y0][:, x1] * fx_ + s[y0][:, x0] * (1 - fx_)
    return np.trunc(lower * fy_ + upper * (1 - fy_)).astype(np.int64)


def to_byte(v):
    if v < 0:
        return 0
    if v > 255:
        return 255
    return int(math.floor(v + 0.5))


def grey(src, rows, cols, brightness, contrast):
    rgba = resample(src, rows, cols)
    out = np.zeros((rows, cols), dtype=np.int64)
    for i in range(rows):
        for j in range(cols):
            r, g, b = (float(c) for c in rgba[i, j, :3])
            out[i, j] = to_byte((0.3 * r + 0.59 * g + 0.11 * b - 128) * contrast + 128 + brightness)
    return out


def dither(src, rows, nbytes, brightness, contrast):
    w = 8 * nbytes
    g = grey(src, rows, w, brightness, contrast)
    lines = []
    for y in range(rows):
        row = bytearray()
        byte = 0
        for x in range(w):
            v = int(g[y, x])
            light = v > 127
            error = float(v) - 255.0 if light else float(v)
            targets = []
            if x + 1 < w:
                targets.append((y, x + 1, error * 7 / 16))
            if y + 1 < rows:
                targets.append((y + 1, x, error * 5 / 16))
                if x + 1 < w:
                    targets.append((y + 1, x + 1, error * 1 / 16))
                if x > 0:
                    targets.append((y + 1, x - 1, error * 3 / 16))
            for ty, tx, e in targets:
                g[ty, tx] = to_byte(float(g[ty, tx]) + e)
            byte = (byte << 1) | (0 if light else 1)
            if x % 8 == 7:
                row.append(byte & 0xFF)
                byte = 0
        lines.append(row.hex())
    return lines


def main():
    src = image()
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "dither_reference.txt")
    with open(path, "w") as out:
        for rows, nbytes, brightness, contrast in CASES:
            out.write(f"{rows} {nbytes} {brightness!r} {contrast!r}\n")
            for line in dither(src, rows, nbytes, brightness, contrast):
                out.write(line + "\n")


if __name__ == "__main__":
    main()
