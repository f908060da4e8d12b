#!/usr/bin/env python3
"""Independent reader of swatch collection and single swatch files.

Walks the big-endian blocks (4-byte tag, int32 content size, content, no padding) and prints one line
per set: the name, a colon, then the colours as r,g,b separated by blanks. Exits 1 on any framing fault.
"""
import struct
import sys


def blocks(data, start, end):
    pos = start
    while pos < end:
        if end - pos < 8:
            raise ValueError("block header cut short at %d" % pos)
        tag = data[pos:pos + 4].decode("ascii")
        (size,) = struct.unpack(">i", data[pos + 4:pos + 8])
        if size < 0 or pos + 8 + size > end:
            raise ValueError("block %s at %d overruns its parent" % (tag, pos))
        yield tag, pos + 8, size
        pos += 8 + size


def read_set(data, start, size):
    end = start + size
    assert data[start] >= 1, "set block version"
    tag, name_start, name_size = next(blocks(data, start + 1, end))
    assert tag == "strg" and data[name_start] == 1
    name = data[name_start + 1:name_start + name_size].decode("mac_roman")
    pos = name_start + name_size
    (count,) = struct.unpack(">I", data[pos:pos + 4])
    pos += 4
    assert pos + 3 * count == end, "colours fill the set block exactly"
    colours = [tuple(data[pos + 3 * i:pos + 3 * i + 3]) for i in range(count)]
    return name, colours


def main(path):
    data = open(path, "rb").read()
    top = list(blocks(data, 0, len(data)))
    tags = [t for t, _, _ in top]
    assert tags[:2] == ["sgtr", "vers"], tags
    signature = data[top[0][1]:top[0][1] + 4].decode("ascii")
    (version,) = struct.unpack(">I", data[top[1][1]:top[1][1] + 4])
    print("signature %s version %08X" % (signature, version))
    tag, start, size = top[2]
    sets = []
    if tag == "swcc":
        assert data[start] == 1
        (n,) = struct.unpack(">I", data[start + 1:start + 5])
        inner = list(blocks(data, start + 5, start + size))
        assert len(inner) == n and all(t == "swch" for t, _, _ in inner)
        sets = [read_set(data, s, z) for _, s, z in inner]
    elif tag == "swch":
        sets = [read_set(data, start, size)]
    for name, colours in sets:
        print("%s: %s" % (name, " ".join("%d,%d,%d" % c for c in colours)))


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except (ValueError, AssertionError, IndexError, struct.error) as fault:
        print("bad file: %s" % fault, file=sys.stderr)
        sys.exit(1)
