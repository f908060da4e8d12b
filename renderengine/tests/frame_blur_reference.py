#!/usr/bin/python3
"""Independent reference of the frame blur: reads a native image file of n frames and prints the blended
frame as hex (alpha, red, green, blue per pixel), with trapezoid weights and integer division.

Usage: frame_blur_reference.py FILE RADIUS
"""
import struct
import sys

from read_native_image import decode_packets


def frames(path):
    blob = open(path, "rb").read()
    version, count = struct.unpack_from(">hI", blob, 0)
    at = 6
    out = []
    for _ in range(count):
        fields = struct.unpack_from(">f4hBB4hBBIHH", blob, at)
        at += struct.calcsize(">f4hBB4hBBIHH")
        top, left, bottom, right, depth, kind = fields[1:7]
        alpha, length, colours = fields[12], fields[13], fields[14]
        width, height = right - left, bottom - top
        at += 3 * colours
        unit = 4 if alpha == 8 else 3
        raw = decode_packets(blob[at:at + length], unit, width * height)
        at += length
        pixels = []
        for i in range(width * height):
            p = raw[i * unit:(i + 1) * unit]
            pixels.append(tuple(p) if unit == 4 else (255,) + tuple(p))
        out.append((pixels, unit == 4))
    return out


def weight(i, n, r):
    if i < r:
        return i + 1
    if i + r < n:
        return r + 1
    return n - i


def main(path, radius):
    images = frames(path)
    n = len(images)
    r = min(radius, n // 2)
    acc = list(images[0][0])
    with_alpha = images[0][1]
    total = weight(0, n, r)
    for i in range(1, n):
        w = weight(i, n, r)
        for k, new in enumerate(images[i][0]):
            old = acc[k]
            if not with_alpha:
                acc[k] = (255,) + tuple((old[c] * total + new[c] * w) // (total + w) for c in (1, 2, 3))
            elif new[0] == 0:
                acc[k] = (old[0] * total // (total + w),) + old[1:]
            elif old[0] == 0:
                acc[k] = (new[0] * w // (total + w),) + new[1:]
            else:
                p, q = new[0] * w, old[0] * total
                acc[k] = ((p + q) // (total + w),) + tuple((old[c] * q + new[c] * p) // (p + q) for c in (1, 2, 3))
        total += w
    print(bytes(b for px in acc for b in px).hex())


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
