#!/usr/bin/env python3
"""Independent decoder of the project file's chunks (big-endian, no padding), for the tests.

  walk_project.py top FILE    lists the top-level chunks and group members, checking every size
  walk_project.py chll FILE   decodes a file holding one FORM 'chll': channels, curves, and the
                              run-length key and frame-cache columns, expanded here
  walk_project.py ftbl FILE   lists the entries of the file table 'FTBL': file type, flags, path
  walk_project.py elements FILE
                              lists every element of the element lists by kind and position with its
                              name, then its parent and the references it stores ('olst', IK ends,
                              interval lists), as "kind:position"
Exits 1 with a message on any size or count that does not fit.
"""
import struct
import sys


class Bad(Exception):
    pass


def chunks(data, start, end):
    """Yields (tag, body_start, body_end, form_type) for the chunks in data[start:end]."""
    pos = start
    while pos < end:
        if end - pos < 8:
            raise Bad("header cut short at %d" % pos)
        tag = data[pos:pos + 4].decode("latin-1")
        (size,) = struct.unpack(">I", data[pos + 4:pos + 8])
        body = pos + 8
        if body + size > end:
            raise Bad("chunk %r at %d runs past its parent" % (tag, pos))
        form_type = None
        if tag == "FORM":
            form_type = data[body:body + 4].decode("latin-1")
            yield tag, body + 4, body + size, form_type
        else:
            yield tag, body, body + size, None
        pos = body + size
    if pos != end:
        raise Bad("members overrun their parent")


def top(data):
    out = []
    for tag, s, e, ftype in chunks(data, 0, len(data)):
        if tag == "FORM":
            members = [t if t != "FORM" else "FORM " + ft for t, _, _, ft in chunks(data, s, e)]
            out.append("FORM %s %s" % (ftype, ",".join(members)))
        elif tag == "vrsn":
            out.append("vrsn %d" % struct.unpack(">h", data[s:e])[0])
        elif tag == "anno":
            out.append("anno %d len=%d" % (e - s, data[s]))
        elif tag == "FTBL":
            version, count = struct.unpack(">ii", data[s:s + 8])
            out.append("FTBL %d entries=%d" % (version, count))
        else:
            out.append("%s %d" % (tag, e - s))
    return out


def ftbl(data):
    out = []
    for tag, s, e, _ in chunks(data, 0, len(data)):
        if tag != "FTBL":
            continue
        version, count = struct.unpack(">ii", data[s:s + 8])
        out.append("FTBL %d entries=%d" % (version, count))
        if 8 + 4 * count > e - s:
            raise Bad("file table offsets run past the chunk")
        for i in range(count):
            (offset,) = struct.unpack(">I", data[s + 8 + 4 * i:s + 12 + 4 * i])
            pos = s + offset
            if pos + 27 > e:
                raise Bad("file table entry %d runs past the chunk" % i)
            _, flags, _, ftype = struct.unpack(">IIII", data[pos:pos + 16])
            pos += 16 + 2 + 5
            (parts,) = struct.unpack(">I", data[pos:pos + 4])
            pos += 4
            names = []
            for _ in range(parts):
                (n,) = struct.unpack(">H", data[pos:pos + 2])
                if pos + 2 + n > e:
                    raise Bad("file table name runs past the chunk")
                names.append(data[pos + 2:pos + 2 + n].decode("latin-1"))
                pos += 2 + n
            kind = struct.pack(">I", ftype).decode("latin-1") if ftype else "----"
            out.append("%s %d %s" % (kind, flags, "/".join(names)))
    return out


def key_runs(data, s, e, width, count):
    """Expands a run-length key column; returns the run counts."""
    runs, pos, total = [], s, 0
    while total < count:
        if pos + 2 + width > e:
            raise Bad("key column runs short")
        (n,) = struct.unpack(">H", data[pos:pos + 2])
        if not 1 <= n <= 255:
            raise Bad("key run count %d" % n)
        runs.append(n)
        total += n
        pos += 2 + width
    if total != count or pos != e:
        raise Bad("key column covers %d of %d keys" % (total, count))
    return runs


def cache_runs(data, s, e, count):
    (vtype,) = struct.unpack(">H", data[s:s + 2])
    width = {2: 8, 3: 2, 5: 4}[vtype]
    pos = s + 2
    if data[pos:pos + 2] == b"\xff\xff":
        if e - pos - 2 != width * count:
            raise Bad("plain cache column size")
        return "plain %d" % count
    runs, total = [], 0
    while total < count:
        (n,) = struct.unpack(">H", data[pos:pos + 2])
        if not 1 <= n <= 32766:
            raise Bad("cache run count %d" % n)
        runs.append(n)
        total += n
        pos += 2 + width
    if total != count or pos != e:
        raise Bad("cache column covers %d of %d entries" % (total, count))
    return "runs " + ",".join(map(str, runs))


RUN_WIDTH = {"@dat": 8, "@tme": 8, "@ten": 4, "@bia": 4, "@con": 4, "@inv": 8, "@ouv": 8, "@ina": 8, "@oua": 8,
             "@vel": 4, "@acc": 4, "@dev": 8}


