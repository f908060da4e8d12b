#!/usr/bin/python3
"""Walk a render control file record by record and print it as JSON.

Written from the file format alone, independently of the C++ writers, so that tests can check what they
wrote: header, file table, record section, and every frame command with its camera record, light block
(with every part its flags and kind announce), world records, image planes and group blocks (with every
record and sub-record). Exits with status 2 and a message on a malformed file.
"""
import json
import struct
import sys


class Malformed(Exception):
    pass


def fourcc(value):
    return struct.pack(">I", value).decode("latin-1")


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

    def words(self, n, fmt=">I"):
        return [self.take(fmt) for _ in range(n)]

    def raw(self, n):
        if n < 0 or self.position + n > len(self.data):
            raise Malformed("%d bytes past the end at %d" % (n, self.position))
        value = self.data[self.position:self.position + n]
        self.position += n
        return value


def decode_table(data, offset, size):
    r = Reader(data, offset)
    if r.take(">I") != 1002:
        raise Malformed("file table tag")
    count = r.take(">I")
    entries = []
    for index in range(count):
        at = offset + struct.unpack_from(">I", data, offset + 8 + 4 * index)[0]
        e = Reader(data, at + 4)
        flags = e.take(">I")
        e.take(">I")
        e.take(">I")
        e.raw(7)
        names = [e.raw(e.take(">H")).decode("latin-1") for _ in range(e.take(">I"))]
        entries.append({"flags": flags, "path": "/".join(names)})
    return entries


class Section:
    def __init__(self, data, offset, size):
        self.data, self.offset, self.size = data, offset, size
        r = Reader(data, offset)
        self.code, self.count, self.running = r.take(">I"), r.take(">I"), r.take(">I")
        if self.running != size:
            raise Malformed("section size %d, header says %d" % (self.running, size))
        # Walk the stored records: each a size word and its payload.
        position, seen = 12, 0
        while position < self.running:
            length = struct.unpack_from(">I", data, offset + position)[0]
            position += 4 + length
            seen += 1
        if position != self.running or seen != self.count:
            raise Malformed("section records do not add up")

    def payload(self, k):
        if k < 12 or k + 4 > self.size:
            raise Malformed("reference %d outside the section" % k)
        length = struct.unpack_from(">I", self.data, self.offset + k)[0]
        return self.data[self.offset + k + 4:self.offset + k + 4 + length]


def shared(r, sizes=None):
    """A shared record after its tag: inline size and payload, or a reference into the section."""
    n = r.take(">i")
    if n < 0:
        return {"reference": -n}
    return {"payload": r.raw(n).hex()}


def decode_camera(r):
    camera = {"perspective": r.take(">d"), "viewScale": r.take(">d")}
    near = r.take(">d")
    camera["near"] = near
    if struct.pack(">d", near)[0] & 0x80:
        camera["clipPlane"] = r.words(3, ">d")
    for name in ("aspectX", "aspectY", "centreX", "centreY", "angleScale", "blurPerspective", "blurViewScale",
                 "blurAspectX", "blurAspectY", "blurCentreX", "blurCentreY", "motionScale"):
        camera[name] = r.take(">d")
    camera["blurStepLimit"] = r.take(">i")
    camera["view"] = r.words(16, ">d")
    camera["blurView"] = r.words(16, ">d")
    camera["gamma"] = r.words(2, ">f")
    return camera


def volume(r, value_switch, count_switch, shape):
    v = {"colours": [list(r.raw(4)), list(r.raw(4))], "values": r.words(4, ">f")}
    if value_switch:
        v["value"] = r.take(">f")
    if count_switch:
        v["count"] = [r.take(">I"), r.take(">f")]
    if shape:
        v["shape"] = {"kind": r.take(">I"), "values": r.words(7, ">f"), "counts": r.words(4),
                      "matrix": r.words(16, ">d")}
    return v


def decode_light(r, section):
    if r.take(">I") != 0:
        raise Malformed("light record skip word")
    light = {"transforms": [r.words(16, ">d"), r.words(16, ">d")], "position": r.words(3, ">f"),
             "neighbourPosition": r.words(3, ">f"), "value2170": r.take(">f"), "kind": r.take(">I")}
    flags = light["flags"] = r.take(">I")
    light["colour"] = r.words(4, ">H")
    light["intensity"] = r.take(">f")
    bit = lambda n: flags & (1 << n)
    if bit(0):
        light["falloff"] = r.take(">f")
    if bit(18):
        light["shadowValue"] = r.take(">f")
    if bit(19):
        light["softShadow"] = [r.take(">f"), r.take(">H"), r.take(">H")]
    if bit(1) or light["kind"] == 3:
        light["directions"] = [r.words(3, ">f"), r.words(3, ">f")]
    if bit(1):
        light["cone"] = r.words(3, ">f")
    if bit(2):
        light["firstVolume"] = volume(r, bit(22), bit(26), bit(24))
    if bit(3):
        light["secondVolume"] = volume(r, bit(21), bit(25), bit(23))
    if bit(4):
        light["shadowMap"] = {"file": r.take(">I"), "values": r.words(8, ">f"), "square": r.take(">i"),
                              "size": r.take(">I")}
    if bit(8):
        image = {"file": r.take(">I"), "index": r.take(">I"), "rect": r.words(4, ">H"), "placement": r.words(2, ">f")}
        if bit(14):
            image["zoom"] = r.words(2, ">f")
            image["projection"] = [r.take(">I"), r.take(">f"), r.take(">f")]
        else:
            image["zoom"] = r.words(2, ">f")
        image["scale"] = r.take(">f")
        image["modes"] = list(r.raw(4))
        light["image"] = image
    if bit(5):
        light["aim"] = r.words(3, ">f")
    if bit(6):
        light["flare"] = {"value": r.take(">f"), "library": r.take(">I"), "id": r.take(">i"),
                          "settings": shared(r)}
    return light


