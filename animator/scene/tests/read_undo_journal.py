#!/usr/bin/python3
"""Independent reader of an undo journal file: native (little-endian) int32 header with the step
length, records from offset 4 each ending in an int32 start and an int32 previous offset. Prints the
record types oldest first, or an error line, and exits non-zero on a broken chain.

With --sections it also checks the snapshot of every deletion record (type 7) of a full element: the
body section must end where the record's trailer begins, and each of its three interval-list sections
must hold exactly its count and entries (1778, 46 and 50 bytes an entry). One line per section."""
import struct
import sys


FULL_KINDS = (1, 4, 5, 6, 10, 21)
ENTRY_BYTES = (1778, 46, 50)


def check_sections(data, start, trailer):
    """Walks the body of one type-7 record of a full element; returns printable lines or raises."""
    at = start + 2
    kind, = struct.unpack_from('<h', data, at)
    if kind not in FULL_KINDS:
        return []
    at += 2 + 4 + 4 + 2 + 4 + 4 + 4            # kind, position, id, parent kind and id, model id, index
    (length,) = struct.unpack_from('<I', data, at)
    lines = ['section kind %d: %d bytes, %s' % (kind, length,
             'ends at trailer' if at + 4 + length == trailer else 'ends at %d, trailer %d' % (at + 4 + length, trailer))]
    at += 4
    at += 1 + data[at]                          # name
    at += 4 + 4 + 248 + 200 + 1328              # flags, label, the three blocks
    for entry in ENTRY_BYTES:
        (inner,) = struct.unpack_from('<I', data, at)
        (count,) = struct.unpack_from('<i', data, at + 4)
        exact = inner == 4 + count * entry
        lines.append('  interval section: %d bytes, %d entries, %s' % (inner, count, 'exact' if exact else 'WRONG'))
        at += 4 + inner
    return lines


def main(path, sections=False):
    data = open(path, 'rb').read()
    (length,) = struct.unpack_from('<i', data, 0)
    if length == 0:
        print('empty')
        return 0
    if length < 10 or 4 + length > len(data):
        print('bad header %d for %d bytes' % (length, len(data)))
        return 1
    trailer = 4 + length - 8
    types = []
    section_lines = []
    expected = None
    while True:
        start, previous = struct.unpack_from('<ii', data, trailer)
        if expected is not None and start != expected:
            print('trailer at %d names %d, expected %d' % (trailer, start, expected))
            return 1
        if not 4 <= start < trailer:
            print('record start %d outside the step' % start)
            return 1
        (kind,) = struct.unpack_from('<h', data, start)
        types.append(kind)
        if sections and kind == 7:
            section_lines.append(check_sections(data, start, trailer))
        if previous == 0:
            if start != 4:
                print('first record at %d, not 4' % start)
                return 1
            break
        if not 4 <= previous < start:
            print('previous %d not before %d' % (previous, start))
            return 1
        expected = previous
        trailer = start - 8
    print('types ' + ' '.join(str(t) for t in reversed(types)))
    for lines in reversed(section_lines):
        for line in lines:
            print(line)
    return 0


if __name__ == '__main__':
    args = [a for a in sys.argv[1:] if a != '--sections']
    sys.exit(main(args[0], '--sections' in sys.argv[1:]))
