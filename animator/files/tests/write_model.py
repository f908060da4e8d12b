#!/usr/bin/python3
"""Writes a model file ('FORM' '3DFL') from a Wavefront OBJ, independently of the suite's code.

Usage: write_model.py input.obj output.fac [group name]

The file holds the header group (version chunk and the 52-byte file information) and one group:
its header group with a 72-byte information block (counts, bounds, flags, name), the points as
big-endian float32 triples ('CORD') and the faces as element records ('ELEM') of kind 0 (up to four
corners) or kind 1 (more), with 1-based indices as wide as the point count needs.
"""
import struct
import sys


def chunk(tag, body):
    return tag + struct.pack('>I', len(body)) + body


def form(kind, body):
    return chunk(b'FORM', kind + body)


def index_width(n):
    if n < 256:
        return 1
    if n < 65536:
        return 2
    if n < 16777216:
        return 3
    return 4


def pack_index(value, width):
    return value.to_bytes(width, 'big')


def read_obj(path):
    points, faces = [], []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            if parts[0] == 'v':
                points.append(tuple(float(x) for x in parts[1:4]))
            elif parts[0] == 'f':
                faces.append([int(p.split('/')[0]) - 1 for p in parts[1:]])
    return points, faces


def main():
    source, target = sys.argv[1], sys.argv[2]
    name = (sys.argv[3] if len(sys.argv) > 3 else 'cube').encode('ascii')[:31]
    points, faces = read_obj(source)
    n = len(points)
    w = index_width(n)

    lo = [min(p[k] for p in points) for k in range(3)]
    hi = [max(p[k] for p in points) for k in range(3)]

    finf = struct.pack('>III', n, len(faces), 1) + struct.pack('>6f', *lo, *hi) + struct.pack('>I3f', 0, 0, 0, 0)
    header = form(b'FHDR', chunk(b'TVER', struct.pack('>ii', -1, 0)) + chunk(b'FINF', finf))

    ginf = struct.pack('>III', n, len(faces), 0) + struct.pack('>6f', *lo, *hi) + struct.pack('>I', 0x40000000)
    ginf += bytes([len(name)]) + name + bytes(31 - len(name))
    assert len(ginf) == 72

    cord = b''.join(struct.pack('>3f', *p) for p in points)
    elem = b''
    for face in faces:
        colour = bytes([255, 200, 100, 50])   # fourth component, red, green, blue
        if len(face) <= 4:
            corners = [v + 1 for v in face] + [0] * (4 - len(face))
            elem += bytes([0, 0]) + colour + b''.join(pack_index(v, w) for v in corners)
        else:
            indices = b''.join(pack_index(v + 1, w) for v in face)
            word = bytes([100, 50, 200, 255])  # blue, green, red, fourth from the top byte
            elem += bytes([0, 1]) + struct.pack('>I', 8 + len(indices)) + word + struct.pack('>I', 0) + indices

    group = form(b'GRUP', form(b'GHDR', chunk(b'GINF', ginf)) + chunk(b'CORD', cord) + chunk(b'ELEM', elem))
    with open(target, 'wb') as f:
        f.write(form(b'3DFL', header + group))


if __name__ == '__main__':
    main()
