#!/usr/bin/env python3
"""rescomp: compiles one library's resource description (.vres) into C++.

    rescomp.py --module NAME --function FUNC --header HDR --out CPP SOURCE.vres
               [--application] [--against OTHER.vres]... [--require LIST] [--root DIR]

The output holds every resource as a byte array in the in-memory layout the
loaders read (string blocks of 16, extended menu templates, accelerator
tables, tool-bar headers, dialog templates, bitmaps as a BITMAPINFOHEADER
and its pixels, icon and cursor groups) and an index that FUNC registers as
the module NAME. Files named in the description are read relative to the
description's folder (or --root); art is a text pixel map (see res/art/README.md).

A dialog's CONTROL is a visible child unless HIDDEN follows its style;
"MENU id LIKE other" repeats a menu defined earlier in the file.

Checks that fail the build (exit status 1, one line per fault):
  * a (type, id) defined twice, in this file or in an --against file;
  * a TEXTFILE whose last line has no carriage return;
  * an id listed in the --require file that the description lacks;
  * a TOOLBAR without a BITMAP of its id one cell per button wide.
Outputs are written to a temporary file and renamed.
"""

import argparse
import os
import re
import struct
import sys
import zlib

RT_CURSOR, RT_BITMAP, RT_ICON, RT_MENU, RT_DIALOG, RT_STRING = 1, 2, 3, 4, 5, 6
RT_ACCELERATOR, RT_GROUP_CURSOR, RT_GROUP_ICON, RT_HTML, RT_TOOLBAR = 9, 12, 14, 23, 241
LANG = 1033

TYPE_NAMES = {"STRING": RT_STRING, "MENU": RT_MENU, "ACCELERATORS": RT_ACCELERATOR,
              "TOOLBAR": RT_TOOLBAR, "BITMAP": RT_BITMAP, "DIALOG": RT_DIALOG,
              "CURSOR": RT_GROUP_CURSOR, "ICON": RT_GROUP_ICON, "HTML": RT_HTML,
              "PNG": "PNG", "TEXTFILE": "TEXTFILE"}

# Names usable in style and key expressions.
CONSTANTS = {
    "WS_OVERLAPPED": 0, "WS_POPUP": 0x80000000, "WS_CHILD": 0x40000000, "WS_VISIBLE": 0x10000000,
    "WS_DISABLED": 0x08000000, "WS_CLIPSIBLINGS": 0x04000000, "WS_CLIPCHILDREN": 0x02000000,
    "WS_CAPTION": 0x00C00000, "WS_BORDER": 0x00800000, "WS_DLGFRAME": 0x00400000,
    "WS_VSCROLL": 0x00200000, "WS_HSCROLL": 0x00100000, "WS_SYSMENU": 0x00080000,
    "WS_THICKFRAME": 0x00040000, "WS_GROUP": 0x00020000, "WS_TABSTOP": 0x00010000,
    "DS_MODALFRAME": 0x80, "DS_SETFONT": 0x40, "DS_3DLOOK": 0x4, "DS_CONTROL": 0x400,
    "DS_CENTER": 0x800, "DS_SHELLFONT": 0x48,
    "BS_PUSHBUTTON": 0, "BS_DEFPUSHBUTTON": 1, "BS_CHECKBOX": 2, "BS_AUTOCHECKBOX": 3,
    "BS_RADIOBUTTON": 4, "BS_GROUPBOX": 7, "BS_AUTORADIOBUTTON": 9,
    "SS_LEFT": 0, "SS_CENTER": 1, "SS_RIGHT": 2, "SS_BLACKFRAME": 7, "SS_ETCHEDFRAME": 0x12,
    "SS_NOTIFY": 0x100, "SS_CENTERIMAGE": 0x200,
    "ES_LEFT": 0, "ES_MULTILINE": 4, "ES_AUTOHSCROLL": 0x80, "ES_READONLY": 0x800, "ES_NUMBER": 0x2000,
    "LBS_NOTIFY": 1, "LBS_SORT": 2, "LBS_OWNERDRAWFIXED": 0x10, "LBS_HASSTRINGS": 0x40,
    "LBS_NOINTEGRALHEIGHT": 0x100,
    "CBS_DROPDOWN": 2, "CBS_DROPDOWNLIST": 3, "CBS_AUTOHSCROLL": 0x40,
    "UDS_SETBUDDYINT": 2, "UDS_ALIGNRIGHT": 4, "UDS_AUTOBUDDY": 0x10, "UDS_ARROWKEYS": 0x20,
    "VK_BACK": 0x08, "VK_TAB": 0x09, "VK_RETURN": 0x0D, "VK_ESCAPE": 0x1B, "VK_SPACE": 0x20,
    "VK_INSERT": 0x2D, "VK_DELETE": 0x2E, "VK_F1": 0x70, "VK_F2": 0x71, "VK_F3": 0x72,
    "VK_F4": 0x73, "VK_F5": 0x74, "VK_F6": 0x75, "VK_F10": 0x79,
}
CONTROL_CLASSES = {"BUTTON": 0x80, "EDIT": 0x81, "STATIC": 0x82, "LISTBOX": 0x83,
                   "SCROLLBAR": 0x84, "COMBOBOX": 0x85}
