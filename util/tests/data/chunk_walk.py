#!/usr/bin/python3
"""Independent walker of chunk files: big-endian tag and size, no pad bytes, 'FORM' bodies begin
with a 4-byte group type. Prints one line per chunk: indentation by depth, tag, body size and, for
groups, the type. Exits 1 when a size does not fit its parent."""
import struct
import sys


def walk(data, start, end, depth, out):
    pos = start
    while pos < end:
        if end - pos < 8:
            raise ValueError("header cut short at %d" % pos)
        tag, size = struct.unpack(">4sI", data[pos:pos + 8])
        body = pos + 8
        if body + size > end:
            raise ValueError("chunk %r at %d runs past its parent" % (tag, pos))
        if tag == b"FORM":
            (kind,) = struct.unpack(">4s", data[body:body + 4])
            out.append("%s%s %d %s" % ("  " * depth, tag.decode("latin-1"), size - 4, kind.decode("latin-1")))
            walk(data, body + 4, body + size, depth + 1, out)
        else:
            out.append("%s%s %d" % ("  " * depth, tag.decode("latin-1"), size))
        pos = body + size


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    out = []
    try:
        walk(data, 0, len(data), 0, out)
    except ValueError as e:
        print(e, file=sys.stderr)
        return 1
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
