#!/usr/bin/python3
"""Independent reader of an undo journal file: native (little-endian) int32 header with the step
length, records from offset 4 each ending in an int32 start and an int32 previous offset. Prints the
record types oldest first, or an error line, and exits non-zero on a broken chain."""
import struct
import sys


def main(path):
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
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
