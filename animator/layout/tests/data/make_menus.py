#!/usr/bin/env python3
"""Writes menu resource fixtures ('FMNU' record bytes, big-endian) into the folder given, one file per menu id."""
import os
import struct
import sys


def text(s):
    b = s.encode("mac_roman")
    return struct.pack(">B", len(b)) + b


def item(kind, command=0, data=b""):
    return struct.pack(">II4s", command, 0, kind.encode()) + data


def menu(items, count=None):
    return struct.pack(">II", 0, len(items) if count is None else count) + b"".join(items)


def main(folder):
    menus = {
        250: menu([item("stnd", 0, text("Alpha")),
                   item("sept"),
                   item("stnd", 0, text("Gamma")),
                   item("stnd", 0x12345, text("Delta")),
                   item("scut", 0, text("Save") + b"S\0\0\0"),
                   item("icon", 0, text("Grid") + struct.pack(">II", 130, 0)),
                   item("subm", 0, text("More") + struct.pack(">i", 251)),
                   item("stnd", 0, text("A" * 40))]),
        251: menu([item("stnd", 0, text("Inner"))]),
        # A submenu that names its own menu.
        252: menu([item("stnd", 0, text("Again")), item("subm", 0, text("Self") + struct.pack(">i", 252))]),
        # Four items promised, the third cut in its text.
        253: menu([item("stnd", 0, text("One")), item("stnd", 0, text("Two")),
                   item("stnd", 0, text("Three"))[:-2]], count=4),
        # A count far larger than the data.
        254: menu([item("stnd", 0, text("Only"))], count=0x7FFFFFFF),
        # A separator first.
        255: menu([item("sept"), item("stnd", 0, text("After"))]),
    }
    for number, data in menus.items():
        with open(os.path.join(folder, "%d.fmnu" % number), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
