#!/usr/bin/env python3
"""Writes the ribbon's test picture set into a folder: the theme image set
of make-image-set.py (its INI text and pictures) with the ribbon's
pictures added, each drawn here from flat colours, every state of a
stacked picture in a colour of its own so that a picture shows which state
was drawn.

    make-ribbon-images.py FOLDER

    FOLDER/Office2007Blue.ini      colours and the Images section naming every picture
    FOLDER/Tabs/...  FOLDER/Toolbar/...   the base set's pictures
    FOLDER/Ribbon/*.png            the ribbon's pictures (list below)

The set deliberately lacks "FRAMESYSTEMBUTTON52", so the system button
falls back to "FRAMESYSTEMBUTTON". The program ships its own set
(make-theme-image-set.py, which reuses these pictures); this one is for
tests and for trying the look (`vntprobe ui ribbon --image-set FOLDER`)."""
import os

from contentfiles import ROOT, folder_argument, load, write

base = load("imageset", os.path.join(ROOT, "tools", "content", "make-image-set.py"))
art = base.art

KEY = base.KEY
BORDER = (60, 100, 160)
# One fill per state: normal, hot or selected, pressed or open, then more.
STATES = [(214, 230, 248), (255, 231, 162), (255, 189, 105), (255, 210, 140), (251, 160, 80), (255, 245, 210)]
RED = [(250, 208, 208), (255, 231, 162), (255, 189, 105), (245, 170, 170), (255, 210, 140)]


def opaque(rgb):
    return rgb + (255,)


def stacked(width, height, fills, border=BORDER, keyed=True, round_corners=True):
    """A picture of len(fills) states of width x height stacked top to
    bottom, each a framed fill; magenta corners when keyed."""
    p = art.Canvas(width, height * len(fills), opaque(KEY[:3]) if keyed else opaque(fills[0]))
    for i, fill in enumerate(fills):
        t = i * height
        p.rect(0, t, width, t + height, opaque(fill))
        p.frame(0, t, width, t + height, opaque(border))
        if keyed and round_corners:
            for x, y in ((0, t), (width - 1, t), (0, t + height - 1), (width - 1, t + height - 1)):
                p.set(x, y, KEY)
    return p


def disc(size, fills):
    """A round button of `size` per state on magenta."""
    p = art.Canvas(size, size * len(fills), KEY)
    r = size / 2.0
    for i, fill in enumerate(fills):
        for y in range(size):
            for x in range(size):
                d = ((x + 0.5 - r) ** 2 + (y + 0.5 - r) ** 2) ** 0.5
                if d <= r - 1:
                    p.set(x, i * size + y, opaque(fill))
                elif d <= r:
                    p.set(x, i * size + y, opaque(BORDER))
    return p


def band(width, height, fills):
    """A caption band per state: a fill with a darker bottom line."""
    p = art.Canvas(width, height * len(fills), opaque(fills[0]))
    for i, fill in enumerate(fills):
        t = i * height
        p.rect(0, t, width, t + height, opaque(fill))
        p.rect(0, t + height - 1, width, t + height, opaque(BORDER))
    return p


def arrow(width, height, states, left):
    """A scroll glyph: a small triangle per state on magenta."""
    p = art.Canvas(width, height * states, KEY)
    for i in range(states):
        cy = i * height + height // 2
        for k in range(4):
            x = width // 2 + (k - 2 if left else 2 - k)
            p.line(x, cy - k, x, cy + k, opaque((21, 66, 139)))
    return p


