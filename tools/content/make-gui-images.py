#!/usr/bin/env python3
"""Writes the images of the in-game GUI into a folder (by default
content/textures): every image button the game's GUI names, each with its
hover ("_ovr"), pressed ("_dn") and disabled ("_ds") variants, and the icon
of every tool type of a hopper bin (Textures/<type>.png, no variants).

Buttons are 40 x 40 framed squares with a picture; the hover variant has a
yellow face, the pressed one a darker face with the picture one pixel down
and right, the disabled one a pale face and a grey picture. Bin icons are
64 x 64 pictures on a clear ground.

    python3 tools/content/make-gui-images.py [FOLDER]

The output is the same on every run.
"""

import os
import sys

from contentfiles import ROOT, load, write, folder_argument

art = load("art", os.path.join(ROOT, "res", "art", "generate.py"))
cursors = load("cursors", os.path.join(ROOT, "tools", "content", "make-tool-cursors.py"))

BLACK, WHITE, CLEAR = art.BLACK, art.WHITE, art.CLEAR
FACE = (205, 205, 205, 255)
HOVER = (255, 225, 90, 255)
PRESSED = (150, 150, 150, 255)
PALE = (230, 230, 230, 255)
GREY = (160, 160, 160, 255)
RED = (200, 30, 30, 255)
BLUE = (40, 90, 210, 255)
GREEN = (40, 160, 60, 255)
BROWN = (140, 90, 40, 255)
ORANGE = (235, 130, 20, 255)

SIZE = 40


# Button pictures, drawn around the centre (cx, cy) in one colour.
def tilt(up):
    def draw(cv, cx, cy, c):
        tip, base = (cy - 12, cy + 2) if up else (cy + 12, cy - 2)
        cv.polygon([(cx, tip), (cx + 11, base), (cx - 11, base)], c)
        cv.rect(cx - 4, min(base, cy + 2 if up else cy - 12), cx + 4, max(base, cy + 12 if up else cy - 2), c)
    return draw


def zoom(inwards):
    def draw(cv, cx, cy, c):
        cv.disc(cx - 3, cy - 3, 10, c)
        cv.disc(cx - 3, cy - 3, 7, WHITE)
        cv.line(cx + 4, cy + 4, cx + 12, cy + 12, c), cv.line(cx + 5, cy + 4, cx + 12, cy + 11, c)
        cv.rect(cx - 8, cy - 4, cx + 3, cy - 2, c)
        if inwards:
            cv.rect(cx - 4, cy - 8, cx - 2, cy + 3, c)
    return draw


def chat(cv, cx, cy, c):
    cv.rect(cx - 13, cy - 10, cx + 13, cy + 6, c)
    cv.polygon([(cx - 6, cy + 6), (cx + 2, cy + 6), (cx - 8, cy + 13)], c)
    for x in (cx - 7, cx, cx + 7):
        cv.rect(x - 1, cy - 3, x + 2, cy, WHITE)


def eye(cv, cx, cy, c):
    cv.polygon([(cx - 14, cy), (cx, cy - 9), (cx + 14, cy), (cx, cy + 9)], c)
    cv.disc(cx, cy, 5, WHITE)
    cv.disc(cx, cy, 3, c)


def flag(cv, cx, cy, c):
    cv.rect(cx - 10, cy - 13, cx - 8, cy + 14, c)
    cv.polygon([(cx - 8, cy - 13), (cx + 12, cy - 7), (cx - 8, cy - 1)], c)


# The image buttons of the game's GUI: the chat button, and the buttons
# named after their verbs.
BUTTONS = {
    "Chat": chat,
    "FirstPersonIndicator": eye,
    "ReportAbuse": flag,
    "CameraTiltUp": tilt(True),
    "CameraTiltDown": tilt(False),
    "CameraZoomIn": zoom(True),
    "CameraZoomOut": zoom(False),
}

VARIANTS = {
    "": (FACE, BLACK, 0),
    "_ovr": (HOVER, BLACK, 0),
    "_dn": (PRESSED, BLACK, 1),
    "_ds": (PALE, GREY, 0),
}


def button(picture, variant):
    face, ink, shift = VARIANTS[variant]
    cv = art.Canvas(SIZE, SIZE, CLEAR)
    cv.rect(1, 1, SIZE - 1, SIZE - 1, face)
    cv.frame(1, 1, SIZE - 1, SIZE - 1, BLACK if variant != "_ds" else GREY)
    picture(cv, SIZE // 2 + shift, SIZE // 2 + shift, ink)
    return cv


# Bin icons: the tool's picture scaled up from the cursors' 16 x 16 badge
# pictures where there is one, else drawn here.
def scaled_badge(picture):
    def draw():
        small = art.Canvas(32, 32, CLEAR)
        cursors.badge(small, WHITE)
        picture(small)
        cv = art.Canvas(64, 64, CLEAR)
        for y in range(16):
            for x in range(16):
                p = small.px[cursors.T + y][cursors.L + x]
                cv.rect(2 * x + 16, 2 * y + 16, 2 * x + 18, 2 * y + 18, p)
        return cv
    return draw


def drawn(paint):
    def draw():
        cv = art.Canvas(64, 64, CLEAR)
        paint(cv)
        return cv
    return draw


def grab(cv):
    cv.rect(20, 28, 44, 52, BROWN)
    for x in (20, 26, 32, 38):
        cv.rect(x, 14, x + 5, 30, BROWN)
    cv.rect(12, 30, 20, 40, BROWN)


def game_tool(cv):
    cv.rect(14, 26, 50, 44, GREY)
    cv.disc(24, 35, 4, BLACK), cv.disc(40, 35, 4, BLACK)


def slingshot(cv):
    cv.rect(29, 34, 35, 56, BROWN)
    cv.line(32, 34, 18, 12, BROWN), cv.line(33, 34, 19, 12, BROWN)
    cv.line(32, 34, 46, 12, BROWN), cv.line(31, 34, 45, 12, BROWN)
    cv.line(18, 12, 46, 12, BLACK)


def rocket(cv):
    cv.polygon([(32, 8), (40, 22), (24, 22)], RED)
    cv.rect(26, 22, 38, 46, GREY)
    cv.polygon([(26, 38), (18, 50), (26, 46)], RED), cv.polygon([(38, 38), (46, 50), (38, 46)], RED)
    cv.polygon([(28, 46), (36, 46), (32, 58)], ORANGE)


def laser(cv):
    cv.rect(10, 28, 34, 36, BLACK)
    cv.rect(34, 30, 56, 34, RED)
    cv.disc(56, 32, 4, RED)


BINS = {
    "GameTool": drawn(game_tool),
    "Grab": drawn(grab),
    "Clone": scaled_badge(cursors.clone),
    "Hammer": scaled_badge(cursors.hammer),
    "Slingshot": drawn(slingshot),
    "Rocket": drawn(rocket),
    "Laser": drawn(laser),
}


USAGE = "usage: make-gui-images.py [FOLDER]\nWrites the GUI's button images and bin icons (default folder: content/textures).\n"


def main():
    folder = folder_argument(USAGE, os.path.join(ROOT, "content", "textures"))
    os.makedirs(folder, exist_ok=True)
    for name, picture in BUTTONS.items():
        for variant in VARIANTS:
            write(folder, name + variant + ".png", cursors.png(button(picture, variant)))
    for name, draw in BINS.items():
        write(folder, name + ".png", cursors.png(draw()))


if __name__ == "__main__":
    main()
