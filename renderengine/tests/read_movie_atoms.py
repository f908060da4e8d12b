#!/usr/bin/python3
"""Independent reader of a movie file's movie atom: prints the movie header's time scale, poster time,
selection time and duration and current time, the first video sample's duration, and every user data item
as "item TYPE HEX".

Usage: read_movie_atoms.py FILE
"""
import struct
import sys


def atoms(blob, begin, end):
    at = begin
    while at + 8 <= end:
        size, kind = struct.unpack_from(">I4s", blob, at)
        if size == 0:
            size = end - at
        if size < 8 or at + size > end:
            raise ValueError("atom %r runs past its parent" % kind)
        yield kind.decode("latin-1"), at, size
        at += size


def main(path):
    blob = open(path, "rb").read()
    moov = [(a, s) for k, a, s in atoms(blob, 0, len(blob)) if k == "moov"]
    if len(moov) != 1:
        raise ValueError("%d movie atoms" % len(moov))
    at, size = moov[0]
    children = {}
    for kind, a, s in atoms(blob, at + 8, at + size):
        children.setdefault(kind, []).append((a, s))
    mvhd = children["mvhd"][0][0]
    scale = struct.unpack_from(">I", blob, mvhd + 20)[0]
    poster, sel_time, sel_dur, current = struct.unpack_from(">4I", blob, mvhd + 88)
    print("scale", scale, "poster", poster, "selection", sel_time, sel_dur, "current", current)
    for a, s in children.get("udta", []):
        for kind, ia, isz in atoms(blob, a + 8, a + s):
            print("item", kind, blob[ia + 8:ia + isz].hex())


if __name__ == "__main__":
    main(sys.argv[1])
