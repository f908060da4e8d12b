#!/usr/bin/python3
"""Decode a render control file and print it as JSON: header words, options, commands, file table, section.

Written from the file format alone, independently of the C++ reader and builders, so that tests can check
what the builders wrote. Exits with status 2 and a message on a malformed file.
"""
import json
import struct
import sys


class Malformed(Exception):
    pass


def u32(data, at):
    if at < 0 or at + 4 > len(data):
        raise Malformed("word at %d past the end (%d bytes)" % (at, len(data)))
    return struct.unpack_from(">I", data, at)[0]


def fourcc(value):
    return struct.pack(">I", value).decode("latin-1")


def decode_table(data, offset, size):
    table = data[offset:offset + size]
    if len(table) != size:
        raise Malformed("file table past the end")
    if u32(table, 0) != 1002:
        raise Malformed("file table tag %d" % u32(table, 0))
    count = u32(table, 4)
    entries = []
    for index in range(count):
        at = u32(table, 8 + 4 * index)
        flags = u32(table, at + 4)
        file_size = u32(table, at + 8)
        file_type = u32(table, at + 12)
        year = struct.unpack_from(">H", table, at + 16)[0]
        date = [year] + list(table[at + 18:at + 23])
        position = at + 23
        lists = []
        for _ in range(2):
            names = []
            n = u32(table, position)
            position += 4
            for _ in range(n):
                length = struct.unpack_from(">H", table, position)[0]
                names.append(table[position + 2:position + 2 + length].decode("latin-1"))
                position += 2 + length
            lists.append(names)
        entries.append({"next": u32(table, at), "flags": flags, "size": file_size,
                        "type": fourcc(file_type) if file_type else 0, "date": date,
                        "names": lists[0], "names2": lists[1]})
    return entries


# Payload of each command after its code: a list of field kinds ('u' word, 'i' signed word, 'd' f64,
# 'f' f32, 'r' file reference). Frame renders carry a scene part that this decoder does not follow.
PAYLOADS = {
    "INIT": "uuuuidrru", "DELT": "r", "QUIT": "", "CONV": "r", "BLUR": "rru", "BLUT": "rru",
    "GLOW": "rrrff", "GLOT": "rrrff", "QTVR": "rr", "QTOB": "ruuuuufffff",
}


class Reader:
    def __init__(self, data, position):
        self.data, self.position = data, position

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.position + size > len(self.data):
            raise Malformed("%s past the end at %d" % (fmt, self.position))
        value = struct.unpack_from(fmt, self.data, self.position)
        self.position += size
        return value if len(value) > 1 else value[0]


def decode_frame(data, position):
    """The scene part of a frame render as far as the camera record and the light block (plain lights)."""
    r = Reader(data, position)
    frame = {"output": r.take(">I"), "words": [r.take(">I") for _ in range(3)], "width": r.take(">I"),
             "height": r.take(">I"), "line": r.take(">f"), "levels": [r.take(">i"), r.take(">i")]}
    skip = r.take(">I")
    r.position += skip
    camera = {"frame": r.take(">i"), "time": r.take(">d"), "duration": r.take(">d"),
              "perspective": r.take(">d"), "viewScale": r.take(">d")}
    near = r.take(">d")
    camera["near"] = near
    if struct.pack(">d", near)[0] & 0x80:
        camera["clipPlane"] = [r.take(">d") for _ in range(3)]
    for name in ("aspectX", "aspectY", "centreX", "centreY", "angleScale", "blurPerspective", "blurViewScale",
                 "blurAspectX", "blurAspectY", "blurCentreX", "blurCentreY", "motionScale"):
        camera[name] = r.take(">d")
    camera["blurStepLimit"] = r.take(">I")
    camera["view"] = [r.take(">d") for _ in range(16)]
    camera["blurView"] = [r.take(">d") for _ in range(16)]
    camera["gamma"] = [r.take(">f"), r.take(">f")]
    lights = []
    for _ in range(r.take(">I")):
        skip = r.take(">I")
        r.position += skip
        placement = [r.take(">d") for _ in range(32)]
        light = {"translation": placement[12:15], "positions": [r.take(">f") for _ in range(6)],
                 "aux": r.take(">f"), "kind": r.take(">I"), "flags": r.take(">I"),
                 "colour": [r.take(">H") for _ in range(4)][1:], "intensity": r.take(">f")}
        if light["flags"] & ~0x80:
            raise Malformed("light flags %x: sub-records are not followed" % light["flags"])
        lights.append(light)
    ambient = list(r.take(">4B"))[1:]
    world = {"background": list(r.take(">4B"))[1:], "fogType": r.take(">i"), "fogColour": list(r.take(">4B"))[1:],
             "fog": [r.take(">f") for _ in range(4)], "worldValue": r.take(">f")}
    if frame["words"][2] & (1 << 7) or frame["words"][2] & (1 << 13) or frame["words"][2] & (1 << 6):
        raise Malformed("gradients and image planes are not followed")
    groups = []
    for _ in range(r.take(">I")):
        skip = r.take(">I")
        r.position += skip
        groups.append({"offset": r.take(">I"), "index": r.take(">I"), "plugin": r.take(">I")})
        if groups[-1]["plugin"]:
            groups[-1]["data"] = counted_payload(r)
            groups[-1]["records"] = group_records(r)
    return {"frame": frame, "camera": camera, "lights": lights, "ambient": ambient, "world": world, "groups": groups}


