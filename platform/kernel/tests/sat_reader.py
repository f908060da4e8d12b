#!/usr/bin/env python3
"""Reads a text save file by the grammar in platform/kernel/SaveFiles.md and prints, for each record
type, how many records the file holds ("type count" lines, sorted by type). Exits non-zero when the file does not
follow the grammar or its record count differs from the header's."""
import sys


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def token(self):
        d, n = self.data, len(self.data)
        while self.pos < n and d[self.pos] in b" \t\r\n":
            self.pos += 1
        start = self.pos
        while self.pos < n and d[self.pos] not in b" \t\r\n":
            self.pos += 1
        if start == self.pos:
            raise ValueError("unexpected end of file")
        tok = d[start:self.pos]
        self.pos += 1  # the one whitespace character that ends the token
        return tok.decode("latin-1")

    def string_after(self, tok):
        length = int(tok[1:])
        if length < 0 or self.pos + length > len(self.data):
            raise ValueError("bad string length")
        s = self.data[self.pos:self.pos + length]
        self.pos += length
        return s


def main(path):
    with open(path, "rb") as f:
        r = Reader(f.read())
    version, records, roots, _flags = (int(r.token()) for _ in range(4))
    if version not in (400, 500, 600) or not 0 <= roots <= records:
        raise ValueError("bad header")
    tok = r.token()
    if not tok.startswith("@"):
        raise ValueError("product string expected")
    r.string_after(tok)
    float(r.token())  # units
    counts = {}
    seen = 0
    while True:
        tok = r.token()
        if tok == "end_of_data":
            if r.token() != "#":
                raise ValueError("end record without terminator")
            break
        if tok.startswith("-") and tok[1:].isdigit():
            if int(tok[1:]) != seen:
                raise ValueError("record number %s where %d expected" % (tok, seen))
            tok = r.token()
        counts[tok] = counts.get(tok, 0) + 1
        seen += 1
        while True:
            value = r.token()
            if value == "#":
                break
            if value.startswith("@"):
                r.string_after(value)
            elif value.startswith("$"):
                int(value[1:])
    if seen != records:
        raise ValueError("header counts %d records, file holds %d" % (records, seen))
    for name in sorted(counts):
        print(name, counts[name])


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except (ValueError, IndexError) as e:
        print("error:", e, file=sys.stderr)
        sys.exit(1)
