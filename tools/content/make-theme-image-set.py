#!/usr/bin/env python3
"""Writes the theme image set the program ships (content/imageset): the
pictures and the INI text of colours that the 2007 looks draw from: the
command bars and their window frame, galleries, docking panes, tab strips
and the ribbon. Every picture is drawn here: the ribbon's and the tabs'
from the ribbon set's pictures (make-ribbon-images.py), the frame, status
bar, workspace, gallery and caption-button pictures below, all in one pale
blue look with warm hot and pressed states.

    make-theme-image-set.py [FOLDER]      default: content/imageset

The studio binds the folder at start-up. The pictures are small and
committed, so the build draws nothing; run this after changing them."""
import os

from contentfiles import ROOT, folder_argument, load, write

ribbon = load("ribbonimages", os.path.join(ROOT, "tools", "content", "make-ribbon-images.py"))
base = ribbon.base
art = base.art
KEY = base.KEY

FACE = (191, 214, 244)
FACE_LIGHT = (227, 239, 255)
FACE_DARK = (173, 201, 239)
BORDER = (101, 147, 207)
INACTIVE = (215, 226, 240)
INACTIVE_DARK = (196, 210, 228)
GLYPH = (30, 57, 91)
HOT = (255, 231, 162)
PRESSED = (251, 160, 80)
DISABLED = (160, 172, 190)


def opaque(rgb):
    return rgb + (255,)


def gradient(p, left, top, right, bottom, upper, lower):
    """Rows from the upper colour to the lower one."""
    h = max(bottom - top, 1)
    for y in range(top, bottom):
        k = (y - top) / float(h - 1 if h > 1 else 1)
        c = tuple(int(round(u + (l - u) * k)) for u, l in zip(upper, lower))
        p.rect(left, y, right, y + 1, opaque(c))


def caption(width, height, edge):
    """The frame's top: active and inactive stacked, a light top row and a
    darker band; `edge` draws the outer border at that side ("left",
    "right" or None)."""
    p = art.Canvas(width, height * 2, opaque(FACE))
    for i, (upper, lower) in enumerate(((FACE_LIGHT, FACE_DARK), (INACTIVE, INACTIVE_DARK))):
        t = i * height
        gradient(p, 0, t, width, t + height, upper, lower)
        p.rect(0, t, width, t + 1, opaque(BORDER))
        if edge == "left":
            p.rect(0, t, 1, t + height, opaque(BORDER))
        elif edge == "right":
            p.rect(width - 1, t, width, t + height, opaque(BORDER))
    return p


def bottom_corner(size, left):
    """The frame's bottom corners, active and inactive, rounded on magenta."""
    p = art.Canvas(size, size * 2, KEY)
    for i, fill in enumerate((FACE_DARK, INACTIVE_DARK)):
        t = i * size
        p.rect(0, t, size, t + size, opaque(fill))
        p.rect(0, t + size - 1, size, t + size, opaque(BORDER))
        p.rect(0 if left else size - 1, t, 1 if left else size, t + size, opaque(BORDER))
        p.set(0 if left else size - 1, t + size - 1, KEY)
    return p


def column(width, height, upper, lower):
    p = art.Canvas(width, height, opaque(upper))
    gradient(p, 0, 0, width, height, upper, lower)
    return p


def states(width, height, fills, keyed=True):
    """One framed fill per state stacked top to bottom; the first state with
    no fill (None) is left as the key colour."""
    p = art.Canvas(width, height * len(fills), KEY if keyed else opaque(FACE))
    for i, fill in enumerate(fills):
        if fill is None:
            continue
        t = i * height
        gradient(p, 0, t, width, t + height, tuple(min(255, c + 18) for c in fill), fill)
        p.frame(0, t, width, t + height, opaque(BORDER))
        if keyed:
            for x, y in ((0, t), (width - 1, t), (0, t + height - 1), (width - 1, t + height - 1)):
                p.set(x, y, KEY)
    return p


