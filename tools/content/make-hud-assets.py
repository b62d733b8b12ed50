#!/usr/bin/env python3
"""Writes the files of the game HUD into a content folder (by default
content/):

- fonts/safechat.xml: the safe-chat phrases, a tree of "utterance"
  elements; a phrase's place in the tree is its code.
- fonts/diogenes.fnt: the chat word list, one lower-case word per line
  (a text file, not a font); free text holding one of them is hidden from
  other players.
- textures/<key>_key.png with its hover ("_ovr"), pressed ("_dn") and
  disabled ("_ds") variants: the on-screen arrow keys (U J H K and W S A D),
  40 x 40 buttons in the look of the GUI's other image buttons with an
  arrow of their direction; and the labels of the arrow panels,
  Controller1, Controller2 and Character, 40 x 40 pictures.

    python3 tools/content/make-hud-assets.py [FOLDER]

The output is the same on every run.
"""

import os
import sys
from xml.sax.saxutils import escape

from contentfiles import ROOT, load, write, folder_argument

# The button look, colours and PNG writer of the GUI's other images.
gui = load("gui", os.path.join(ROOT, "tools", "content", "make-gui-images.py"))
art, cursors = gui.art, gui.cursors
BLACK, WHITE, CLEAR, GREY = gui.BLACK, gui.WHITE, gui.CLEAR, gui.GREY
BLUE, GREEN = gui.BLUE, gui.GREEN
SKIN = (245, 205, 48, 255)
SIZE = gui.SIZE

# Each phrase is (text, [sub-phrases]).
PHRASES = [
    ("Hello", [("Hi there!", []), ("Good to see you!", []), ("Welcome!", [])]),
    ("Goodbye", [("See you later!", []), ("I have to go now.", []), ("Thanks for playing!", [])]),
    ("Games", [
        ("Let's play a game!", []),
        ("Let's build something", [("a house", []), ("a car", []), ("a tower", [])]),
        ("Follow me!", []),
    ]),
    ("Questions", [("How do you do that?", []), ("Where are you?", []), ("Want to be on my team?", [])]),
    ("Answers", [("Yes", []), ("No", []), ("Maybe", []), ("I don't know", [])]),
    ("Feelings", [("Cool!", []), ("That was fun!", []), ("Oops!", []), ("Sorry!", [])]),
]

WORDS = [
    "dumb", "idiot", "jerk", "loser", "moron", "stupid", "shutup", "ugly",
    "address", "password", "phone", "email",
]


def phrases_document():
    lines = ['<?xml version="1.0" encoding="utf-8"?>', "<phrases>"]

    def add(items, depth):
        pad = "  " * depth
        for text, children in items:
            if children:
                lines.append(f"{pad}<utterance>{escape(text)}")
                add(children, depth + 1)
                lines.append(f"{pad}</utterance>")
            else:
                lines.append(f"{pad}<utterance>{escape(text)}</utterance>")

    add(PHRASES, 1)
    lines.append("</phrases>")
    return "\n".join(lines) + "\n"


def word_list():
    return "".join(word + "\n" for word in sorted(WORDS))


# The arrow of a key: a triangle and a stem pointing (dx, dy).
def arrow(dx, dy):
    def draw(cv, cx, cy, c):
        if dx:
            tip, base = cx + 9 * dx, cx + 1 * dx
            cv.polygon([(tip, cy), (base, cy - 7), (base, cy + 7)], c)
            cv.rect(min(base, cx - 8 * dx), cy - 2, max(base, cx - 8 * dx), cy + 2, c)
        else:
            tip, base = cy + 9 * dy, cy + 1 * dy
            cv.polygon([(cx, tip), (cx - 7, base), (cx + 7, base)], c)
            cv.rect(cx - 2, min(base, cy - 8 * dy), cx + 2, max(base, cy - 8 * dy), c)
    return draw


def wheel(colour):
    def draw(cv, cx, cy, c):
        cv.disc(cx, cy, 11, colour)
        cv.disc(cx, cy, 7, WHITE)
        cv.rect(cx - 11, cy - 1, cx + 11, cy + 2, colour)
        cv.rect(cx - 1, cy, cx + 2, cy + 11, colour)
    return draw


def figure(cv, cx, cy, c):
    cv.disc(cx, cy - 8, 4, SKIN)
    cv.rect(cx - 6, cy - 4, cx + 6, cy + 6, BLUE)
    cv.rect(cx - 5, cy + 6, cx - 1, cy + 13, GREEN)
    cv.rect(cx + 1, cy + 6, cx + 5, cy + 13, GREEN)


KEYS = {
    "U_key": arrow(0, -1), "J_key": arrow(0, 1), "H_key": arrow(-1, 0), "K_key": arrow(1, 0),
    "W_key": arrow(0, -1), "S_key": arrow(0, 1), "A_key": arrow(-1, 0), "D_key": arrow(1, 0),
}

LABELS = {"Controller1": wheel(BLUE), "Controller2": wheel(GREEN), "Character": figure}

def label(picture, variant):
    cv = art.Canvas(SIZE, SIZE, CLEAR)
    picture(cv, SIZE // 2, SIZE // 2, BLACK if variant != "_ds" else GREY)
    return cv


USAGE = "usage: make-hud-assets.py [FOLDER]\nWrites the HUD's safe-chat phrases, chat word list and arrow-key images (default folder: content).\n"


def main():
    folder = folder_argument(USAGE, os.path.join(ROOT, "content"))
    fonts = os.path.join(folder, "fonts")
    textures = os.path.join(folder, "textures")
    os.makedirs(fonts, exist_ok=True)
    os.makedirs(textures, exist_ok=True)
    write(fonts, "safechat.xml", phrases_document())
    write(fonts, "diogenes.fnt", word_list())
    for name, picture in KEYS.items():
        for variant in gui.VARIANTS:
            write(textures, name + variant + ".png", cursors.png(gui.button(picture, variant)))
    for name, picture in LABELS.items():
        for variant in gui.VARIANTS:
            write(textures, name + variant + ".png", cursors.png(label(picture, variant)))


if __name__ == "__main__":
    main()
