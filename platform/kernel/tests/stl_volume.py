#!/usr/bin/env python3
"""Reads a binary STL with struct alone and prints its triangle count and the volume it encloses."""
import struct
import sys

with open(sys.argv[1], "rb") as f:
    data = f.read()
(count,) = struct.unpack_from("<I", data, 80)
if len(data) != 84 + 50 * count:
    sys.exit("size %d does not match %d triangles" % (len(data), count))
volume = 0.0
for i in range(count):
    v = struct.unpack_from("<12fH", data, 84 + 50 * i)
    a, b, c = v[3:6], v[6:9], v[9:12]
    # The signed volume of the tetrahedron with the origin.
    volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0])) / 6
print(count, repr(volume))
