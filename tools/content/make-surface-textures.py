#!/usr/bin/env python3
"""Writes the grey part-surface textures into a folder (by default
content/textures). The renderer tints them with the part colours, so grey
128 keeps a colour as it is, lighter greys lighten it and darker greys
darken it.

    SurfacesStrip.png  one column of the brick atlas, 32 x 180: studs in the
                       top third, inlets in the middle third, weld from 2/3
                       to 5/6, glue from 5/6 to 8/9, and the smooth cell in
                       the last ninth. A brick's cell of 2 x 4 units shows
                       the column's width less a pixel each side and a
                       third of its height: 15 pixels a unit both ways, so
                       the studs are round, one a unit. The atlas repeats
                       the column tinted with each of the 32 palette colours.
    surfaces.png       the tiled sheet of shaped parts, 64 x 512: four bands,
                       each a quarter of the height, of studs, inlets, weld
                       and glue; one repeat covers 2 x 4 units, 32 pixels a
                       unit both ways, one round stud a unit. The smooth
                       point (u 0.125, v 0.25) is plain grey 128.
    DaskTex.png        a plain framed face tile, 64 x 64.

    python3 tools/content/make-surface-textures.py [FOLDER]

The output is the same on every run.
"""

import os
import struct
import sys
import zlib

from contentfiles import write, folder_argument

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

MID = 128


def canvas(w, h, grey=MID):
    return [[grey] * w for _ in range(h)]


def rect(px, x0, y0, x1, y1, grey):
    for y in range(y0, y1):
        for x in range(x0, x1):
            px[y][x] = grey


def disc(px, cx, cy, r, grey, ring=None):
    """A filled circle of centre (cx, cy) (pixel units, may be fractional),
    with an optional darker or lighter rim."""
    for y in range(int(cy - r) - 1, int(cy + r) + 2):
        for x in range(int(cx - r) - 1, int(cx + r) + 2):
            if 0 <= y < len(px) and 0 <= x < len(px[0]):
                d2 = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2
                if d2 <= r * r:
                    px[y][x] = grey
                    if ring is not None and d2 >= (r - 1.5) ** 2:
                        px[y][x] = ring


def studs(px, x0, y0, w, h, cols, rows, raised):
    """One stud a unit over a cell of cols x rows units, w x h pixels; the
    cells must be square in pixels for the studs to be round on a part."""
    cw, ch = w / cols, h / rows
    assert abs(cw - ch) < 1e-9, "a unit's cell is not square"
    r = cw * 0.3
    for j in range(rows):
        for i in range(cols):
            cx, cy = x0 + (i + 0.5) * cw, y0 + (j + 0.5) * ch
            if raised:
                disc(px, cx + 1, cy + 1, r, 96)
                disc(px, cx, cy, r, 176, 150)
            else:
                disc(px, cx, cy, r, 80, 104)


def weld(px, x0, y0, w, h):
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            if (x - x0 + y - y0) % 8 < 2:
                px[y][x] = 100


def glue(px, x0, y0, w, h):
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            if (x - x0) % 6 == 2 and (y - y0) % 6 == 2:
                px[y][x] = 170


def frame(px, x0, y0, x1, y1, grey):
    rect(px, x0, y0, x1, y0 + 1, grey)
    rect(px, x0, y1 - 1, x1, y1, grey)
    rect(px, x0, y0, x0 + 1, y1, grey)
    rect(px, x1 - 1, y0, x1, y1, grey)


def strip():
    # A brick's cell spans the column less its outer pixels (u from 1/1024
    # inside the column's edges of an atlas 1024 wide): 30 pixels for 2
    # units, as the 60 rows of a third are for 4.
    w, h = 32, 180
    px = canvas(w, h)
    studs(px, 1, 0, 30, 60, 2, 4, True)
    studs(px, 1, 60, 30, 60, 2, 4, False)
    weld(px, 0, 120, w, 30)
    glue(px, 0, 150, w, 10)
    frame(px, 0, 0, w, h, MID)
    return px


def sheet():
    w, h = 64, 512
    px = canvas(w, h)
    studs(px, 0, 0, w, 128, 2, 4, True)
    studs(px, 0, 128, w, 128, 2, 4, False)
    weld(px, 0, 256, w, 128)
    glue(px, 0, 384, w, 128)
    # The point smooth faces sample, and its neighbours, stay plain.
    rect(px, 4, 120, 12, 136, MID)
    return px


def face():
    px = canvas(64, 64)
    frame(px, 0, 0, 64, 64, 150)
    frame(px, 1, 1, 63, 63, 110)
    return px


def png(px):
    """The grey canvas as an 8-bit RGB PNG."""
    h, w = len(px), len(px[0])
    raw = b"".join(b"\x00" + bytes(v for g in row for v in (g, g, g)) for row in px)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


USAGE = "usage: make-surface-textures.py [FOLDER]\nWrites the grey surface textures (default folder: content/textures).\n"


def main():
    folder = folder_argument(USAGE, os.path.join(ROOT, "content", "textures"))
    os.makedirs(folder, exist_ok=True)
    write(folder, "SurfacesStrip.png", png(strip()))
    write(folder, "surfaces.png", png(sheet()))
    write(folder, "DaskTex.png", png(face()))


if __name__ == "__main__":
    main()
