#!/usr/bin/env python3
"""Writes the particle textures of the world's effects into a folder (by
default content/textures). Both are drawn for additive blending: black adds
nothing, and the particle colour multiplies the texture.

    explosion.png  64 x 64: a soft, lumpy fire ball, white-yellow at the
                   centre through orange to a dark red rim, fading to black.
    sparkle.png    32 x 32: a bright point with a small glow and four thin
                   rays along the axes and four shorter ones on the
                   diagonals.

Both are 8-bit RGBA PNGs whose alpha is the brightness.

    python3 tools/content/make-effect-textures.py [FOLDER]

The output is the same on every run (a fixed seed, integer results).
"""

import math
import os
import sys
import types

from contentfiles import ROOT, load, write, folder_argument

# The RGBA PNG writer of the cursor images.
cursors = load("cursors", os.path.join(ROOT, "tools", "content", "make-tool-cursors.py"))


def clamp01(v):
    return 0.0 if v < 0 else 1.0 if v > 1 else v


def byte(v):
    return int(round(clamp01(v) * 255))


def lumps(seed, count):
    """Fixed bumps around the rim (angle, strength, width) from a linear
    congruential sequence, so the ball's edge is uneven but repeatable."""
    state = seed
    out = []
    for _ in range(count):
        values = []
        for _ in range(3):
            state = (state * 1103515245 + 12345) % 2147483648
            values.append(state / 2147483648.0)
        out.append((values[0] * 2 * math.pi, 0.06 + 0.1 * values[1], 0.25 + 0.35 * values[2]))
    return out


def paint(size, texel):
    """A size x size canvas of RGBA texels, texel(dx, dy, r) giving each from
    its offset from the centre (-1..1 across) and its distance r."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            dx = (x + 0.5) / size * 2 - 1
            dy = (y + 0.5) / size * 2 - 1
            row.append(texel(dx, dy, math.hypot(dx, dy)))
        rows.append(row)
    return types.SimpleNamespace(w=size, h=size, px=rows)


def explosion(size=64):
    bumps = lumps(20240611, 9)

    def texel(dx, dy, r):
        angle = math.atan2(dy, dx)
        edge = 0.72
        for a, strength, width in bumps:
            d = abs(angle - a)
            d = min(d, 2 * math.pi - d)
            edge += strength * math.exp(-(d / width) ** 2)
        t = r / edge
        heat = clamp01(1 - t) ** 0.8
        # The glow outside the ball lets particles merge softly.
        glow = 0.35 * math.exp(-((t - 1) / 0.18) ** 2) if t > 1 else 0.0
        i = clamp01(heat + glow) * clamp01((1 - r) / 0.08)
        green = i * clamp01(0.15 + 1.1 * heat)
        blue = i * clamp01(1.6 * heat - 0.8)
        return (byte(i), byte(green), byte(blue), byte(i))
    return paint(size, texel)


def sparkle(size=32):
    def texel(dx, dy, r):
        core = math.exp(-(r / 0.12) ** 2)
        glow = 0.35 * math.exp(-(r / 0.35) ** 2)
        straight = math.exp(-(min(abs(dx), abs(dy)) / 0.04) ** 2) * clamp01(1 - r)
        diagonal = 0.6 * math.exp(-(abs(abs(dx) - abs(dy)) / 0.05) ** 2) * clamp01(1 - r / 0.6)
        i = clamp01(core + glow + straight + diagonal) * clamp01((1 - r) / 0.1)
        return (byte(i), byte(i), byte(i * 0.9 + 0.1 * core), byte(i))
    return paint(size, texel)


USAGE = "usage: make-effect-textures.py [FOLDER]\nWrites the explosion and sparkle textures (default folder: content/textures).\n"


def main():
    folder = folder_argument(USAGE, os.path.join(ROOT, "content", "textures"))
    os.makedirs(folder, exist_ok=True)
    write(folder, "explosion.png", cursors.png(explosion()))
    write(folder, "sparkle.png", cursors.png(sparkle()))


if __name__ == "__main__":
    main()
