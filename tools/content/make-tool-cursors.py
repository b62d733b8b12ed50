#!/usr/bin/env python3
"""Writes the cursor images of the 3D view's tools into a folder (by default
content/textures), one 32 x 32 PNG with alpha per cursor name, e.g.
GlueCursor.png.

Every cursor is the arrow pointer of the resources' art (res/art/generate.py)
with a badge in its lower right corner that shows the tool; the hot spot is
always the top-left pixel, the arrow's tip. "Over" cursors (the tool is over
something it can act on) have a yellow badge, "Un" cursors a red stroke
through the badge, and a waiting gun a grey one with an hourglass.

    python3 tools/content/make-tool-cursors.py [FOLDER]

The output is the same on every run.
"""

import os
import struct
import sys
import zlib

from contentfiles import ROOT, load, write, folder_argument

art = load("art", os.path.join(ROOT, "res", "art", "generate.py"))

BLACK, WHITE, CLEAR = art.BLACK, art.WHITE, art.CLEAR
GREY = (150, 150, 150, 255)
LIGHT = (215, 215, 215, 255)
YELLOW = (255, 225, 90, 255)
RED = (200, 30, 30, 255)
GREEN = (40, 160, 60, 255)
ORANGE = (235, 130, 20, 255)
BLUE = (40, 90, 210, 255)
BROWN = (140, 90, 40, 255)
STONE = (120, 120, 130, 255)

# The badge: a framed square in the lower right corner.
L, T, R, B = 14, 14, 32, 32


def badge(cv, background=WHITE):
    cv.rect(L, T, R, B, background)
    cv.frame(L, T, R, B, BLACK)


def grey_pointer(cv):
    art.pointer(cv)
    for row in cv.px:
        for x, p in enumerate(row):
            if p == WHITE:
                row[x] = LIGHT


# The tools' pictures, drawn inside the badge (16 x 16 inner square from
# (L + 1, T + 1)).
def move_arrows(cv):
    x, y = L + 9, T + 9
    cv.rect(x - 5, y - 1, x + 5, y + 1, BLACK), cv.rect(x - 1, y - 5, x + 1, y + 5, BLACK)
    cv.polygon([(x, y - 8), (x + 3, y - 5), (x - 3, y - 5)], BLACK)
    cv.polygon([(x, y + 8), (x - 3, y + 5), (x + 3, y + 5)], BLACK)
    cv.polygon([(x - 8, y), (x - 5, y - 3), (x - 5, y + 3)], BLACK)
    cv.polygon([(x + 8, y), (x + 5, y + 3), (x + 5, y - 3)], BLACK)


def double_arrow(cv):
    cv.line(L + 4, B - 5, R - 5, T + 4, BLACK), cv.line(L + 5, B - 5, R - 5, T + 5, BLACK)
    cv.polygon([(R - 3, T + 3), (R - 3, T + 9), (R - 9, T + 3)], BLACK)
    cv.polygon([(L + 3, B - 3), (L + 3, B - 9), (L + 9, B - 3)], BLACK)


def turn_arrow(cv):
    cv.disc(L + 9, T + 9, 6, BLACK), cv.disc(L + 9, T + 9, 4, WHITE)
    cv.rect(L + 9, T + 9, R - 1, B - 1, WHITE)
    cv.polygon([(L + 9, B - 2), (L + 14, B - 6), (L + 9, B - 8)], BLACK)


def decal(cv):
    cv.rect(L + 3, T + 3, R - 3, B - 3, BLUE)
    cv.polygon([(L + 4, B - 4), (L + 9, T + 7), (R - 4, B - 4)], YELLOW)


def flat(cv):
    cv.rect(L + 2, T + 10, R - 2, T + 13, STONE)


def glue(cv):
    cv.rect(L + 2, T + 12, R - 2, T + 15, STONE)
    cv.polygon([(L + 9, T + 2), (L + 13, T + 8), (L + 5, T + 8)], GREEN)
    cv.disc(L + 9, T + 8.5, 4, GREEN)


def weld(cv):
    cv.rect(L + 2, T + 12, R - 2, T + 15, STONE)
    cv.polygon([(L + 11, T + 2), (L + 5, T + 8), (L + 9, T + 8), (L + 6, T + 12), (L + 13, T + 6),
                (L + 9, T + 6)], ORANGE)


def studs(cv):
    cv.rect(L + 2, T + 9, R - 2, T + 14, STONE)
    cv.rect(L + 4, T + 6, L + 8, T + 9, STONE), cv.rect(L + 10, T + 6, L + 14, T + 9, STONE)


def inlet(cv):
    cv.rect(L + 2, T + 6, R - 2, T + 14, STONE)
    cv.rect(L + 4, T + 6, L + 8, T + 9, WHITE), cv.rect(L + 10, T + 6, L + 14, T + 9, WHITE)


def hinge(cv):
    cv.rect(L + 2, T + 8, R - 2, T + 10, STONE)
    cv.disc(L + 9, T + 9, 4, BLACK), cv.disc(L + 9, T + 9, 2, YELLOW)


def motor(cv):
    cv.disc(L + 9, T + 9, 6, RED), cv.disc(L + 9, T + 9, 2, WHITE)
    cv.rect(L + 8, T + 2, L + 10, T + 6, WHITE)


def direction(cv):
    art.arrow(cv, L + 1, T + 1, R - 1, B - 1, "right", BLUE)


def dropper(cv):
    cv.line(L + 3, B - 3, R - 7, T + 7, BLACK), cv.line(L + 4, B - 3, R - 6, T + 7, BLACK)
    cv.disc(R - 5, T + 5, 3.5, BLACK), cv.disc(R - 5, T + 5, 2, GREY)


