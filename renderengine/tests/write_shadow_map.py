#!/usr/bin/env python3
"""Writes a depth-key map file the way an outside producer would, independently of the engine.

usage: write_shadow_map.py PATH VERSION LEFT TOP WIDTH HEIGHT [TRIM]

Header big-endian: int16 version (1 or 2), int32 kind 1, int32 data size, four int16 top, left, bottom,
right, 16 doubles view matrix, (version 1 only) 16 more doubles, seven doubles (near, perspective, scale,
centre x, centre y, x scale, y scale), two floats (near key, far key). Then height rows of width
little-endian floats. TRIM drops that many bytes from the end of the file.

The keys: texel (i, j) holds -1 / (10 + 0.25 i + 0.5 j), except every seventh texel, which sees nothing (0).
"""
import struct
import sys


def key(i, j):
    if (i + 3 * j) % 7 == 0:
        return 0.0
    return -1.0 / (10.0 + 0.25 * i + 0.5 * j)


def main():
    path = sys.argv[1]
    version, left, top, width, height = (int(v) for v in sys.argv[2:7])
    trim = int(sys.argv[7]) if len(sys.argv) > 7 else 0
    matrix = [1.0, 0.0, 0.0, 0.0,
              0.0, 1.0, 0.0, 0.0,
              0.0, 0.0, 1.0, 0.0,
              0.5, -2.0, 3.0, 1.0]
    values = [0.75, 1.0, 2.0, left + width / 2.0, top + height / 2.0, 1.5, 1.25]
    out = bytearray()
    out += struct.pack('>hii', version, 1, width * 4 * height)
    out += struct.pack('>4h', top, left, top + height, left + width)
    out += struct.pack('>16d', *matrix)
    if version == 1:
        out += struct.pack('>16d', *[9.0] * 16)
    out += struct.pack('>7d', *values)
    out += struct.pack('>2f', -0.1, -0.001)
    for j in range(height):
        for i in range(width):
            out += struct.pack('<f', key(i, j))
    if trim:
        out = out[:-trim]
    with open(path, 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main()
