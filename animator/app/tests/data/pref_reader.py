#!/usr/bin/env python3
"""Lists the sections of a preferences file: one line per section, "tag version size".

Reads the file independently of the program: the header chunks 'sgtr' ('pref') and 'vers', then the 'pref'
chunk's members, with big-endian chunk framing and no padding.
"""
import struct
import sys

try:
    import warnings
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        import chunk
except ImportError:  # removed from newer Pythons: the same framing by hand
    chunk = None


def chunks(data):
    position = 0
    while position + 8 <= len(data):
        tag, size = struct.unpack(">4sI", data[position:position + 8])
        yield tag.decode("latin-1"), data[position + 8:position + 8 + size]
        position += 8 + size


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    if chunk is not None:
        import io
        stream = io.BytesIO(data)
        top = []
        while True:
            try:
                c = chunk.Chunk(stream, align=False, bigendian=True, inclheader=False)
            except EOFError:
                break
            top.append((c.getname().decode("latin-1"), c.read()))
    else:
        top = list(chunks(data))
    assert top[0][0] == "sgtr" and top[0][1] == b"pref", "signature"
    assert top[1][0] == "vers", "version chunk"
    print("vers %08x" % struct.unpack(">I", top[1][1])[0])
    assert top[2][0] == "pref", "pref chunk"
    for tag, body in chunks(top[2][1]):
        print("%s %d %d" % (tag, body[0], len(body)))


if __name__ == "__main__":
    main(sys.argv[1])
