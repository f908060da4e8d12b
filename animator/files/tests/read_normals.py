#!/usr/bin/env python3
"""Reads the points and vertex normals of every group of a model file, walking its chunks from the
format alone (big-endian tag, signed 32-bit size, then the body; a FORM's body starts with its type;
no pad bytes), and reports how far each normal is from the normalised position of its point."""
import math
import struct
import sys


def chunks(data, start, end):
    pos = start
    while pos + 8 <= end:
        tag = data[pos:pos + 4].decode('latin-1')
        size = struct.unpack('>i', data[pos + 4:pos + 8])[0]
        if size < 0 or pos + 8 + size > end:
            raise ValueError('chunk %s at %d runs past its parent' % (tag, pos))
        yield tag, pos + 8, size
        pos += 8 + size


def groups(data, start, end):
    for tag, body, size in chunks(data, start, end):
        if tag != 'FORM':
            continue
        kind = data[body:body + 4].decode('latin-1')
        if kind == 'GRUP':
            yield body + 4, body + size
        else:
            yield from groups(data, body + 4, body + size)


def triples(data, body, size):
    return [struct.unpack('>3f', data[p:p + 12]) for p in range(body, body + size, 12)]


def main():
    data = open(sys.argv[1], 'rb').read()
    worst, shortest, longest, count = 0.0, 2.0, 0.0, 0
    for start, end in groups(data, 0, len(data)):
        found = {tag: (body, size) for tag, body, size in chunks(data, start, end)}
        points = triples(data, *found['CORD'])
        normals = triples(data, *found['NVRT'])
        if len(points) != len(normals):
            raise ValueError('%d points but %d normals' % (len(points), len(normals)))
        for p, n in zip(points, normals):
            lp = math.sqrt(sum(c * c for c in p))
            ln = math.sqrt(sum(c * c for c in n))
            shortest, longest = min(shortest, ln), max(longest, ln)
            cosine = sum(a * b for a, b in zip(p, n)) / (lp * ln)
            worst = max(worst, math.degrees(math.acos(max(-1.0, min(1.0, cosine)))))
            count += 1
    print('points: %d' % count)
    print('shortest: %.9f' % shortest)
    print('longest: %.9f' % longest)
    print('worst_degrees: %.6f' % worst)


main()
