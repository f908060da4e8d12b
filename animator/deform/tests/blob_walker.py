#!/usr/bin/python3
"""Decodes a deformation blob (big-endian, as written) into its chunk tree, one chunk a line, indented by
depth: tag, content length, and for class records their main fields. Written from the blob layout alone."""
import struct
import sys

CONTAINERS = {b"OBCT", b"HEAD", b"REGN", b"DFRM"}


def describe(tag, content):
    if tag == b"HCLS":
        fmt, flags = struct.unpack(">ii", content[:8])
        return " format=%d flags=%d" % (fmt, flags)
    if tag == b"RCLS":
        rid = struct.unpack(">i", content[:4])[0]
        low = struct.unpack(">3d", content[88:112])
        high = struct.unpack(">3d", content[112:136])
        return " id=%d low=%s high=%s" % (rid, ",".join("%g" % v for v in low), ",".join("%g" % v for v in high))
    if tag == b"DCLS":
        kind = struct.unpack(">h", content[8:10])[0]
        amount = struct.unpack(">d", content[16:24])[0]
        axis = struct.unpack(">b", content[24:25])[0]
        return " type=%d amount=%g axis=%d enable=%d%d%d" % (kind, amount, axis, *content[25:28])
    return ""


def walk(data, at, end, depth, lines):
    while at < end:
        if end - at < 8:
            raise ValueError("chunk header cut short at %d" % at)
        tag = data[at:at + 4]
        length = struct.unpack(">I", data[at + 4:at + 8])[0]
        if length > end - at - 8:
            raise ValueError("chunk %s at %d reaches past its parent" % (tag.decode(), at))
        content = data[at + 8:at + 8 + length]
        lines.append("  " * depth + "%s %d%s" % (tag.decode(), length, describe(tag, content)))
        if tag in CONTAINERS:
            walk(data, at + 8, at + 8 + length, depth + 1, lines)
        at += 8 + length


def main():
    data = open(sys.argv[1], "rb").read()
    version, marker, size, zero = struct.unpack(">iBxxxii", data[:16])
    lines = ["version=%d marker=%d size=%d" % (version, marker, size)]
    walk(data, 16, size, 0, lines)
    print("\n".join(lines))


if __name__ == "__main__":
    main()
