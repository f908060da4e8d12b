#!/usr/bin/python3
"""Independent reader of a movie file's movie atom: prints the movie header's time scale, poster time,
selection time and duration and current time, every user data item as "item TYPE HEX", and with --tracks for
every track "track ID FLAGS HANDLER SCALE DURATION WIDTH HEIGHT", its sample descriptions as "description TYPE HEX",
its sample durations as "durations D..." and, for a track whose first sample has at most 64 bytes, that
sample as "sample HEX".

Usage: read_movie_atoms.py [--tracks] FILE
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


def main(path, tracks):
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
    for a, s in children.get("trak", []) if tracks else []:
        track(blob, a, s)


def child(blob, at, size, kind):
    for k, a, s in atoms(blob, at + 8, at + size):
        if k == kind:
            return a, s
    raise ValueError("no %s atom" % kind)


def track(blob, at, size):
    tkhd, _ = child(blob, at, size, "tkhd")
    flags = struct.unpack_from(">I", blob, tkhd + 8)[0] & 0xFFFFFF
    ident = struct.unpack_from(">I", blob, tkhd + 20)[0]
    width, height = struct.unpack_from(">II", blob, tkhd + 84)
    mdia = child(blob, at, size, "mdia")
    mdhd, _ = child(blob, *mdia, "mdhd")
    scale, duration = struct.unpack_from(">II", blob, mdhd + 20)
    hdlr, _ = child(blob, *mdia, "hdlr")
    handler = blob[hdlr + 16:hdlr + 20].decode("latin-1")
    print("track", ident, flags, handler, scale, duration, width >> 16, height >> 16)
    stbl = child(blob, *child(blob, *mdia, "minf"), "stbl")
    stsd, stsd_size = child(blob, *stbl, "stsd")
    count = struct.unpack_from(">I", blob, stsd + 12)[0]
    d = stsd + 16
    for _ in range(count):
        dsize, dtype = struct.unpack_from(">I4s", blob, d)
        print("description", dtype.decode("latin-1"), blob[d:d + dsize].hex())
        d += dsize
    stts, _ = child(blob, *stbl, "stts")
    durations = []
    for i in range(struct.unpack_from(">I", blob, stts + 12)[0]):
        n, delta = struct.unpack_from(">II", blob, stts + 16 + 8 * i)
        durations += [delta] * n
    print("durations", *durations)
    stsz, _ = child(blob, *stbl, "stsz")
    common, samples = struct.unpack_from(">II", blob, stsz + 12)
    first = common if common else (struct.unpack_from(">I", blob, stsz + 20)[0] if samples else 0)
    stco, _ = child(blob, *stbl, "stco")
    if samples and first <= 64:
        offset = struct.unpack_from(">I", blob, stco + 16)[0]
        print("sample", blob[offset:offset + first].hex())


if __name__ == "__main__":
    main(sys.argv[-1], "--tracks" in sys.argv[1:-1])
