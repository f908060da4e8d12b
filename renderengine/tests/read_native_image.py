#!/usr/bin/python3
"""Independent reader of the suite's native image files, written from the file format alone.

Prints one line "count N", then per image a line
  "frame <depth> <kind> <alpha> <compression> <width> <height> <length> <colours> <index> <near> <far>"
followed by "palette <hex>" and "pixels <hex>", where the pixels are given per pixel as:
  1 bit: one byte 0 or 1 (1 = black); 8 bits: the stored byte; 16 bits: the big-endian word;
  24 bits: red, green, blue (alpha, red, green, blue when the alpha bits are 8); float depth: the float's bytes.
Run-length data is read as one continuous packet stream per image, so it does not matter whether the
writer ended its packets at the end of each row, each band or the image.
"""
import struct
import sys


def decode_packets(data, unit, values):
    out = bytearray()
    i = 0
    while len(out) < values * unit:
        if i >= len(data):
            raise ValueError("pixel data ends inside the image")
        n = data[i]
        i += 1
        if n < 128:
            out += data[i:i + unit] * (n + 1)
            i += unit
        else:
            k = n - 127
            out += data[i:i + unit * k]
            i += unit * k
    if len(out) != values * unit:
        raise ValueError("a packet runs past the end of the image")
    if i != len(data):
        raise ValueError("%d bytes of pixel data left over" % (len(data) - i))
    return bytes(out)


def main(path):
    blob = open(path, "rb").read()
    version, count = struct.unpack_from(">hI", blob, 0)
    if version != 5:
        raise ValueError("version %d" % version)
    print("count", count)
    at = 6
    for _ in range(count):
        (time, top, left, bottom, right, depth, kind, t2, l2, b2, r2, compression, alpha, length,
         colours, index) = struct.unpack_from(">f4hBB4hBBIHH", blob, at)
        at += struct.calcsize(">f4hBB4hBBIHH")
        width, height = right - left, bottom - top
        near = far = 0.0
        palette = b""
        if kind == 2:
            _, near, far = struct.unpack_from(">3f", blob, at)
            at += 12
        else:
            palette = blob[at:at + 3 * colours]
            at += 3 * colours
        data = blob[at:at + length]
        if len(data) != length:
            raise ValueError("file ends inside the pixel data")
        at += length
        if depth == 1:
            unit, per_row = 1, (width + 7) // 8
        elif depth == 8:
            unit, per_row = 1, width
        elif depth == 16:
            unit, per_row = 2, width
        elif kind == 2:
            unit, per_row = 4, width
        elif alpha == 8:
            unit, per_row = 4, width
        else:
            unit, per_row = 3, width
        if compression == 1:
            raw = decode_packets(data, unit, per_row * height)
        else:
            raw = data
        if depth == 1:
            pixels = bytearray()
            for y in range(height):
                row = raw[y * per_row:(y + 1) * per_row]
                for x in range(width):
                    pixels.append((row[x // 8] >> (7 - x % 8)) & 1)
            raw = bytes(pixels)
        print("frame", depth, kind, alpha, compression, width, height, length, colours, index,
              repr(near), repr(far))
        print("palette", palette.hex() or "-")
        print("pixels", raw.hex() or "-")
    if at != len(blob):
        raise ValueError("%d bytes after the last image" % (len(blob) - at))


if __name__ == "__main__":
    main(sys.argv[1])