def counted_payload(r):
    """An inline counted record's payload bytes as a hex string; a reference into the section as its offset."""
    n = r.take(">i")
    if n < 0:
        return {"reference": -n}
    payload = r.data[r.position:r.position + n]
    if len(payload) != n:
        raise Malformed("counted record of %d bytes past the end" % n)
    r.position += n
    return payload.hex()


# Tags of a group's records that are one counted record each (maps and shaders carry sub-records).
COUNTED_GROUP_TAGS = {"GINF", "GIMN", "GATR", "GBLR", "GBMN", "GOUT", "GLEX", "GLYR", "MORF", "DEFM", "DDEF",
                      "DEFB", "DDFB"}


def group_records(r):
    records = []
    while True:
        tag = r.take(">I")
        if tag == 0:
            return records
        name = fourcc(tag)
        if name not in COUNTED_GROUP_TAGS:
            records.append({"tag": name})
            return records   # the engine stops at a tag it does not know; so does this decoder
        records.append({"tag": name, "payload": counted_payload(r)})


def decode_commands(data, offset):
    commands = []
    position = offset
    while position < len(data):
        code = fourcc(u32(data, position))
        position += 4
        if code == "MESG":
            n = u32(data, position)
            commands.append({"code": code, "fields": [n]})
            position += 4 + n
            continue
        if code == "MAIN":
            commands.append({"code": code, "scene": decode_frame(data, position)})
            break
        if code not in PAYLOADS:
            commands.append({"code": code, "fields": None})
            break
        fields = []
        for kind in PAYLOADS[code]:
            if kind == "d":
                if position + 8 > len(data):
                    raise Malformed("double past the end")
                fields.append(struct.unpack_from(">d", data, position)[0])
                position += 8
                continue
            word = u32(data, position)
            if kind == "i":
                word = struct.unpack_from(">i", data, position)[0]
            elif kind == "f":
                word = struct.unpack_from(">f", data, position)[0]
            fields.append(word)
            position += 4
        commands.append({"code": code, "fields": fields})
        if code == "QUIT":
            break
    return commands


def decode(data):
    if len(data) < 56:
        raise Malformed("header cut short")
    words = [u32(data, 4 * i) for i in range(14)]
    header = {"version": words[0] & 0xFF, "options": words[1], "tag": fourcc(words[11]),
              "table": [words[4], words[5]], "blockC": [words[6], words[7]],
              "section": [words[8], words[9]], "commands": words[10], "index": [words[12], words[13]]}
    section_code = u32(data, words[9])
    section = {"code": section_code, "count": u32(data, words[9] + 4), "size": u32(data, words[9] + 8)}
    return {"header": header, "commands": decode_commands(data, words[10]),
            "table": decode_table(data, words[5], words[4]), "section": section}


def main():
    with open(sys.argv[1], "rb") as stream:
        data = stream.read()
    try:
        print(json.dumps(decode(data), sort_keys=True))
    except (Malformed, struct.error, UnicodeDecodeError) as error:
        print("malformed: %s" % error, file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    main()
