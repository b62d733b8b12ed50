#!/usr/bin/env python3
"""Writes a theme image set into a folder: the INI text of colours and the
PNG pictures the image-drawn tab look asks for, each drawn here from flat
colours (every state of a stacked picture in a colour of its own).

    make-image-set.py FOLDER

    FOLDER/Office2007Blue.ini
    FOLDER/Tabs/RibbonTab.png          six 24 x 22 tab states, magenta key corners
    FOLDER/Tabs/RibbonGroups.png       a 32 x 32 page with alpha
    FOLDER/Toolbar/ToolbarButtons22.png  four 22 x 22 button states

The program ships its own set (make-theme-image-set.py); this one is for
tests and for trying the look (`vntprobe ui tab-shapes --image-set
FOLDER`). The unit tests draw the
same set themselves (tests/toolkit/common/ImageSetArt.h)."""
import os
import struct
import sys
import zlib

from contentfiles import ROOT, folder_argument, load, write

KEY = (255, 0, 255, 255)
TAB_FILL = [(200, 220, 240), (255, 230, 160), (250, 180, 100), (255, 255, 255), (255, 245, 210), (255, 200, 120)]
TAB_BORDER = (60, 100, 160)
BUTTON_FILL = [(255, 231, 162), (255, 189, 105), (255, 210, 140), (251, 160, 80)]
BUTTON_BORDER = (194, 155, 80)
GROUPS_FILL = (220, 232, 248)
GROUPS_BORDER = (100, 140, 200)

INI = (
    "; The test image set's colours and pictures.\r\n"
    "[Images]\r\n"
    "RibbonTab = Tabs\\RibbonTab.png\r\n"
    "RibbonGroups = Tabs\\RibbonGroups.png\r\n"
    "ToolbarButtons22 = Toolbar\\ToolbarButtons22.png\r\n"
    "[TabManager]\r\n"
    "FrameBorder = 60 100 160\r\n"
    "DarkShadow = 0x2A 0x50 0x8C\r\n"
    "LightShadow = 176 200 232\r\n"
    "[Ribbon]\r\n"
    "RibbonFace = 190 214 244\r\n"
    "TabNormalText = 21 66 139\r\n"
    "TabSelectedText = 0 0 64\r\n"
    "[Window]\r\n"
    "ButtonFace = 200 220 240\r\n"
    "HighlightChecked = 255 200 120\r\n"
    "HighlightSelected = 255 230 160\r\n"
    "WindowFrame = 101 147 207\r\n"
)


def opaque(rgb):
    return rgb + (255,)


# The resources' art script draws on the same kind of canvas.
art = load("art", os.path.join(ROOT, "res", "art", "generate.py"))


def png(canvas, alpha):
    """The canvas as an 8-bit RGB PNG, or RGBA with alpha."""
    raw = bytearray()
    for row in canvas.px:
        raw.append(0)
        for c in row:
            raw += bytes(c if alpha else c[:3])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 6 if alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def ribbon_tab():
    p = art.Canvas(24, 6 * 22, KEY)
    for i, fill in enumerate(TAB_FILL):
        t = i * 22
        p.rect(0, t, 24, t + 22, opaque(fill))
        p.frame(0, t, 24, t + 22, opaque(TAB_BORDER))
        for x in (0, 1, 22, 23):
            p.set(x, t, KEY)
        p.set(0, t + 1, KEY)
        p.set(23, t + 1, KEY)
    return p


def ribbon_groups():
    p = art.Canvas(32, 32, opaque(GROUPS_FILL))
    p.frame(0, 0, 32, 32, GROUPS_BORDER + (128,))
    p.frame(1, 1, 31, 31, opaque(GROUPS_BORDER))
    for x in (0, 31):
        for y in (0, 31):
            p.set(x, y, (0, 0, 0, 0))
    return p


def toolbar_buttons():
    p = art.Canvas(22, 4 * 22, (0, 0, 0, 0))
    for i, fill in enumerate(BUTTON_FILL):
        p.rect(0, i * 22, 22, i * 22 + 22, opaque(fill))
        p.frame(0, i * 22, 22, i * 22 + 22, opaque(BUTTON_BORDER))
    return p


USAGE = ("usage: make-image-set.py FOLDER\n"
         "Writes a theme image set drawn here (an INI text of colours and PNG pictures) into FOLDER.\n")


def main():
    folder = folder_argument(USAGE)
    for sub in ("Tabs", "Toolbar"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    write(folder, "Office2007Blue.ini", INI.encode("ascii"))
    write(os.path.join(folder, "Tabs"), "RibbonTab.png", png(ribbon_tab(), False))
    write(os.path.join(folder, "Tabs"), "RibbonGroups.png", png(ribbon_groups(), True))
    write(os.path.join(folder, "Toolbar"), "ToolbarButtons22.png", png(toolbar_buttons(), False))


if __name__ == "__main__":
    main()