def fill(cv):
    cv.polygon([(L + 3, T + 8), (L + 8, T + 3), (L + 13, T + 8), (L + 8, T + 13)], BLACK)
    cv.polygon([(L + 5, T + 8), (L + 8, T + 5), (L + 11, T + 8), (L + 8, T + 11)], WHITE)
    cv.rect(L + 13, T + 8, L + 16, T + 16, BLUE)


def anchor(cv):
    x = L + 9
    cv.disc(x, T + 4, 2.5, BLACK), cv.disc(x, T + 4, 1.2, WHITE)
    cv.rect(x - 1, T + 6, x + 1, T + 15, BLACK)
    cv.rect(x - 4, T + 8, x + 4, T + 9, BLACK)
    cv.line(L + 3, T + 11, x, T + 15, BLACK), cv.line(R - 4, T + 11, x, T + 15, BLACK)


def padlock(cv, shut):
    cv.rect(L + 4, T + 8, L + 15, T + 16, BROWN)
    cv.frame(L + 6, T + 2, L + 13, T + 10, BLACK)
    cv.frame(L + 7, T + 3, L + 12, T + 10, BLACK)
    if not shut:
        cv.rect(L + 11, T + 4, L + 13, T + 8, WHITE)
    cv.rect(L + 9, T + 11, L + 11, T + 14, BLACK)


def lock(cv):
    padlock(cv, True)


def unlock(cv):
    padlock(cv, False)


def clone(cv):
    cv.frame(L + 3, T + 3, L + 11, T + 11, BLACK)
    cv.rect(L + 7, T + 7, L + 15, T + 15, BLUE), cv.frame(L + 7, T + 7, L + 15, T + 15, BLACK)


def hammer(cv):
    cv.line(L + 4, B - 3, R - 7, T + 6, BROWN), cv.line(L + 5, B - 3, R - 6, T + 6, BROWN)
    cv.polygon([(L + 8, T + 5), (L + 12, T + 1), (R - 2, T + 7), (R - 6, T + 11)], STONE)


def crosshair(cv, colour=BLACK, inner=WHITE):
    cv.disc(L + 9, T + 9, 6, colour), cv.disc(L + 9, T + 9, 4.5, inner)
    cv.rect(L + 8, T + 1, L + 10, T + 17, colour), cv.rect(L + 1, T + 8, L + 17, T + 10, colour)


def hourglass(cv):
    cv.polygon([(L + 11, T + 3), (R - 2, T + 3), (L + 13.5, T + 9)], BLACK)
    cv.polygon([(L + 13.5, T + 9), (R - 2, B - 3), (L + 11, B - 3)], BLACK)


# Name: (pointer, badge background or None, picture, stroke through it).
CURSORS = {
    "ArrowCursor": (art.pointer, None, None, False),
    "ArrowFarCursor": (grey_pointer, None, None, False),
    "DragCursor": (art.pointer, WHITE, move_arrows, False),
    "ArrowCursorDecalDrag": (art.pointer, WHITE, decal, False),
    "GrabRotateCursor": (art.pointer, WHITE, turn_arrow, False),
    "ResizeCursor": (art.pointer, WHITE, double_arrow, False),
    "FlatCursor": (art.pointer, WHITE, flat, False),
    "GlueCursor": (art.pointer, WHITE, glue, False),
    "WeldCursor": (art.pointer, WHITE, weld, False),
    "StudsCursor": (art.pointer, WHITE, studs, False),
    "InletCursor": (art.pointer, WHITE, inlet, False),
    "HingeCursor": (art.pointer, WHITE, hinge, False),
    "MotorCursor": (art.pointer, WHITE, motor, False),
    "DirectionCursor": (art.pointer, WHITE, direction, False),
    "DropperCursor": (art.pointer, WHITE, dropper, False),
    "FillCursor": (art.pointer, WHITE, fill, False),
    "AnchorCursor": (art.pointer, WHITE, anchor, False),
    "UnAnchorCursor": (art.pointer, WHITE, anchor, True),
    "LockCursor": (art.pointer, WHITE, lock, False),
    "UnlockCursor": (art.pointer, WHITE, unlock, False),
    "CloneCursor": (art.pointer, WHITE, clone, False),
    "CloneOverCursor": (art.pointer, YELLOW, clone, False),
    "HammerCursor": (art.pointer, WHITE, hammer, False),
    "HammerOverCursor": (art.pointer, YELLOW, hammer, False),
    "GunCursor": (art.pointer, WHITE, crosshair, False),
    "GunWaitCursor": (art.pointer, LIGHT, lambda cv: (crosshair(cv, GREY, LIGHT), hourglass(cv)), False),
}


def draw(name):
    pointer, background, picture, stroke = CURSORS[name]
    cv = art.Canvas(32, 32, CLEAR)
    pointer(cv)
    if background is not None:
        badge(cv, background)
        picture(cv)
        if stroke:
            cv.line(L + 1, B - 2, R - 2, T + 1, RED), cv.line(L + 2, B - 2, R - 2, T + 2, RED)
    return cv


def png(cv):
    """The canvas as an 8-bit RGBA PNG."""
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in cv.px)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", cv.w, cv.h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


USAGE = "usage: make-tool-cursors.py [FOLDER]\nWrites the tools' cursor images (default folder: content/textures).\n"


def main():
    folder = folder_argument(USAGE, os.path.join(ROOT, "content", "textures"))
    os.makedirs(folder, exist_ok=True)
    for name in CURSORS:
        write(folder, name + ".png", png(draw(name)))


if __name__ == "__main__":
    main()
