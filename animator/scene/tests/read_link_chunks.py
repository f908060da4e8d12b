"""Decodes the 'hlnk' and 'hcns' chunk groups in a file, written from the format alone.

A group is 'FORM', a big-endian uint32 size (type and members) and the type; each member is a tag, a
big-endian uint32 size and the content. Prints one line per member: group type, tag, values (doubles
with 17 significant digits, 32-bit words in hex). Exit status 1 on a malformed file.
"""
import struct
import sys

VECTORS = {b"loff", b"poff", b"lrot", b"prot", b"pres", b"rmin", b"rmax", b"rcnt", b"stif", b"vscs", b"pmin",
           b"pmax", b"grvt"}


def members(data, start, end):
    at = start
    while at < end:
        if end - at < 8:
            raise ValueError("member header cut short at %d" % at)
        tag, size = struct.unpack_from(">4sI", data, at)
        if at + 8 + size > end:
            raise ValueError("member %r runs past its group" % tag)
        yield tag, data[at + 8:at + 8 + size]
        at += 8 + size


def describe(group, tag, body):
    if tag in VECTORS and len(body) == 24:
        return " ".join("%.17g" % v for v in struct.unpack(">3d", body))
    if tag == b"prer" and len(body) == 72:
        return " ".join("%.17g" % v for v in struct.unpack(">9d", body))
    if group == b"hcns" and tag in (b"type", b"flg0") and len(body) == 4:
        return "0x%08x" % struct.unpack(">I", body)[0]
    if group == b"hlnk" and tag == b"type" and len(body) == 2:
        return "%d" % struct.unpack(">h", body)[0]
    raise ValueError("unexpected member %r of %d bytes in %r" % (tag, len(body), group))


def main(path):
    data = open(path, "rb").read()
    at = 0
    while at < len(data):
        form, size, group = struct.unpack_from(">4sI4s", data, at)
        if form != b"FORM" or group not in (b"hlnk", b"hcns") or at + 8 + size > len(data):
            raise ValueError("not a link group at %d" % at)
        for tag, body in members(data, at + 12, at + 8 + size):
            print(group.decode(), tag.decode(), describe(group, tag, body))
        at += 8 + size


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except (ValueError, struct.error) as problem:
        print("error:", problem)
        sys.exit(1)