MENU_STATES = {"CHECKED": 0x8, "GRAYED": 0x3, "DISABLED": 0x3, "DEFAULT": 0x1000}
MENU_TYPES = {"RADIOCHECK": 0x200, "MENUBREAK": 0x40, "MENUBARBREAK": 0x20}
ACCEL_FLAGS = {"VIRTKEY": 0x01, "NOINVERT": 0x02, "SHIFT": 0x04, "CONTROL": 0x08, "ALT": 0x10}
MAX_ART_SIDE = 1024


class Fault(Exception):
    pass


# ---------------------------------------------------------------- tokens

TOKEN = re.compile(r'\s+|//[^\n]*|#[^\n]*|"((?:[^"\\\n]|\\.)*)"|(0[xX][0-9A-Fa-f]+|-?\d+)|([A-Za-z_][A-Za-z0-9_]*)|([{}|;,])')
ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", '"': '"', "0": "\0"}


def unescape(text, where):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            if i + 1 >= len(text) or text[i + 1] not in ESCAPES:
                raise Fault("%s: unknown escape in \"%s\"" % (where, text))
            out.append(ESCAPES[text[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


class Tokens:
    def __init__(self, text, path):
        self.items, self.path, self.pos = [], path, 0
        line, at = 1, 0
        while at < len(text):
            m = TOKEN.match(text, at)
            if not m:
                raise Fault("%s:%d: unexpected character %r" % (path, line, text[at]))
            where = "%s:%d" % (path, line)
            if m.group(1) is not None:
                self.items.append(("str", unescape(m.group(1), where), where))
            elif m.group(2) is not None:
                self.items.append(("num", int(m.group(2), 0), where))
            elif m.group(3) is not None:
                self.items.append(("word", m.group(3), where))
            elif m.group(4) is not None:
                self.items.append(("punct", m.group(4), where))
            line += m.group(0).count("\n")
            at = m.end()

    def peek(self):
        return self.items[self.pos] if self.pos < len(self.items) else ("end", None, "%s:end" % self.path)

    def take(self, kind=None, value=None):
        tok = self.peek()
        if tok[0] == "end" or (kind and tok[0] != kind) or (value is not None and tok[1] != value):
            want = value if value is not None else kind
            raise Fault("%s: expected %s, found %s" % (tok[2], want, tok[1] if tok[0] != "end" else "the end"))
        self.pos += 1
        return tok

    def accept(self, kind, value=None):
        tok = self.peek()
        if tok[0] == kind and (value is None or tok[1] == value):
            self.pos += 1
            return True
        return False

    def where(self):
        return self.peek()[2]

    def number(self):
        """A number, a constant name, or several joined by '|'."""
        value = self.atom()
        while self.accept("punct", "|"):
            value |= self.atom()
        return value

    def atom(self):
        tok = self.take()
        if tok[0] == "num":
            return tok[1]
        if tok[0] == "word" and tok[1] in CONSTANTS:
            return CONSTANTS[tok[1]]
        raise Fault("%s: expected a number, found %s" % (tok[2], tok[1]))


# ---------------------------------------------------------------- art

def read_art(path):
    """A text pixel map: 'size W H', optional 'alpha', 'palette' lines of
    'C R G B [A]', then 'pixels' and H rows of W palette characters."""
    try:
        lines = open(path, encoding="utf-8").read().split("\n")
    except OSError as e:
        raise Fault("%s: cannot read: %s" % (path, e.strerror))
    width = height = None
    palette, rows, mode = {}, [], None
    for number, raw in enumerate(lines, 1):
        line = raw.rstrip("\r")
        where = "%s:%d" % (path, number)
        if mode == "pixels":
            if len(rows) < height:
                if len(line) != width:
                    raise Fault("%s: row of %d characters, the map is %d wide" % (where, len(line), width))
                for ch in line:
                    if ch not in palette:
                        raise Fault("%s: character %r is not in the palette" % (where, ch))
                rows.append(line)
            elif line.strip():
                raise Fault("%s: more rows than the map's height %d" % (where, height))
            continue
        if not line.strip() or line.startswith(";"):
            continue
        words = line.split()
        if words[0] == "size" and len(words) == 3:
            width, height = int(words[1]), int(words[2])
            if not (0 < width <= MAX_ART_SIDE and 0 < height <= MAX_ART_SIDE):
                raise Fault("%s: size out of bounds" % where)
        elif words[0] == "palette":
            mode = "palette"
        elif words[0] == "pixels":
            if width is None:
                raise Fault("%s: pixels before size" % where)
            mode = "pixels"
        elif mode == "palette" and len(line) >= 2 and line[1] == " ":
            values = [int(v) for v in line[2:].split()]
            if len(values) not in (3, 4) or any(v < 0 or v > 255 for v in values):
                raise Fault("%s: a palette entry is a character and R G B [A] from 0 to 255" % where)
            palette[line[0]] = tuple(values + [255] * (4 - len(values)))
        else:
            raise Fault("%s: cannot read %r" % (where, line))
    if width is None or len(rows) != height:
        raise Fault("%s: expected %s rows of pixels" % (path, height))
    return width, height, [[palette[ch] for ch in row] for row in rows]


def has_alpha(pixels):
    return any(p[3] != 255 for row in pixels for p in row)


def dib(width, height, pixels, force32=False, double_height=False):
    """BITMAPINFOHEADER, colour table and bottom-up rows: 32 bits with
    alpha, else 4 or 8 bits with a palette, else 24 bits."""
    colours = sorted({p[:3] for row in pixels for p in row})
    if force32 or has_alpha(pixels):
        bits, table = 32, []
    elif len(colours) <= 16:
        bits, table = 4, colours
    elif len(colours) <= 256:
        bits, table = 8, colours
    else:
        bits, table = 24, []
    index = {c: i for i, c in enumerate(table)}
    stride = (width * bits + 31) // 32 * 4
    body = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        if bits == 32:
            for r, g, b, a in row:
                line += bytes((b, g, r, a))
        elif bits == 24:
            for r, g, b, _ in row:
                line += bytes((b, g, r))
        elif bits == 8:
            line += bytes(index[p[:3]] for p in row)
        else:
            for x in range(0, width, 2):
                hi = index[row[x][:3]]
                lo = index[row[x + 1][:3]] if x + 1 < width else 0
                line.append(hi << 4 | lo)
        body += line + bytes(stride - len(line))
    if double_height:
        mask_stride = (width + 31) // 32 * 4
        for row in reversed(pixels):
            line = bytearray(mask_stride)
            for x, p in enumerate(row):
                if p[3] == 0:
                    line[x // 8] |= 0x80 >> (x % 8)
            body += line
    header = struct.pack("<IiiHHIIiiII", 40, width, height * (2 if double_height else 1), 1, bits, 0,
                         len(body), 0, 0, len(table), 0)
    colour_table = b"".join(bytes((b, g, r, 0)) for r, g, b in table)
    return header + colour_table + bytes(body)


def png(width, height, pixels):
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# ---------------------------------------------------------------- layouts

def utf16z(text):
    return text.encode("utf-16-le") + b"\0\0"


def pad4(data):
    return data + bytes(-len(data) % 4)


def menu_template(items):
    """Extended menu template: header (version 1, offset 4, help id), then
    items of type, state, id, flags (0x01 popup, 0x80 last) and text, each
    on a 4-byte boundary; a popup's items follow its help id."""
    def encode(entries):
        out = b""
        for i, item in enumerate(entries):
            flags = (0x80 if i == len(entries) - 1 else 0) | (0x01 if item["popup"] is not None else 0)
            record = struct.pack("<IIIH", item["type"], item["state"], item["id"], flags) + utf16z(item["text"])
            out += pad4(record)
            if item["popup"] is not None:
                out += struct.pack("<I", 0) + encode(item["popup"])
        return out
    return struct.pack("<HHI", 1, 4, 0) + encode(items)


def dialog_template(d):
    style = d["style"] | 0x40  # DS_SETFONT: the template names its font
    out = struct.pack("<IIHhhhh", style, d["exstyle"], len(d["controls"]), d["x"], d["y"], d["cx"], d["cy"])
    out += b"\0\0" + b"\0\0" + utf16z(d["caption"])
    out += struct.pack("<H", d["points"]) + utf16z(d["face"])
    for c in d["controls"]:
        out = pad4(out)
        out += struct.pack("<IIhhhhH", c["style"], c["exstyle"], c["x"], c["y"], c["cx"], c["cy"], c["id"])
        atom = CONTROL_CLASSES.get(c["class"].upper())
        out += struct.pack("<HH", 0xFFFF, atom) if atom else utf16z(c["class"])
        out += utf16z(c["text"]) + struct.pack("<H", 0)
    return out


def string_blocks(strings):
    blocks = {}
    for sid, text in strings.items():
        blocks.setdefault(sid // 16 + 1, [""] * 16)[sid % 16] = text
    out = {}
    for block, texts in blocks.items():
        data = b""
        for text in texts:
            encoded = text.encode("utf-16-le")
            data += struct.pack("<H", len(encoded) // 2) + encoded
        out[block] = data
    return out


# ---------------------------------------------------------------- parser

class Description:
    def __init__(self, path, root=None):
        self.path = path
        self.folder = root or os.path.dirname(os.path.abspath(path))
        self.defined = {}     # (kind, id) -> "file:line"
        self.strings = {}
        self.resources = []   # (type, name, bytes)
        self.faults = []
        try:
            text = open(path, encoding="utf-8").read()
        except OSError as e:
            raise Fault("%s: cannot read: %s" % (path, e.strerror))
        self.tokens = Tokens(text, path)

    def define(self, kind, ident, where):
        key = (kind, ident)
        if key in self.defined:
            raise Fault("%s: %s %s is defined twice (first at %s)" % (where, kind, show(ident), self.defined[key]))
        self.defined[key] = where

    def file(self, name, where):
        path = os.path.join(self.folder, name)
        try:
            with open(path, "rb") as f:
                return path, f.read()
        except OSError as e:
            raise Fault("%s: cannot read %s: %s" % (where, name, e.strerror))

    def ident(self):
        tok = self.tokens.take()
        if tok[0] == "num" and 0 < tok[1] <= 0xFFFF:
            return tok[1]
        if tok[0] == "str" and tok[1] and len(tok[1]) < 256:
            return tok[1].upper()
        raise Fault("%s: a resource id is 1 to 65535 or a quoted name, not %s" % (tok[2], tok[1]))

    def parse(self, collect=True):
        t = self.tokens
        while t.peek()[0] != "end":
            kind_tok = t.take("word")
            kind, where = kind_tok[1], kind_tok[2]
            if kind not in TYPE_NAMES:
                raise Fault("%s: unknown statement %s" % (where, kind))
            ident = self.ident()
            self.define(kind, ident, where)
            handler = getattr(self, "parse_" + kind.lower())
            handler(ident, where, collect)
            t.accept("punct", ";")

    def add(self, rtype, name, data):
        self.resources.append((rtype, name, bytes(data)))

    def parse_string(self, ident, where, collect):
        if not isinstance(ident, int):
            raise Fault("%s: a string's id is a number" % where)
        self.strings[ident] = self.tokens.take("str")[1]

    def parse_menu(self, ident, where, collect):
        # "MENU id LIKE other" repeats a menu defined earlier in the file.
        self.menus = getattr(self, "menus", {})
        if self.tokens.accept("word", "LIKE"):
            other = self.tokens.number()
            if other not in self.menus:
                raise Fault("%s: MENU %s is LIKE MENU %s, which is not defined before it"
                            % (where, show(ident), show(other)))
            items = self.menus[other]
        else:
            items = self.menu_items()
        self.menus[ident] = items
        if collect:
            self.add(RT_MENU, ident, menu_template(items))

    def menu_items(self):
        t = self.tokens
        t.take("punct", "{")
        items = []
        while not t.accept("punct", "}"):
            word = t.take("word")
            if word[1] == "SEPARATOR":
                items.append({"type": 0x800, "state": 0, "id": 0, "text": "", "popup": None})
            elif word[1] in ("ITEM", "POPUP"):
                popup = word[1] == "POPUP"
                ident = 0 if popup else t.number()
                text = t.take("str")[1]
                mtype, state = 0, 0
                while True:
                    t.accept("punct", "|")
                    tok = t.peek()
                    if tok[0] == "word" and tok[1] in MENU_STATES:
                        state |= MENU_STATES[tok[1]]
                    elif tok[0] == "word" and tok[1] in MENU_TYPES:
                        mtype |= MENU_TYPES[tok[1]]
                    else:
                        break
                    t.take()
                items.append({"type": mtype, "state": state, "id": ident, "text": text,
                              "popup": self.menu_items() if popup else None})
            else:
                raise Fault("%s: expected ITEM, POPUP or SEPARATOR" % word[2])
            t.accept("punct", ";")
        return items

    def parse_accelerators(self, ident, where, collect):
        t = self.tokens
        t.take("punct", "{")
        entries = []
        while not t.accept("punct", "}"):
            tok = t.take()
            if tok[0] == "str" and len(tok[1]) == 1:
                key = ord(tok[1])
            elif tok[0] == "num" or (tok[0] == "word" and tok[1] in CONSTANTS):
                key = tok[1] if tok[0] == "num" else CONSTANTS[tok[1]]
            else:
                raise Fault("%s: an accelerator's key is one quoted character, a number or a VK_ name" % tok[2])
            command = t.number()
            flags = 0
            while t.peek()[0] == "word" and t.peek()[1] in ACCEL_FLAGS:
                flags |= ACCEL_FLAGS[t.take()[1]]
                t.accept("punct", "|")
            if tok[0] == "str" and flags & 1:
                key = ord(tok[1].upper())
            entries.append((flags, key, command))
            t.accept("punct", ";")
        if not entries:
            raise Fault("%s: an accelerator table needs an entry" % where)
        data = b"".join(struct.pack("<HHHH", f | (0x80 if i == len(entries) - 1 else 0), k, c, 0)
                        for i, (f, k, c) in enumerate(entries))
        if collect:
            self.add(RT_ACCELERATOR, ident, data)

    def parse_toolbar(self, ident, where, collect):
        t = self.tokens
        width, height = t.number(), t.number()
        t.take("punct", "{")
        ids = []
        while not t.accept("punct", "}"):
            if t.accept("word", "SEPARATOR"):
                ids.append(0)
            else:
                ids.append(t.number())
            t.accept("punct", ",")
            t.accept("punct", ";")
        self.toolbars = getattr(self, "toolbars", {})
        self.toolbars[ident] = (width, height, sum(1 for i in ids if i), where)
        if collect:
            self.add(RT_TOOLBAR, ident, struct.pack("<HHHH", 1, width, height, len(ids)) +
                     b"".join(struct.pack("<H", i) for i in ids))

    def parse_bitmap(self, ident, where, collect):
        name = self.tokens.take("str")[1]
        if collect:
            w, h, px = read_art(self.file(name, where)[0])
            self.bitmap_sizes = getattr(self, "bitmap_sizes", {})
            self.bitmap_sizes[ident] = (w, h)
            self.add(RT_BITMAP, ident, dib(w, h, px))

    def parse_png(self, ident, where, collect):
        name = self.tokens.take("str")[1]
        if collect:
            w, h, px = read_art(self.file(name, where)[0])
            self.add("PNG", ident, png(w, h, px))

    def images(self, where):
        names = [self.tokens.take("str")[1]]
        while self.tokens.peek()[0] == "str":
            names.append(self.tokens.take("str")[1])
        return names

    def parse_icon(self, ident, where, collect):
        names = self.images(where)
        if not collect:
            return
        entries = b""
        for name in names:
            w, h, px = read_art(self.file(name, where)[0])
            if w > 256 or h > 256:
                raise Fault("%s: an icon image is at most 256 pixels on a side" % where)
            image_id = self.next_image_id()
            data = dib(w, h, px, force32=True, double_height=True)
            self.add(RT_ICON, image_id, data)
            entries += struct.pack("<BBBBHHIH", w % 256, h % 256, 0, 0, 1, 32, len(data), image_id)
        self.add(RT_GROUP_ICON, ident, struct.pack("<HHH", 0, 1, len(names)) + entries)

    def parse_cursor(self, ident, where, collect):
        name = self.tokens.take("str")[1]
        self.tokens.take("word", "HOTSPOT")
        hx, hy = self.tokens.number(), self.tokens.number()
        if not collect:
            return
        w, h, px = read_art(self.file(name, where)[0])
        if not (0 <= hx < w and 0 <= hy < h):
            raise Fault("%s: the hot spot (%d, %d) lies outside the %dx%d cursor" % (where, hx, hy, w, h))
        image_id = self.next_image_id()
        data = struct.pack("<HH", hx, hy) + dib(w, h, px, force32=True, double_height=True)
        self.add(RT_CURSOR, image_id, data)
        self.add(RT_GROUP_CURSOR, ident,
                 struct.pack("<HHH", 0, 2, 1) + struct.pack("<HHHHIH", w, h * 2, 1, 32, len(data), image_id))

    def next_image_id(self):
        self.image_ids = getattr(self, "image_ids", 0) + 1
        return self.image_ids

    def parse_textfile(self, ident, where, collect):
        name = self.tokens.take("str")[1]
        path, data = self.file(name, where)
        last = data.rfind(b"\r")
        rest = data[last + 1:] if last >= 0 else data
        if rest.startswith(b"\n"):
            rest = rest[1:]
        if rest:
            raise Fault("%s: TEXTFILE %s: the last line of %s has no carriage return, so a reader stops before it"
                        % (where, show(ident), path))
        if collect:
            self.add("TEXTFILE", ident, data)

    def parse_html(self, ident, where, collect):
        name = self.tokens.take("str")[1]
        data = self.file(name, where)[1]
        if collect:
            self.add(RT_HTML, ident, data)

    def parse_dialog(self, ident, where, collect):
        t = self.tokens
        d = {"x": t.number(), "y": t.number(), "cx": t.number(), "cy": t.number(),
             "style": 0x80C80000, "exstyle": 0, "caption": "", "points": 8, "face": "MS Shell Dlg", "controls": []}
        while t.peek()[0] == "word":
            word = t.take("word")[1]
            if word == "FONT":
                d["points"] = t.number()
                d["face"] = t.take("str")[1]
            elif word == "STYLE":
                d["style"] = t.number()
            elif word == "EXSTYLE":
                d["exstyle"] = t.number()
            elif word == "CAPTION":
                d["caption"] = t.take("str")[1]
            else:
                raise Fault("%s: unknown dialog option %s" % (t.where(), word))
        t.take("punct", "{")
        while not t.accept("punct", "}"):
            t.take("word", "CONTROL")
            # Every control is a child, and visible (WS_VISIBLE) unless its
            # style is followed by HIDDEN, as for a placeholder.
            c = {"text": t.take("str")[1], "id": t.number() & 0xFFFF, "class": t.take("str")[1],
                 "style": t.number() | 0x40000000}
            if not t.accept("word", "HIDDEN"):
                c["style"] |= 0x10000000
            c.update({"x": t.number(), "y": t.number(), "cx": t.number(),
                      "cy": t.number(), "exstyle": 0})
            if t.peek()[0] in ("num", "word") and t.peek()[1] != "CONTROL":
                c["exstyle"] = t.number()
            d["controls"].append(c)
            t.accept("punct", ";")
        if collect:
            self.add(RT_DIALOG, ident, dialog_template(d))

    def check_toolbars(self):
        """A tool bar's bitmap has its id and one cell of the bar's size per
        button: the icons are cut from it by the number of buttons."""
        faults = []
        sizes = getattr(self, "bitmap_sizes", {})
        for ident, (width, height, buttons, where) in sorted(getattr(self, "toolbars", {}).items(), key=lambda kv: str(kv[0])):
            if ident not in sizes:
                faults.append("%s: TOOLBAR %s has no BITMAP %s" % (where, show(ident), show(ident)))
            elif sizes[ident] != (width * buttons, height):
                faults.append("%s: BITMAP %s is %dx%d, but TOOLBAR %s needs %dx%d (%d buttons of %dx%d)"
                              % (where, show(ident), sizes[ident][0], sizes[ident][1], show(ident),
                                 width * buttons, height, buttons, width, height))
        return faults

    def finish(self):
        for block, data in sorted(string_blocks(self.strings).items()):
            self.add(RT_STRING, block, data)


def show(ident):
    return str(ident) if isinstance(ident, int) else '"%s"' % ident


# ---------------------------------------------------------------- checks

def check_against(mine, others):
    faults = []
    for other_path in others:
        other = Description(other_path)
        other.parse(collect=False)
        for key, where in sorted(mine.defined.items(), key=lambda kv: (kv[0][0], str(kv[0][1]))):
            if key in other.defined:
                faults.append("%s: duplicate resource: %s %s is defined in %s and in %s (%s)"
                              % (where, key[0], show(key[1]), mine.path, other_path, other.defined[key]))
    return faults


def check_required(mine, list_path):
    faults = []
    try:
        lines = open(list_path, encoding="utf-8").read().split("\n")
    except OSError as e:
        return ["%s: cannot read: %s" % (list_path, e.strerror)]
    for number, line in enumerate(lines, 1):
        words = line.split("#")[0].split()
        if not words:
            continue
        kind = words[0]
        if kind not in TYPE_NAMES:
            faults.append("%s:%d: unknown type %s" % (list_path, number, kind))
            continue
        for word in words[1:]:
            if re.fullmatch(r"\d+-\d+", word):
                lo, hi = (int(v) for v in word.split("-"))
                wanted = list(range(lo, hi + 1))
            elif word.isdigit():
                wanted = [int(word)]
            else:
                wanted = [word.upper()]  # a name as the resource has it, quotes included
            for ident in wanted:
                if (kind, ident) not in mine.defined:
                    faults.append("%s:%d: %s %s is required but %s does not define it"
                                  % (list_path, number, kind, show(ident), mine.path))
    return faults


# ---------------------------------------------------------------- output

def cxx_string(text):
    return '"' + "".join(c if 32 <= ord(c) < 127 and c not in '"\\?' else "\\%03o" % ord(c)
                         for c in text) + '"'


def emit(desc, module, function, header_name, application):
    lines = ["// Generated by tools/rescomp from %s; edit that file, not this one." % os.path.basename(desc.path),
             '#include "%s"' % header_name, "", '#include "platform/res/ResourceTable.h"', "",
             "namespace {", ""]
    index = []
    for n, (rtype, name, data) in enumerate(desc.resources):
        values = [str(b) for b in data] or ["0"]
        rows = [",".join(values[i:i + 24]) for i in range(0, len(values), 24)]
        lines.append("const unsigned char r%d[] = {\n    %s};" % (n, ",\n    ".join(rows)))
        tnum, tname = (rtype, "nullptr") if isinstance(rtype, int) else (0, cxx_string(rtype))
        nnum, nname = (name, "nullptr") if isinstance(name, int) else (0, cxx_string(name))
        index.append("    {%d, %s, %d, %s, %d, r%d, %d}," % (tnum, tname, nnum, nname, LANG, n, len(data)))
    lines += ["", "const win::ResourceEntry kEntries[] = {"] + index + ["};", "", "}  // namespace", "",
              "win::HINSTANCE %s()" % function, "{",
              "    return win::registerResourceModule(%s, %s, kEntries, sizeof kEntries / sizeof kEntries[0]);"
              % (cxx_string(module), "true" if application else "false"), "}", ""]
    return "\n".join(lines)


def emit_header(module, function):
    return "\n".join([
        "// Generated by tools/rescomp: registers the resources of the module \"%s\"." % module,
        "#pragma once", "", '#include "platform/window/WinTypes.h"', "",
        "// Registers the module once and answers its handle (the same on every call).",
        "win::HINSTANCE %s();" % function, ""])


def write_atomically(path, text):
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, exist_ok=True)
    temporary = "%s.tmp%d" % (path, os.getpid())
    try:
        with open(temporary, "w", encoding="utf-8") as f:
            f.write(text)
            f.flush()
            os.fsync(f.fileno())
        os.replace(temporary, path)
    finally:
        if os.path.exists(temporary):
            os.unlink(temporary)


def main(argv):
    parser = argparse.ArgumentParser(description="Compiles a .vres resource description into C++.")
    parser.add_argument("source")
    parser.add_argument("--module", required=True)
    parser.add_argument("--function", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--header", required=True)
    parser.add_argument("--header-include", default=None)
    parser.add_argument("--application", action="store_true")
    parser.add_argument("--against", action="append", default=[])
    parser.add_argument("--require")
    parser.add_argument("--root", help="folder that file names in the description start from "
                        "(default: the description's folder)")
    args = parser.parse_args(argv)
    try:
        desc = Description(args.source, args.root)
        desc.parse()
        desc.finish()
        faults = desc.check_toolbars() + check_against(desc, args.against)
        if args.require:
            faults += check_required(desc, args.require)
    except Fault as fault:
        faults = [str(fault)]
    except (ValueError, UnicodeDecodeError) as error:
        faults = ["%s: cannot read: %s" % (args.source, error)]
    if faults:
        for fault in faults:
            print("rescomp: " + fault, file=sys.stderr)
        return 1
    include = args.header_include or os.path.basename(args.header)
    write_atomically(args.header, emit_header(args.module, args.function))
    write_atomically(args.out, emit(desc, args.module, args.function, include, args.application))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
