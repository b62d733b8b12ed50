#!/usr/bin/env python3
"""Writes the desktop's icons of the program into a folder laid out as an
icon theme (the install puts it under share/icons/hicolor):

    NxN/apps/vantor.png                                 the program
    NxN/mimetypes/application-x-vantor-place.png        a place file
    NxN/mimetypes/application-x-vantor-model.png        a model file

for N in 16, 32, 48, 64, 128 and 256. The program's icon is the brick of
the window icon (res/art, icon 128) drawn smooth at each size; the file
icons are a page with a folded corner bearing a red brick on a green
plate (a place) or a blue brick (a model).

    python3 tools/content/make-desktop-icons.py FOLDER

The output is the same on every run.
"""

import math
import os

from contentfiles import ROOT, load, write, folder_argument

cursors = load("cursors", os.path.join(ROOT, "tools", "content", "make-tool-cursors.py"))

SIZES = (16, 32, 48, 64, 128, 256)
CLEAR = (0, 0, 0, 0)
# The brick's faces: top, left, right (as the window icon's).
RED = ((230, 70, 60), (170, 40, 40), (120, 25, 30))
BLUE = ((70, 130, 230), (40, 90, 180), (25, 60, 130))
PLATE = ((70, 170, 70), (40, 120, 40), (30, 90, 30))
PAGE = (250, 250, 250)
EDGE = (120, 120, 120)
FOLD = (215, 215, 215)


class Image:
    def __init__(self, size):
        self.w = self.h = size
        self.px = [[CLEAR] * size for _ in range(size)]

    def paint(self, inside, colour, samples=3):
        """Covers each pixel by the share of its samples inside the shape
        (a function of x, y in units of the image's width, 0 to 1, with
        `box`, the fractions its points lie within: no sample of a pixel
        wholly outside them can hit, so only the pixels the box touches are
        sampled)."""
        n = self.w
        step = 1.0 / samples
        x0, y0, x1, y1 = inside.box
        xs = range(max(0, int(math.floor(x0 * n)) - 1), min(n, int(math.ceil(x1 * n)) + 1))
        for y in range(max(0, int(math.floor(y0 * n)) - 1), min(n, int(math.ceil(y1 * n)) + 1)):
            for x in xs:
                hits = 0
                for sy in range(samples):
                    for sx in range(samples):
                        if inside((x + (sx + 0.5) * step) / n, (y + (sy + 0.5) * step) / n):
                            hits += 1
                if hits:
                    self.blend(x, y, colour, hits / float(samples * samples))

    def blend(self, x, y, colour, alpha):
        r, g, b, a = self.px[y][x]
        a0 = a / 255.0
        out = alpha + a0 * (1 - alpha)
        mix = [(c * alpha + d * a0 * (1 - alpha)) / out for c, d in zip(colour, (r, g, b))]
        self.px[y][x] = tuple(int(round(v)) for v in mix) + (int(round(out * 255)),)


def polygon(points):
    """Inside test of a polygon by the even-odd rule."""
    def inside(x, y):
        hit = False
        for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
            if (y0 <= y < y1) or (y1 <= y < y0):
                if x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                    hit = not hit
        return hit
    inside.box = (min(p[0] for p in points), min(p[1] for p in points),
                  max(p[0] for p in points), max(p[1] for p in points))
    return inside


def ellipse(cx, cy, rx, ry):
    def inside(x, y):
        return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0
    inside.box = (cx - rx, cy - ry, cx + rx, cy + ry)
    return inside


def brick(image, faces, left, top, width, height, stud=True):
    """An upright brick seen from above and the side in the box (fractions of
    the image): the top face a rhombus, the two side faces below it."""
    top_face, left_face, right_face = faces
    cx = left + width / 2.0
    r = left + width
    quarter = height * 0.28
    mid = top + quarter
    low = top + 2 * quarter
    bottom = top + height
    image.paint(polygon([(cx, top), (r, mid), (cx, low), (left, mid)]), top_face)
    image.paint(polygon([(left, mid), (cx, low), (cx, bottom), (left, bottom - quarter)]), left_face)
    image.paint(polygon([(r, mid), (cx, low), (cx, bottom), (r, bottom - quarter)]), right_face)
    if stud and image.w >= 32:
        image.paint(ellipse(cx, mid - quarter * 0.05, width * 0.17, quarter * 0.34), right_face)
        light = tuple(min(255, c + 25) for c in top_face)
        image.paint(ellipse(cx, mid - quarter * 0.22, width * 0.17, quarter * 0.34), light)


def app_icon(size):
    image = Image(size)
    brick(image, RED, 0.06, 0.05, 0.88, 0.9)
    return image


def page(size, emblem):
    image = Image(size)
    fold = 0.24
    edge = max(1.0 / size, 0.02)
    outline = [(0.14, 0.03), (0.86 - fold, 0.03), (0.86, 0.03 + fold), (0.86, 0.97), (0.14, 0.97)]
    inner = [(0.14 + edge, 0.03 + edge), (0.86 - fold - edge * 0.4, 0.03 + edge),
             (0.86 - edge, 0.03 + fold + edge * 0.4), (0.86 - edge, 0.97 - edge), (0.14 + edge, 0.97 - edge)]
    image.paint(polygon(outline), EDGE)
    image.paint(polygon(inner), PAGE)
    image.paint(polygon([(0.86 - fold, 0.03), (0.86 - fold, 0.03 + fold), (0.86, 0.03 + fold)]), FOLD)
    emblem(image)
    return image


def place_icon(size):
    def emblem(image):
        brick(image, PLATE, 0.2, 0.5, 0.6, 0.4, stud=False)
        brick(image, RED, 0.32, 0.36, 0.36, 0.42)
    return page(size, emblem)


def model_icon(size):
    return page(size, lambda image: brick(image, BLUE, 0.26, 0.4, 0.48, 0.5))


USAGE = ("usage: make-desktop-icons.py FOLDER\n"
         "Writes the program's and its file types' icons at 16 to 256 pixels as an icon theme's folders.\n")


def main():
    folder = folder_argument(USAGE)
    for size in SIZES:
        base = os.path.join(folder, "%dx%d" % (size, size))
        for sub, name, draw in (("apps", "vantor.png", app_icon),
                                ("mimetypes", "application-x-vantor-place.png", place_icon),
                                ("mimetypes", "application-x-vantor-model.png", model_icon)):
            os.makedirs(os.path.join(base, sub), exist_ok=True)
            write(os.path.join(base, sub), name, cursors.png(draw(size)))


if __name__ == "__main__":
    main()
