#!/usr/bin/python3
"""Writes a Mac resource fork wrapped in MacBinary II (or the little-endian AppleSingle variant),
independently of the suite's own compiler, so the reader is checked against a second writer.

usage: write_resource_file.py OUTPUT [--variant 1|2] [--data-fork N] [--secondary N] [--applesingle]
"""
import argparse
import struct


def resources(variant):
    # (type, id, name or None, attributes, data)
    if variant == 1:
        strings = [b"Alpha", b"Beta"]
        str_list = struct.pack(">H", len(strings)) + b"".join(bytes([len(s)]) + s for s in strings)
        return [
            (b"STR#", 128, b"Names", 0, str_list),
            (b"DATA", 1, None, 0, bytes(range(10))),
            (b"DATA", 2, b"Second", 0x04, b"xyz"),
            (b"PICT", 128, None, 0, b"pict-one"),
            (b"LIST", 1, None, 0, b"list-1"),
            (b"LIST", 2, None, 0, b"list-2"),
        ]
    return [
        (b"PICT", 128, None, 0, b"pict-two"),
        (b"LIST", 10, None, 0, b"list-10"),
        (b"LIST", 11, None, 0, b"list-11"),
        (b"LIST", 12, b"Twelve", 0, b"list-12"),
        (b"ONLY", 5, None, 0, b"only"),
    ]


def resource_fork(items, little):
    order = "<" if little else ">"
    data = b""
    names = b""
    types = []
    refs = {}
    for rtype, rid, name, attrs, payload in items:
        if rtype not in refs:
            types.append(rtype)
            refs[rtype] = []
        name_offset = -1
        if name is not None:
            name_offset = len(names)
            names += bytes([len(name)]) + name
        refs[rtype].append((rid, name_offset, attrs, len(data)))
        data += struct.pack(">I", len(payload)) + payload   # always big-endian
    data_offset = 256
    map_offset = data_offset + len(data)
    type_list_offset = 28
    type_list = struct.pack(order + "h", len(types) - 1)
    ref_lists = b""
    ref_list_start = 2 + 8 * len(types)
    for rtype in types:
        # type codes are compared as numbers whose high byte is the first character
        code = struct.unpack(">I", rtype)[0]
        type_list += struct.pack(order + "IHH", code, len(refs[rtype]) - 1, ref_list_start + len(ref_lists))
        for rid, name_offset, attrs, offset in refs[rtype]:
            ref_lists += struct.pack(">hhB", rid, name_offset, attrs) + offset.to_bytes(3, "big") + b"\0\0\0\0"
    name_list_offset = type_list_offset + len(type_list) + len(ref_lists)
    body = type_list + ref_lists + names
    map_length = 28 + len(body)
    header = struct.pack(order + "IIII", data_offset, map_offset, len(data), map_length)
    map_header = header + b"\0" * 8 + struct.pack(order + "HH", type_list_offset, name_list_offset)
    return header + b"\0" * (data_offset - 16) + data + map_header + body


def crc16_xmodem(data):
    crc = 0
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc


def pad128(data):
    return data + b"\0" * (-len(data) % 128)


def macbinary(fork, data_fork_length, secondary_length):
    header = bytearray(128)
    name = b"Test Resources"
    header[1] = len(name)
    header[2:2 + len(name)] = name
    header[65:69] = b"rsrc"
    header[69:73] = b"TEST"
    struct.pack_into(">I", header, 83, data_fork_length)
    struct.pack_into(">I", header, 87, len(fork))
    struct.pack_into(">H", header, 120, secondary_length)
    header[122] = 129
    header[123] = 129
    struct.pack_into(">H", header, 124, crc16_xmodem(bytes(header[:124])))
    secondary = pad128(b"S" * secondary_length)
    data_fork = pad128(b"D" * data_fork_length)
    return bytes(header) + secondary + data_fork + pad128(fork)


def apple_single(fork):
    entries = [(2, 0, len(fork))]
    head_length = 26 + 12 * len(entries)
    out = struct.pack("<IIIIII", 0x00051600, 0x00020000, 0, 0, 0, 0) + struct.pack("<H", len(entries))
    for entry_id, _, length in entries:
        out += struct.pack("<iii", entry_id, head_length, length)
    return out + fork


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("--variant", type=int, default=1)
    parser.add_argument("--data-fork", type=int, default=0)
    parser.add_argument("--secondary", type=int, default=0)
    parser.add_argument("--applesingle", action="store_true")
    args = parser.parse_args()
    fork = resource_fork(resources(args.variant), args.applesingle)
    content = apple_single(fork) if args.applesingle else macbinary(fork, args.data_fork, args.secondary)
    with open(args.output, "wb") as out:
        out.write(content)


main()