# Logical name, file, picture, alpha.
def pictures():
    return [
        ("FRAMESYSTEMBUTTON", "FrameSystemButton.png", disc(40, STATES[:3]), False),
        ("RIBBONGROUPCLIENT", "GroupClient.png", stacked(24, 24, [(232, 240, 250), (246, 250, 255)], keyed=False), False),
        ("RIBBONGROUPCAPTION", "GroupCaption.png", stacked(24, 17, [(194, 216, 241), (214, 230, 248)], keyed=False), False),
        ("RIBBONGROUPBUTTON", "GroupButton.png", stacked(24, 60, STATES[:3], keyed=False), False),
        ("CONTEXTTABRED", "ContextTabRed.png", stacked(24, 22, RED), False),
        ("CONTEXTTABREDCLIENT", "ContextTabRedClient.png", stacked(32, 32, [(253, 236, 236)], keyed=False), False),
        ("CONTEXTTABREDGROUPBUTTON", "ContextTabRedGroupButton.png", stacked(24, 60, RED[:3], keyed=False), False),
        ("CONTEXTTABREDHEADER", "ContextTabRedHeader.png", stacked(24, 20, [(245, 170, 170)], keyed=False), False),
        ("CONTEXTTABGROUPCLIENT", "ContextGroupClient.png", stacked(24, 24, [(253, 240, 240), (255, 250, 250)], keyed=False), False),
        ("CONTEXTTABGROUPCAPTION", "ContextGroupCaption.png", stacked(24, 17, [(245, 190, 190), (250, 210, 210)], keyed=False), False),
        ("RIBBONQUICKACCESSBUTTON", "QuickAccessButton.png", stacked(13, 22, STATES[:4]), False),
        ("RIBBONQUICKACCESSMORE", "QuickAccessMore.png", stacked(13, 22, STATES[:4]), False),
        ("RIBBONQUICKACCESSAREA", "QuickAccessArea.png", stacked(40, 26, [(200, 220, 243)], keyed=False), False),
        ("RIBBONQUICKACCESSFRAME", "QuickAccessFrame.png", stacked(24, 26, [(214, 230, 248)], keyed=False), False),
        ("RIBBONGROUPSSCROLLLEFT", "ScrollLeft.png", stacked(13, 40, STATES[:3]), False),
        ("RIBBONGROUPSSCROLLRIGHT", "ScrollRight.png", stacked(13, 40, STATES[:3]), False),
        ("RIBBONGROUPSSCROLLLEFTGLYPH", "ScrollLeftGlyph.png", arrow(9, 9, 3, True), False),
        ("RIBBONGROUPSSCROLLRIGHTGLYPH", "ScrollRightGlyph.png", arrow(9, 9, 3, False), False),
        ("RIBBONOPTIONBUTTON", "OptionButton.png", stacked(15, 14, STATES[:4]), False),
        ("FRAMETOPCENTER", "FrameTopCenter.png", band(16, 30, [(191, 214, 243), (220, 228, 238)]), False),
        ("RIBBONSYSTEMMENU", "SystemMenu.png", stacked(48, 64, [(233, 238, 246)], keyed=False), False),
        ("RIBBONSYSTEMMENUBUTTON", "SystemMenuButton.png", stacked(24, 22, STATES[:2]), False),
        ("MOREPOPUPBARFRAME", "MorePopupFrame.png", stacked(24, 24, [(238, 243, 250)], keyed=False), False),
    ]


INI_RIBBON = (
    "[Ribbon]\r\n"
    "RibbonFace = 191 214 244\r\n"
    "TabNormalText = 21 66 139\r\n"
    "TabSelectedText = 0 0 64\r\n"
    "GroupCaptionText = 62 106 170\r\n"
    "GroupClientText = 0 0 0\r\n"
    "RibbonText = 21 66 139\r\n"
    "RecentFileListBackground = 250 250 255\r\n"
    "RecentFileListEdgeShadow = 197 197 197\r\n"
    "RecentFileListEdgeHighLight = 245 245 245\r\n"
    "MinimizedFrameEdgeShadow = 141 178 227\r\n"
    "MinimizedFrameEdgeHighLight = 255 255 255\r\n"
)


def ini(names):
    """The base set's text with the ribbon's pictures in its Images section
    and the ribbon's colours in place of its Ribbon section."""
    text = base.INI
    images = "".join("%s = Ribbon\\%s\r\n" % (name, file) for name, file in names)
    text = text.replace("[Images]\r\n", "[Images]\r\n" + images, 1)
    start = text.index("[Ribbon]\r\n")
    end = text.index("[Window]\r\n")
    return text[:start] + INI_RIBBON + text[end:]


USAGE = ("usage: make-ribbon-images.py FOLDER\n"
         "Writes the ribbon's test picture set (the theme image set with the ribbon's pictures) into FOLDER.\n")


def main():
    folder = folder_argument(USAGE)
    for sub in ("Tabs", "Toolbar", "Ribbon"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    made = pictures()
    write(folder, "Office2007Blue.ini", ini([(name, file) for name, file, _, _ in made]).encode("ascii"))
    write(os.path.join(folder, "Tabs"), "RibbonTab.png", base.png(base.ribbon_tab(), False))
    write(os.path.join(folder, "Tabs"), "RibbonGroups.png", base.png(base.ribbon_groups(), True))
    write(os.path.join(folder, "Toolbar"), "ToolbarButtons22.png", base.png(base.toolbar_buttons(), False))
    for name, file, picture, alpha in made:
        write(os.path.join(folder, "Ribbon"), file, base.png(picture, alpha))


if __name__ == "__main__":
    main()
