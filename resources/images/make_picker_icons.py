#!/usr/bin/env python3
"""Writes the colour pickers' 24 x 24 icons (ARGB, HSV, CMYK, mixer) as PNG files beside this script."""
import colorsys
import os
import struct
import zlib

SIZE = 24


def write_png(path, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def framed(colour_at):
    """A one-pixel dark frame around a field painted by colour_at(x, y) over 0..1."""
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            if x in (0, SIZE - 1) or y in (0, SIZE - 1):
                row.append((64, 64, 64))
            else:
                r, g, b = colour_at((x - 1) / (SIZE - 3), (y - 1) / (SIZE - 3))
                row.append((round(r * 255), round(g * 255), round(b * 255)))
        rows.append(row)
    return rows


def bars(colours):
    def at(x, y):
        band = min(int(y * len(colours)), len(colours) - 1)
        c = colours[band]
        return tuple(1 - x * (1 - ch) for ch in c)  # from white to the full colour
    return at


def hsv(x, y):
    return colorsys.hsv_to_rgb(x, 1 - y * 0.8, 1.0)


def mixer(x, y):
    if y > 7 / 8:
        return (x, x, x)
    return colorsys.hls_to_rgb(x, 1 - y * 8 / 7, 1.0)


here = os.path.dirname(os.path.abspath(__file__))
icons = {
    "picker-rgb-900.png": framed(bars([(1, 0, 0), (0, 1, 0), (0, 0, 1)])),
    "picker-hsv-901.png": framed(hsv),
    "picker-cmyk-902.png": framed(bars([(0, 1, 1), (1, 0, 1), (1, 1, 0), (0, 0, 0)])),
    "picker-mixer-903.png": framed(mixer),
}
for name, pixels in icons.items():
    write_png(os.path.join(here, name), pixels)