def colour(r):
    return list(r.raw(4))


def decode_world(r, word_c):
    world = {"ambient": colour(r), "background": colour(r),
             "fog": {"type": r.take(">I"), "colour": colour(r), "values": r.words(4, ">f")},
             "value": r.take(">f")}
    if word_c & (1 << 7):
        world["gradient1"] = [r.take(">f"), colour(r), colour(r)]
    if word_c & (1 << 13):
        world["gradient2"] = [r.take(">f"), colour(r), colour(r)]
    if word_c & (1 << 6):
        planes = []
        for _ in range(r.take(">I")):
            planes.append({"file": r.take(">I"), "index": r.take(">I"), "rect": r.words(4, ">H"),
                           "placement": r.words(4, ">f"), "values": r.words(2, ">f"), "bytes": list(r.raw(4))})
        world["planes"] = planes
    return world


SHARED_SIZES = {"GIMN": 196, "GBLR": 204, "GATR": 120, "GOUT": 28, "TMMN": 256, "RMMN": 256}
COUNTED = {"GLEX", "GLYR", "MORF", "DDEF", "DDFB"}
SUB_RECORDS = {"TALP": ">I", "TFRM": ">I", "TOPA": ">f", "TFAL": ">3f", "TDIS": ">f", "TCLP": ">f",
               "RFRM": ">I", "ROPA": ">f", "SFAL": ">3f"}


def check_shared(name, record, section):
    size = SHARED_SIZES.get(name)
    payload = section.payload(record["reference"]) if "reference" in record else bytes.fromhex(record["payload"])
    if size is not None and len(payload) != size:
        raise Malformed("%s of %d bytes" % (name, len(payload)))
    if name == "SHAD" and len(payload) < 84:
        raise Malformed("SHAD of %d bytes" % len(payload))


def group_records(r, section):
    records = []
    while True:
        tag = r.take(">I")
        if tag == 0:
            return records
        name = fourcc(tag)
        if name in SHARED_SIZES or name == "SHAD":
            record = shared(r)
            check_shared(name, record, section)
            records.append(dict(record, tag=name))
        elif name in COUNTED:
            n = r.take(">I")
            records.append({"tag": name, "payload": r.raw(n).hex()})
        elif name == "DEFM":
            n = r.take(">i")
            if n >= 0:
                raise Malformed("DEFM without a section reference")
            section.payload(-n)
            records.append({"tag": name, "reference": -n})
        elif name in SUB_RECORDS:
            records.append({"tag": name, "value": r.take(SUB_RECORDS[name])})
        else:
            raise Malformed("unknown group record %r" % name)


def decode_groups(r, section):
    groups = []
    for _ in range(r.take(">I")):
        if r.take(">I") != 0:
            raise Malformed("group entry skip word")
        group = {"offset": r.take(">I"), "index": r.take(">I"), "plugin": r.take(">i")}
        if group["plugin"]:
            group["settings"] = r.raw(r.take(">I")).hex()
        group["records"] = group_records(r, section)
        groups.append(group)
    return groups


def decode_frame(r, section):
    frame = {"output": r.take(">I"), "words": r.words(3), "width": r.take(">I"), "height": r.take(">I"),
             "line": r.take(">f"), "levels": r.words(2, ">i")}
    skip = r.take(">I")
    r.raw(skip)
    frame["frame"], frame["time"], frame["duration"] = r.take(">I"), r.take(">d"), r.take(">d")
    frame["camera"] = decode_camera(r)
    frame["lightCount"] = r.take(">I")
    frame["lights"] = [decode_light(r, section) for _ in range(frame["lightCount"])]
    frame["world"] = decode_world(r, frame["words"][2])
    frame["groups"] = decode_groups(r, section)
    return frame


FIELDS = {"INIT": "uuuuudrru", "QUIT": ""}


def decode(data):
    if len(data) < 56:
        raise Malformed("header cut short")
    words = struct.unpack_from(">14I", data, 0)
    if fourcc(words[11]) != "OVDC" or words[0] & 0xFF != 22:
        raise Malformed("not a control file")
    section = Section(data, words[9], words[8])
    r = Reader(data, words[10])
    commands, frames = [], 0
    while True:
        code = fourcc(r.take(">I"))
        if code in ("MAIN", "BTMP", "GTMP", "TEMP"):
            commands.append({"code": code, "scene": decode_frame(r, section)})
            frames += 1
            continue
        if code not in FIELDS:
            raise Malformed("command %r" % code)
        fields = [r.take(">d" if kind == "d" else ">I") for kind in FIELDS[code]]
        commands.append({"code": code, "fields": fields})
        if code == "QUIT":
            break
    return {"commands": commands, "frames": frames, "table": decode_table(data, words[5], words[4]),
            "section": {"code": section.code, "count": section.count, "size": section.running}}


def main():
    with open(sys.argv[1], "rb") as stream:
        data = stream.read()
    try:
        print(json.dumps(decode(data), sort_keys=True))
    except (Malformed, struct.error, UnicodeDecodeError) as error:
        print("malformed: %s" % error)
        sys.exit(2)


if __name__ == "__main__":
    main()
