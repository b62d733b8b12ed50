#!/usr/bin/env python3
"""Writes the test images of the drawing layer into a folder: PNG files of one
colour and DDS files (DXT1, DXT3, DXT5; 2D and cube maps; with mipmaps).

    make-test-images.py FOLDER

Every image is made here, so tests never depend on copied pictures."""
import os
import struct
import sys
import zlib

from contentfiles import folder_argument, write


def png(path, width, height, pixel):
    """One colour; pixel is (r, g, b) or (r, g, b, a)."""
    channels = len(pixel)
    row = b"\x00" + bytes(pixel) * width
    raw = row * height

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    colour_type = 2 if channels == 3 else 6
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    write(os.path.dirname(path), os.path.basename(path), data)


def dds(path, fourcc, width, height, levels, cube, block):
    """Every 4 x 4 block of every face and level is `block`."""
    block_bytes = len(block)
    faces = 6 if cube else 1
    flags = 0x1007 | (0x20000 if levels > 1 else 0)
    header = bytearray(128)
    header[0:4] = b"DDS "
    struct.pack_into("<IIIII", header, 4, 124, flags, height, width, 0)
    struct.pack_into("<I", header, 28, levels)
    struct.pack_into("<II", header, 76, 32, 4)
    header[84:88] = fourcc
    struct.pack_into("<I", header, 108, 0x1000 | (0x400008 if levels > 1 else 0))
    struct.pack_into("<I", header, 112, 0xFE00 if cube else 0)
    data = bytearray()
    for _ in range(faces):
        w, h = width, height
        for _ in range(levels):
            data += block * (((w + 3) // 4) * ((h + 3) // 4))
            w, h = max(1, w // 2), max(1, h // 2)
    assert len(data) % block_bytes == 0
    write(os.path.dirname(path), os.path.basename(path), bytes(header) + bytes(data))


# A DXT1 block whose two end colours are pure red (RGB565 0xF800), every texel the first.
RED_DXT1 = struct.pack("<HHI", 0xF800, 0xF800, 0)
# DXT3 and DXT5: opaque alpha, then the red colour block.
RED_DXT3 = b"\xff" * 8 + RED_DXT1
RED_DXT5 = b"\xff\xff" + b"\x00" * 6 + RED_DXT1


USAGE = "usage: make-test-images.py FOLDER\nWrites PNG and DDS test images of the drawing layer into FOLDER.\n"


def main():
    folder = folder_argument(USAGE)
    os.makedirs(folder, exist_ok=True)
    png(os.path.join(folder, "red8x8.png"), 8, 8, (255, 0, 0))
    png(os.path.join(folder, "odd100x60.png"), 100, 60, (10, 20, 30))
    png(os.path.join(folder, "alpha4x4.png"), 4, 4, (100, 200, 50, 77))
    for index, suffix in enumerate(["ft", "bk", "up", "dn", "rt", "lf"]):
        png(os.path.join(folder, "sky%s.png" % suffix), 8, 8, (10 * (index + 1), 0, 0))
    dds(os.path.join(folder, "red_dxt1.dds"), b"DXT1", 4, 4, 1, False, RED_DXT1)
    dds(os.path.join(folder, "red_dxt3_mips.dds"), b"DXT3", 16, 16, 5, False, RED_DXT3)
    dds(os.path.join(folder, "sky_dxt5_cube.dds"), b"DXT5", 512, 512, 10, True, RED_DXT5)


if __name__ == "__main__":
    main()