def glyph(kind, size):
    """A caption button's glyph in five states (normal, hot, pressed,
    disabled, inactive) on magenta."""
    colours = (GLYPH, GLYPH, (255, 255, 255), DISABLED, DISABLED)
    p = art.Canvas(size, size * 5, KEY)
    m = size // 4
    for i, c in enumerate(colours):
        t = i * size
        lo, hi = m, size - 1 - m
        if kind == "CLOSE":
            for k in range(hi - lo + 1):
                p.set(lo + k, t + lo + k, opaque(c))
                p.set(hi - k, t + lo + k, opaque(c))
                if lo + k + 1 <= hi:
                    p.set(lo + k + 1, t + lo + k, opaque(c))
                    p.set(hi - k - 1, t + lo + k, opaque(c))
        elif kind == "MINIMIZE":
            p.rect(lo, t + hi - 1, hi + 1, t + hi + 1, opaque(c))
        elif kind == "MAXIMIZE":
            p.frame(lo, t + lo, hi + 1, t + hi + 1, opaque(c))
            p.rect(lo, t + lo, hi + 1, t + lo + 2, opaque(c))
        else:  # RESTORE: two windows
            d = max(2, (hi - lo) // 3)
            p.frame(lo + d, t + lo, hi + 1, t + hi + 1 - d, opaque(c))
            p.rect(lo, t + lo + d, hi + 1 - d, t + hi + 1, KEY)
            p.frame(lo, t + lo + d, hi + 1 - d, t + hi + 1, opaque(c))
            p.rect(lo, t + lo + d, hi + 1 - d, t + lo + d + 2, opaque(c))
    return p


def triangle(p, cx, cy, direction, c):
    for k in range(4):
        if direction == "up":
            p.line(cx - k, cy - 2 + k, cx + k, cy - 2 + k, c)
        elif direction == "down":
            p.line(cx - k, cy + 2 - k, cx + k, cy + 2 - k, c)
        elif direction == "left":
            p.line(cx - 2 + k, cy - k, cx - 2 + k, cy + k, c)
        else:
            p.line(cx + 2 - k, cy - k, cx + 2 - k, cy + k, c)


def arrow_glyphs():
    """The gallery scroll bar's 9 x 9 glyph cells: up, down, left, right,
    each normal, lit, pressed and disabled."""
    p = art.Canvas(9, 16 * 9, KEY)
    for d, direction in enumerate(("up", "down", "left", "right")):
        for s, c in enumerate((GLYPH, GLYPH, GLYPH, DISABLED)):
            cell = d * 4 + s
            triangle(p, 4, cell * 9 + 4, direction, opaque(c))
    return p


def gallery_button(direction):
    """A popup gallery's scroll button: normal, lit, hot, pressed, disabled."""
    p = states(15, 20, [FACE_LIGHT, FACE, HOT, PRESSED, INACTIVE])
    for i in range(5):
        c = DISABLED if i == 4 else GLYPH
        if direction == "more":
            p.rect(4, i * 20 + 7, 11, i * 20 + 8, opaque(c))
            triangle(p, 7, i * 20 + 12, "down", opaque(c))
        else:
            triangle(p, 7, i * 20 + 10, direction, opaque(c))
    return p


def scroll_background(vertical, light):
    fill = FACE_LIGHT if light else FACE
    w, h = (17, 32) if vertical else (32, 17)
    p = art.Canvas(w, h * 2, opaque(fill))
    for i, c in enumerate((fill, FACE_DARK)):
        p.rect(0, i * h, w, i * h + h, opaque(c))
        if vertical:
            p.rect(0, i * h, 1, i * h + h, opaque(BORDER))
            p.rect(w - 1, i * h, w, i * h + h, opaque(BORDER))
        else:
            p.rect(0, i * h, w, i * h + 1, opaque(BORDER))
            p.rect(0, i * h + h - 1, w, i * h + h, opaque(BORDER))
    return p


def scroll_parts(vertical, count, fills):
    w, h = (15, 16) if vertical else (16, 15)
    return states(w, h, fills[:count], keyed=False)


def gripper(vertical):
    p = art.Canvas(8, 8 * 3, opaque(FACE))
    for i, fill in enumerate((FACE, HOT, PRESSED)):
        p.rect(0, i * 8, 8, i * 8 + 8, opaque(fill))
        for k in range(0, 8, 2):
            if vertical:
                p.rect(1, i * 8 + k, 7, i * 8 + k + 1, opaque(BORDER))
            else:
                p.rect(k, i * 8 + 1, k + 1, i * 8 + 7, opaque(BORDER))
    return p


def pictures():
    """Logical name, file below the folder, picture, alpha."""
    made = [
        ("FRAMETOPLEFT", "Frame\\TopLeft.png", caption(8, 30, "left"), False),
        ("FRAMETOPCENTER", "Frame\\TopCenter.png", caption(16, 30, None), False),
        ("FRAMETOPRIGHT", "Frame\\TopRight.png", caption(8, 30, "right"), False),
        ("FRAMEBOTTOMLEFT", "Frame\\BottomLeft.png", bottom_corner(8, True), False),
        ("FRAMEBOTTOMRIGHT", "Frame\\BottomRight.png", bottom_corner(8, False), False),
        ("STATUSBARLIGHT", "Frame\\StatusBarLight.png", column(8, 23, FACE_LIGHT, FACE), False),
        ("STATUSBARDARK", "Frame\\StatusBarDark.png", column(8, 23, FACE, FACE_DARK), False),
        ("FRAMECAPTIONBUTTON", "Frame\\CaptionButton.png", states(25, 21, [HOT, PRESSED]), False),
        ("WORKSPACETOPLEFT", "Frame\\WorkspaceTopLeft.png", column(8, 64, FACE_LIGHT, FACE), False),
        ("CONTROLGALLERYUP", "Gallery\\Up.png", gallery_button("up"), False),
        ("CONTROLGALLERYDOWN", "Gallery\\Down.png", gallery_button("down"), False),
        ("CONTROLGALLERYPOPUP", "Gallery\\Popup.png", gallery_button("more"), False),
        ("CONTROLGALLERYSCROLLARROWGLYPHS", "Gallery\\ScrollArrowGlyphs.png", arrow_glyphs(), False),
    ]
    for kind in ("CLOSE", "MINIMIZE", "MAXIMIZE", "RESTORE"):
        for size in (13, 17, 23):
            made.append(("FRAMECAPTION%s%d" % (kind, size), "Frame\\Caption%s%d.png" % (kind.title(), size),
                         glyph(kind, size - 4), False))
    for axis in ("VERTICAL", "HORIZONTAL"):
        vertical = axis == "VERTICAL"
        for tone in ("LIGHT", "DARK"):
            made.append(("CONTROLGALLERYSCROLL%s%s" % (axis, tone), "Gallery\\Scroll%s%s.png" % (axis.title(), tone.title()),
                         scroll_background(vertical, tone == "LIGHT"), False))
            made.append(("CONTROLGALLERYSCROLLARROWS%s%s" % (axis, tone),
                         "Gallery\\ScrollArrows%s%s.png" % (axis.title(), tone.title()),
                         scroll_parts(vertical, 4, [FACE, FACE_LIGHT, HOT, PRESSED]), False))
        made.append(("CONTROLGALLERYSCROLLTHUMB%s" % axis, "Gallery\\ScrollThumb%s.png" % axis.title(),
                     scroll_parts(vertical, 3, [FACE_LIGHT, HOT, PRESSED]), False))
        made.append(("CONTROLGALLERYSCROLLTHUMBGRIPPER%s" % axis, "Gallery\\ScrollThumbGripper%s.png" % axis.title(),
                     gripper(vertical), False))
    made += [(name, "Ribbon\\" + file, picture, alpha) for name, file, picture, alpha in ribbon.pictures()]
    made += context_tabs()
    made += [
        ("FRAMESYSTEMBUTTON52", "Ribbon\\FrameSystemButton52.png", ribbon.disc(52, ribbon.STATES[:3]), False),
        ("POPUPBARFRAME", "Ribbon\\PopupFrame.png", ribbon.stacked(24, 24, [(250, 250, 255)], keyed=False), False),
        ("RibbonTab", "Tabs\\RibbonTab.png", base.ribbon_tab(), False),
        ("RibbonGroups", "Tabs\\RibbonGroups.png", base.ribbon_groups(), True),
        ("ToolbarButtons22", "Toolbar\\ToolbarButtons22.png", base.toolbar_buttons(), False),
    ]
    return made


# The context tabs' colours besides red (which the ribbon set draws): the
# tab's fill, from which its states, client and header are tinted.
CONTEXT = [("BLUE", (170, 200, 245)), ("YELLOW", (250, 230, 140)), ("GREEN", (180, 225, 160)),
           ("PURPLE", (210, 185, 235)), ("CYAN", (160, 225, 235)), ("ORANGE", (250, 200, 150))]


def tint(rgb, k):
    """The colour moved k of the way to white."""
    return tuple(int(round(c + (255 - c) * k)) for c in rgb)


def context_tabs():
    made = []
    for colour, fill in CONTEXT:
        tab = [tint(fill, 0.5), HOT, PRESSED, fill, tint(fill, 0.3)]
        name = colour.title()
        made += [
            ("CONTEXTTAB" + colour, "Ribbon\\ContextTab%s.png" % name, ribbon.stacked(24, 22, tab), False),
            ("CONTEXTTAB%sCLIENT" % colour, "Ribbon\\ContextTab%sClient.png" % name,
             ribbon.stacked(32, 32, [tint(fill, 0.8)], keyed=False), False),
            ("CONTEXTTAB%sGROUPBUTTON" % colour, "Ribbon\\ContextTab%sGroupButton.png" % name,
             ribbon.stacked(24, 60, [tint(fill, 0.5), HOT, PRESSED], keyed=False), False),
            ("CONTEXTTAB%sHEADER" % colour, "Ribbon\\ContextTab%sHeader.png" % name,
             ribbon.stacked(24, 20, [fill], keyed=False), False),
        ]
    return made


# The colours, section by section (each "R G B").
COLOURS = [
    ("Window", [
        ("ButtonFace", FACE), ("WindowFrame", BORDER), ("HighlightSelected", HOT),
        ("HighlightSelectedBorder", (194, 155, 80)), ("HighlightSelectedLight", (255, 244, 204)),
        ("HighlightSelectedDark", HOT), ("HighlightPressed", PRESSED), ("HighlightPressedBorder", (194, 118, 43)),
        ("HighlightPressedLight", (252, 200, 140)), ("HighlightPressedDark", PRESSED),
        ("HighlightChecked", (255, 200, 120)), ("HighlightCheckedBorder", (194, 138, 48)),
        ("HighlightCheckedLight", (255, 222, 170)), ("HighlightCheckedDark", (255, 200, 120)),
        ("CaptionTextActive", (62, 106, 170)), ("CaptionTextActiveTitle", (21, 66, 139)),
        ("CaptionTextInActive", (120, 140, 170)), ("TooltipLight", (255, 255, 255)), ("TooltipBorder", (118, 118, 118)),
        ("BorderActive0", BORDER), ("BorderActive1", FACE_LIGHT), ("BorderActive2", FACE), ("BorderActive3", FACE_DARK),
        ("BorderInactive0", (160, 180, 210)), ("BorderInactive1", (240, 244, 250)), ("BorderInactive2", INACTIVE),
        ("BorderInactive3", INACTIVE_DARK),
    ]),
    ("Toolbar", [
        ("ToolbarFace", FACE), ("ToolbarFaceLight", FACE_LIGHT), ("ToolbarFaceDark", FACE_DARK),
        ("ToolbarFaceShadow", (111, 157, 217)), ("ToolbarGripper", (39, 65, 118)), ("ToolbarSeparator", (154, 198, 255)),
        ("DockBarFace", FACE), ("MenuBarText", (21, 66, 139)), ("MenuPopupBorder", (134, 134, 134)),
        ("MenuPopupTearOffGripper", (197, 197, 197)), ("MenuPopupExpandedGripperLight", (233, 238, 246)),
        ("MenuPopupExpandedGripperDark", (197, 210, 232)), ("ControlToolbarExpandLight", (227, 239, 255)),
        ("ControlToolbarExpandDark", (101, 147, 207)), ("ControlHighlightPopupedLight", (255, 244, 204)),
        ("ControlHighlightPopupedDark", HOT), ("ControlDisabledIcon", DISABLED), ("FloatingBarBorder", BORDER),
        ("ControlLabel", (21, 66, 139)), ("ControlEditBorder", (171, 193, 222)), ("ControlEditNormal", (234, 242, 251)),
        ("ControlGalleryBorder", (171, 193, 222)), ("ControlGalleryNormal", (255, 255, 255)),
        ("ControlGallerySelected", HOT), ("ControlHighlightFace", HOT), ("ControlHighlightBorder", (194, 155, 80)),
        ("ControlCheckedFace", (255, 200, 120)), ("ControlCheckedBorder", (194, 138, 48)),
    ]),
    ("StatusBar", [
        ("StatusBarText", (21, 66, 139)), ("StatusBarShadow", (86, 125, 176)),
        ("StatusBarFaceTopLight", FACE_LIGHT), ("StatusBarFaceTopDark", (211, 226, 247)),
        ("StatusBarFaceBottomLight", FACE), ("StatusBarFaceBottomDark", FACE_DARK),
    ]),
    ("Workspace", [
        ("AppWorkspace", (144, 153, 174)), ("WorkspaceClientTop", (227, 239, 255)),
        ("WorkspaceClientMiddle", FACE), ("WorkspaceClientBottom", FACE_DARK),
    ]),
    ("DockingPane", [
        ("ActiveCaptionLight", (255, 231, 162)), ("ActiveCaptionDark", (255, 200, 120)),
        ("ActiveCaptionText", (0, 0, 0)), ("NormalCaptionLight", FACE_LIGHT), ("NormalCaptionDark", FACE_DARK),
        ("NormalCaptionText", (21, 66, 139)), ("Splitter", FACE), ("SplitterLight", FACE_LIGHT),
        ("SplitterDark", FACE_DARK), ("EdgeHighLightColor", (255, 255, 255)),
    ]),
    ("TabManager", [
        ("FrameBorder", BORDER), ("DarkShadow", (42, 80, 140)), ("LightShadow", (176, 200, 232)), ("Header", FACE),
    ]),
    ("PropertyGrid", [
        ("Background", (255, 255, 255)), ("Shadow", FACE), ("HelpBack", FACE_LIGHT), ("HelpFore", (0, 0, 0)),
        ("GridLine", (233, 238, 246)), ("CategoryText", (21, 66, 139)), ("Highlight", HOT),
        ("HighlightText", (0, 0, 0)),
    ]),
]


def ini(made):
    lines = ["; The theme image set the program ships: colours and pictures of the 2007 look."]
    lines.append("[Images]")
    lines += ["%s = %s" % (name, file) for name, file, _, _ in made]
    for section, entries in COLOURS:
        lines.append("[%s]" % section)
        lines += ["%s = %d %d %d" % ((key,) + tuple(rgb)) for key, rgb in entries]
    lines.append(ribbon.INI_RIBBON.rstrip("\r\n").replace("\r\n", "\n"))
    return "\r\n".join(l.replace("\n", "\r\n") for l in lines) + "\r\n"


USAGE = ("usage: make-theme-image-set.py [FOLDER]\n"
         "Writes the theme image set the program ships (default content/imageset).\n")


def main():
    folder = folder_argument(USAGE, os.path.join(ROOT, "content", "imageset"))
    made = pictures()
    for _, file, _, _ in made:
        os.makedirs(os.path.join(folder, os.path.dirname(file.replace("\\", "/"))), exist_ok=True)
    write(folder, "Office2007Blue.ini", ini(made).encode("ascii"))
    for _, file, picture, alpha in made:
        sub, name = os.path.split(file.replace("\\", "/"))
        write(os.path.join(folder, sub), name, base.png(picture, alpha))


if __name__ == "__main__":
    main()
