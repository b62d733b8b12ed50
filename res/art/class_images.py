#!/usr/bin/env python3
"""Draws the class icon strip of the explorer (class_images.pxm, 45 icons of
16 x 16 with alpha, side by side). The position of each icon is the
ExplorerImageIndex that tools/content/make-reflection-metadata.cpp gives the
classes, so the two lists keep the same order.

Run from anywhere: python3 res/art/class_images.py. The output is the same
on every run.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate import Canvas, CLEAR, WHITE, command_line  # noqa: E402

USAGE = """usage: python3 res/art/class_images.py
Draws the Explorer's class icon strip and writes class_images.pxm beside
this script."""

INK = (40, 40, 40, 255)
GREY = (150, 150, 150, 255)
BRICK = (200, 70, 50, 255)
BLUE = (50, 100, 210, 255)
SKY = (120, 180, 240, 255)
GREEN = (40, 160, 70, 255)
YELLOW = (240, 200, 40, 255)
ORANGE = (235, 140, 30, 255)
PURPLE = (140, 70, 180, 255)
TEAL = (30, 150, 160, 255)
SKIN = (240, 200, 150, 255)
BROWN = (140, 90, 40, 255)

# (name, drawing) in strip order; each drawing takes the canvas and the
# icon's left edge.


def brick(cv, x, colour=BRICK):
    cv.rect(x + 2, 5, x + 14, 12, colour)
    cv.frame(x + 2, 5, x + 14, 12, INK)
    cv.rect(x + 4, 3, x + 7, 5, colour)
    cv.rect(x + 9, 3, x + 12, 5, colour)


def cubes(cv, x):
    for l, t, c in ((1, 8, BRICK), (8, 8, BLUE), (4, 2, GREEN)):
        cv.rect(x + l, t, x + l + 7, t + 6, c)
        cv.frame(x + l, t, x + l + 7, t + 6, INK)


def globe(cv, x, colour=BLUE):
    cv.disc(x + 8, 8, 7, colour)
    cv.line(x + 1, 8, x + 15, 8, WHITE)
    cv.line(x + 8, 1, x + 8, 15, WHITE)
    cv.disc(x + 5, 5, 2, GREEN)


def bulb(cv, x):
    cv.disc(x + 8, 6, 5, YELLOW)
    cv.rect(x + 6, 11, x + 11, 15, GREY)


def person(cv, x, colour=BLUE):
    cv.disc(x + 8, 4, 3, SKIN)
    cv.rect(x + 4, 8, x + 12, 15, colour)


def people(cv, x):
    person(cv, x - 3, GREEN)
    person(cv, x + 3, BLUE)


def page(cv, x, colour):
    cv.rect(x + 3, 1, x + 13, 15, WHITE)
    cv.frame(x + 3, 1, x + 13, 15, INK)
    for y in (4, 7, 10):
        cv.rect(x + 5, y, x + 11, y + 1, colour)


def camera(cv, x):
    cv.rect(x + 1, 5, x + 11, 13, INK)
    cv.polygon([(x + 11, 7), (x + 15, 4), (x + 15, 14), (x + 11, 11)], INK)
    cv.disc(x + 6, 9, 2, SKY)


def hammer(cv, x, colour=BROWN):
    cv.line(x + 3, 14, x + 11, 6, colour)
    cv.line(x + 4, 14, x + 12, 6, colour)
    cv.rect(x + 8, 1, x + 15, 6, GREY)


def bin_(cv, x):
    cv.rect(x + 4, 4, x + 12, 15, GREY)
    cv.rect(x + 3, 2, x + 13, 4, INK)


def face(cv, x):
    cv.disc(x + 8, 8, 7, YELLOW)
    cv.rect(x + 5, 5, x + 7, 7, INK)
    cv.rect(x + 9, 5, x + 11, 7, INK)
    cv.rect(x + 5, 11, x + 11, 12, INK)


def speaker(cv, x, colour=TEAL):
    cv.rect(x + 2, 6, x + 6, 11, colour)
    cv.polygon([(x + 6, 6), (x + 11, 2), (x + 11, 15), (x + 6, 11)], colour)
    cv.line(x + 13, 5, x + 13, 11, INK)


def speakers(cv, x):
    speaker(cv, x, PURPLE)
    cv.line(x + 15, 3, x + 15, 13, INK)


def value(cv, x):
    cv.rect(x + 2, 3, x + 14, 13, WHITE)
    cv.frame(x + 2, 3, x + 14, 13, INK)
    cv.rect(x + 5, 6, x + 7, 10, BLUE)
    cv.rect(x + 9, 6, x + 11, 10, BLUE)


def picture(cv, x, colour):
    cv.rect(x + 1, 2, x + 15, 14, SKY)
    cv.frame(x + 1, 2, x + 15, 14, INK)
    cv.polygon([(x + 2, 13), (x + 7, 6), (x + 12, 13)], colour)


def tiles(cv, x):
    for i in range(4):
        for j in range(4):
            cv.rect(x + 1 + 4 * i, 1 + 4 * j, x + 4 + 4 * i, 4 + 4 * j, ORANGE if (i + j) % 2 else BROWN)


def mesh(cv, x):
    cv.polygon([(x + 8, 1), (x + 15, 12), (x + 1, 12)], TEAL)
    cv.line(x + 8, 1, x + 8, 12, INK)
    cv.line(x + 1, 12, x + 15, 12, INK)


def joint(cv, x):
    cv.rect(x + 1, 6, x + 7, 11, BRICK)
    cv.rect(x + 9, 6, x + 15, 11, BLUE)
    cv.rect(x + 6, 7, x + 10, 10, INK)


def motor(cv, x):
    cv.disc(x + 8, 8, 7, GREY)
    cv.disc(x + 8, 8, 3, INK)
    cv.rect(x + 7, 0, x + 9, 4, INK)


def mover(cv, x):
    brick(cv, x, GREY)
    cv.line(x + 1, 14, x + 14, 14, ORANGE)
    cv.polygon([(x + 11, 12), (x + 15, 14), (x + 11, 16)], ORANGE)


def sky(cv, x):
    cv.rect(x, 0, x + 16, 16, SKY)
    cv.disc(x + 11, 5, 3, YELLOW)
    cv.rect(x + 1, 10, x + 9, 13, WHITE)


def flag(cv, x, colour):
    cv.rect(x + 3, 1, x + 5, 15, INK)
    cv.rect(x + 5, 2, x + 14, 8, colour)


def team(cv, x):
    flag(cv, x, GREEN)


def teams(cv, x):
    flag(cv, x - 1, BRICK)
    cv.rect(x + 9, 6, x + 15, 11, BLUE)


def box_of(cv, x, colour):
    cv.rect(x + 2, 5, x + 14, 15, colour)
    cv.frame(x + 2, 5, x + 14, 15, INK)
    cv.rect(x + 1, 3, x + 15, 6, INK)


def hint(cv, x):
    cv.rect(x + 1, 2, x + 15, 6, INK)
    cv.rect(x + 3, 3, x + 13, 5, WHITE)


def message(cv, x):
    cv.rect(x + 1, 3, x + 15, 12, WHITE)
    cv.frame(x + 1, 3, x + 15, 12, INK)
    cv.polygon([(x + 4, 12), (x + 8, 12), (x + 4, 15)], INK)


def explosion(cv, x):
    cv.polygon([(x + 8, 0), (x + 10, 5), (x + 16, 4), (x + 11, 8), (x + 15, 14), (x + 8, 11), (x + 2, 15),
                (x + 5, 8), (x + 0, 4), (x + 6, 5)], ORANGE)
    cv.disc(x + 8, 8, 2, YELLOW)


def force_field(cv, x):
    cv.disc(x + 8, 8, 7, SKY)
    cv.disc(x + 8, 8, 5, CLEAR)
    person(cv, x + 0, BLUE)


def sparkles(cv, x):
    for cx, cy in ((4, 4), (11, 6), (6, 12)):
        cv.line(x + cx - 2, cy, x + cx + 2, cy, YELLOW)
        cv.line(x + cx, cy - 2, x + cx, cy + 2, YELLOW)


def pointer(cv, x):
    cv.polygon([(x + 3, 1), (x + 13, 10), (x + 8, 10), (x + 10, 15), (x + 8, 15), (x + 6, 11), (x + 3, 14)], WHITE)
    cv.line(x + 3, 1, x + 13, 10, INK)
    cv.line(x + 3, 1, x + 3, 14, INK)


def shirt(cv, x):
    cv.polygon([(x + 1, 4), (x + 5, 1), (x + 11, 1), (x + 15, 4), (x + 13, 7), (x + 12, 6), (x + 12, 15), (x + 4, 15),
                (x + 4, 6), (x + 3, 7)], BLUE)


def pants(cv, x):
    cv.rect(x + 3, 1, x + 13, 5, BROWN)
    cv.rect(x + 3, 5, x + 7, 15, BROWN)
    cv.rect(x + 9, 5, x + 13, 15, BROWN)


def hat(cv, x):
    cv.rect(x + 1, 10, x + 15, 13, INK)
    cv.rect(x + 4, 3, x + 12, 10, PURPLE)


def body_colours(cv, x):
    cv.rect(x + 5, 1, x + 11, 5, YELLOW)
    cv.rect(x + 4, 5, x + 12, 10, BLUE)
    cv.rect(x + 4, 10, x + 8, 15, GREEN)
    cv.rect(x + 8, 10, x + 12, 15, GREEN)


def seat(cv, x):
    cv.rect(x + 2, 8, x + 14, 11, BROWN)
    cv.rect(x + 11, 1, x + 14, 8, BROWN)
    cv.rect(x + 3, 11, x + 5, 15, INK)
    cv.rect(x + 11, 11, x + 13, 15, INK)


def spawn(cv, x):
    cv.rect(x + 1, 10, x + 15, 14, GREY)
    cv.polygon([(x + 8, 1), (x + 13, 8), (x + 3, 8)], GREEN)


def flag_stand(cv, x):
    flag(cv, x, ORANGE)
    cv.rect(x + 1, 13, x + 9, 15, GREY)


def debris(cv, x):
    for l, t, c in ((1, 10, GREY), (7, 12, BROWN), (10, 6, GREY), (4, 4, BRICK)):
        cv.rect(x + l, t, x + l + 4, t + 3, c)


def backpack(cv, x):
    cv.rect(x + 3, 3, x + 13, 15, BROWN)
    cv.frame(x + 3, 3, x + 13, 15, INK)
    cv.rect(x + 6, 1, x + 10, 3, INK)
    cv.rect(x + 5, 9, x + 11, 12, ORANGE)


def timer(cv, x):
    cv.disc(x + 8, 9, 6, WHITE)
    cv.line(x + 8, 9, x + 8, 5, INK)
    cv.line(x + 8, 9, x + 11, 9, INK)
    cv.rect(x + 6, 1, x + 10, 3, INK)


def feature(cv, x):
    brick(cv, x, GREY)
    cv.rect(x + 6, 7, x + 10, 10, INK)


def service(cv, x):
    motor(cv, x)
    cv.disc(x + 8, 8, 3, TEAL)


def generic(cv, x):
    cv.rect(x + 3, 3, x + 13, 13, GREY)
    cv.frame(x + 3, 3, x + 13, 13, INK)


ICONS = [
    generic, brick, cubes, globe, bulb, people, person, lambda cv, x: page(cv, x, BLUE),
    lambda cv, x: page(cv, x, GREEN), camera, hammer, bin_, face, speaker, speakers, value,
    lambda cv, x: picture(cv, x, GREEN), tiles, mesh, joint, motor, mover, sky, team, teams,
    lambda cv, x: box_of(cv, x, ORANGE), hint, message, explosion, force_field, sparkles, pointer, shirt, pants,
    hat, body_colours, seat, spawn, lambda cv, x: flag(cv, x, BRICK), flag_stand, debris, backpack, timer,
    feature, service,
]


def main():
    if len(ICONS) != 45:
        raise SystemExit("the strip holds 45 icons, not %d" % len(ICONS))
    cv = Canvas(16 * len(ICONS), 16, CLEAR)
    for i, draw in enumerate(ICONS):
        # Each icon draws in its own 16-pixel cell: a shape that reaches
        # past it is cut at the cell's edges.
        cell = Canvas(16, 16, CLEAR)
        draw(cell, 0)
        for y in range(16):
            for xx in range(16):
                cv.px[y][16 * i + xx] = cell.px[y][xx]
    cv.save("class_images.pxm", "class_images.py")


if __name__ == "__main__":
    command_line(sys.argv[1:], USAGE)
    main()