def curve(data, s, e, name, out):
    info = {"keys": 0, "frames": 0, "type": None}
    for tag, cs, ce, ftype in chunks(data, s, e):
        if tag == "tkey":
            info["type"] = struct.unpack(">H", data[cs:ce])[0]
        elif tag == "#key":
            info["keys"] = struct.unpack(">H", data[cs:cs + 2])[0]
        elif tag == "#frm":
            info["frames"] = struct.unpack(">I", data[cs:ce])[0]
    out.append("  curve %s type=%s keys=%d frames=%d" % (name, info["type"], info["keys"], info["frames"]))
    for tag, cs, ce, ftype in chunks(data, s, e):
        if tag == "FORM" and ftype == "key!":
            for ctag, ks, ke, _ in chunks(data, cs, ce):
                if ctag in ("@flg", "@cfl"):
                    width = 2 if ctag == "@flg" else 4
                    if ke - ks != width * info["keys"]:
                        raise Bad("plain key column %s size" % ctag)
                    out.append("    %s plain" % ctag)
                else:
                    runs = key_runs(data, ks, ke, RUN_WIDTH[ctag], info["keys"])
                    out.append("    %s runs %s" % (ctag, ",".join(map(str, runs))))
        elif tag == "FORM" and ftype == "frm!":
            for ctag, ks, ke, _ in chunks(data, cs, ce):
                out.append("    cache %s %s" % (ctag, cache_runs(data, ks, ke, info["frames"])))


def chll(data):
    out = []
    forms = list(chunks(data, 0, len(data)))
    if len(forms) != 1 or forms[0][3] != "chll":
        raise Bad("not one FORM 'chll'")
    _, s, e, _ = forms[0]
    for tag, cs, ce, ftype in chunks(data, s, e):
        if ftype != "chnl":
            raise Bad("member %r of 'chll'" % tag)
        for mtag, ms, me, mtype in chunks(data, cs, ce):
            if mtag == "hder":
                cid, kind = struct.unpack(">IH", data[ms:ms + 6])
                name_len = data[ms + 20]
                name = data[ms + 21:ms + 21 + name_len].decode("latin-1")
                padded = name_len + 1 if (name_len + 1) % 2 == 0 else name_len + 2
                if me - ms != 28 + padded:
                    raise Bad("'hder' size")
                out.append("channel %d kind=%d name=%s" % (cid, kind, name))
            elif mtag == "FORM":
                for btag, bs, be, btype in chunks(data, ms, me):
                    if btag == "FORM":
                        curve(data, bs, be, btype, out)
    return out


# Element list FORM -> (element FORM, element kind).
ELEMENT_LISTS = {"caml": ("cama", 1), "litl": ("lite", 4), "fobl": ("fobj", 3), "grpl": ("grup", 5),
                 "afcl": ("afct", 6), "ikhl": ("ikhd", 21), "sndl": ("sndt", 8), "wrll": ("wrld", 13),
                 "matl": ("matr", 16), "smkl": ("smke", 10)}


def ref(data, s):
    kind, position = struct.unpack(">ii", data[s:s + 8])
    return "%d:%d" % (kind, position) if position else "none"


def counted(data, s, e):
    n = min(data[s], e - s - 1)
    return data[s + 1:s + 1 + n].decode("latin-1")


def intervals(data, s, e, ftype, ref_tag, out, owner):
    for tag, cs, ce, gtype in chunks(data, s, e):
        if tag != "FORM":
            continue
        for mtag, ms, me, _ in chunks(data, cs, ce):
            if mtag == ref_tag:
                out.append("%s %s %s" % (owner, ftype, ref(data, ms)))


def elements(data):
    out, counts = [], {}
    for tag, s, e, ftype in chunks(data, 0, len(data)):
        if tag != "FORM":
            continue
        if ftype in ELEMENT_LISTS:
            member, kind = ELEMENT_LISTS[ftype]
            for mtag, ms, me, mtype in chunks(data, s, e):
                if mtype != member:
                    continue
                counts[kind] = counts.get(kind, 0) + 1
                line = "element %d:%d" % (kind, counts[kind])
                for ctag, cs, ce, _ in chunks(data, ms, me):
                    if ctag == "name":
                        line += " name=%s" % counted(data, cs, ce)
                    elif ctag in ("root", "leaf"):
                        line += " %s=%s" % (ctag, ref(data, cs))
                    elif ctag in ("smkg", "smkf", "mlgt", "cmps"):
                        # Positions among the smoke elements, the lights and the selection sets.
                        line += " %s=%d" % (ctag, struct.unpack(">i", data[cs:cs + 4])[0])
                out.append(line)
        elif ftype == "olst":
            for mtag, ms, me, mtype in chunks(data, s, e):
                if mtype != "oelm":
                    continue
                owner, parent = "none", "none"
                for ctag, cs, ce, ctype in chunks(data, ms, me):
                    if ctag == "type":
                        owner = ref(data, cs)
                    elif ctag == "prnt":
                        parent = ref(data, cs)
                out.append("link %s parent=%s" % (owner, parent))
                for ctag, cs, ce, ctype in chunks(data, ms, me):
                    if ctype in ("atch", "loka", "auro"):
                        intervals(data, cs, ce, ctype, {"atch": "atpa", "loka": "lapa", "auro": "arpa"}[ctype], out,
                                  "link " + owner)
    return out


def main():
    mode, path = sys.argv[1], sys.argv[2]
    data = open(path, "rb").read()
    try:
        modes = {"top": top, "ftbl": ftbl, "elements": elements, "chll": chll}
        lines = modes[mode](data)
    except (Bad, struct.error, KeyError) as e:
        print("BAD", e)
        sys.exit(1)
    print("\n".join(lines))


if __name__ == "__main__":
    main()
