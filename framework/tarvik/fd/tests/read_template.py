#!/usr/bin/env python3
"""Reads an in-memory dialog template (DLGTEMPLATE header and DLGITEMTEMPLATE items, little-endian)
from a file and prints one line for the header and one per item, independently of the code that
wrote it. Fields are separated by tabs:
  header style=0x... exstyle=0x... count=N x=.. y=.. cx=.. cy=.. points=.. face=...
  item style=0x... exstyle=0x... x=.. y=.. cx=.. cy=.. id=.. klass=0x.... title=... extra=N
"""
import struct
import sys


def read_text(data, at):
    units = []
    while True:
        (unit,) = struct.unpack_from("<H", data, at)
        at += 2
        if unit == 0:
            return "".join(chr(u) for u in units), at
        units.append(unit)


def emit(kind, **fields):
    print("\t".join([kind] + [f"{key}={value}" for key, value in fields.items()]))


def main(path):
    data = open(path, "rb").read()
    style, exstyle, count, x, y, cx, cy = struct.unpack_from("<IIHhhhh", data, 0)
    at = 18
    menu, klass, title = struct.unpack_from("<HHH", data, at)
    at += 6
    if menu or klass or title:
        raise SystemExit("menu, class and title must be empty")
    points = None
    face = ""
    if style & 0x40:
        (points,) = struct.unpack_from("<h", data, at)
        at += 2
        face, at = read_text(data, at)
    emit("header", style=f"0x{style:08X}", exstyle=f"0x{exstyle:X}", count=count, x=x, y=y, cx=cx, cy=cy,
         points=points, face=face)
    for _ in range(count):
        at = (at + 3) & ~3
        istyle, iexstyle, ix, iy, icx, icy, iid = struct.unpack_from("<IIhhhhH", data, at)
        at += 18
        (marker,) = struct.unpack_from("<H", data, at)
        if marker != 0xFFFF:
            raise SystemExit("item class must be a predefined class number")
        (iclass,) = struct.unpack_from("<H", data, at + 2)
        at += 4
        ititle, at = read_text(data, at)
        (extra,) = struct.unpack_from("<H", data, at)
        at += 2 + extra
        emit("item", style=f"0x{istyle:08X}", exstyle=f"0x{iexstyle:X}", x=ix, y=iy, cx=icx, cy=icy, id=iid,
             klass=f"0x{iclass:04X}", title=ititle, extra=extra)
    if at > len(data):
        raise SystemExit("template ends early")


if __name__ == "__main__":
    main(sys.argv[1])
