#!/usr/bin/python3
"""Checks the normals of a model file on their own: for every FORM 'GRUP' that holds points and
polygons, computes the mean of the polygon normals at each point with numpy and compares it with the
'NVRT' chunk that follows the point chunk. Prints the chunk order of each group and "ok", or what differs."""
import struct
import sys

import numpy as np


def chunks(data, start, end):
    pos = start
    while pos + 8 <= end:
        tag = data[pos:pos + 4].decode('latin-1')
        size = struct.unpack('>I', data[pos + 4:pos + 8])[0]
        body = pos + 8
        if tag == 'FORM':
            yield 'FORM', data[body:body + 4].decode('latin-1'), body + 4, body + size
        else:
            yield tag, None, body, body + size
        pos = body + size


def index_width(n):
    return 1 if n < 256 else 2 if n < 65536 else 3 if n < 1 << 24 else 4


def polygons(body, point_count):
    w = index_width(point_count)
    pos, result = 0, []
    while pos < len(body):
        kind = body[pos + 1]
        pos += 2
        if kind == 0:
            length = 4 + 4 * w
            record = body[pos:pos + length]
            idx = [int.from_bytes(record[4 + k * w:4 + (k + 1) * w], 'big') for k in range(4)]
            result.append([i - 1 for i in idx if i != 0])
        else:
            length = struct.unpack('>I', body[pos:pos + 4])[0]
            pos += 4
            record = body[pos:pos + length]
            idx = [int.from_bytes(record[8 + k * w:8 + (k + 1) * w], 'big') for k in range((length - 8) // w)]
            if kind == 1:
                result.append([i - 1 for i in idx if i != 0])
        pos += length
    return result


def expected_normals(points, polys):
    sums = np.zeros_like(points)
    uses = np.zeros(len(points))
    for p in polys:
        if len(p) < 3:
            continue
        a = points[p[0]] - points[p[1]]
        b = points[p[0]] - points[p[2]]
        n = np.cross(a / np.linalg.norm(a), b / np.linalg.norm(b))
        n /= np.linalg.norm(n)
        for i in p:
            sums[i] += n
            uses[i] += 1
    sums /= np.maximum(uses, 1)[:, None]
    lengths = np.linalg.norm(sums, axis=1)
    return np.where(lengths[:, None] > 0, sums / np.where(lengths > 0, lengths, 1)[:, None], 0)


def main(path):
    data = open(path, 'rb').read()
    problems = []
    for tag, kind, start, end in chunks(data, 0, len(data)):
        if kind != '3DFL':
            continue
        for tag2, kind2, s2, e2 in chunks(data, start, end):
            if kind2 == 'FHDR':
                print('FHDR ' + ' '.join(t for t, _, _, _ in chunks(data, s2, e2)))
            if kind2 != 'GRUP':
                continue
            members = list(chunks(data, s2, e2))
            print('GRUP ' + ' '.join(t if t != 'FORM' else k for t, k, _, _ in members))
            points = None
            for t, _, s3, e3 in members:
                if t == 'CORD':
                    points = np.frombuffer(data[s3:e3], dtype='>f4').reshape(-1, 3).astype(np.float64)
            polys = [polygons(data[s3:e3], len(points)) for t, _, s3, e3 in members if t == 'ELEM']
            if points is None or not polys:
                continue
            want = expected_normals(points, polys[-1])
            for t, _, s3, e3 in members:
                if t != 'NVRT':
                    continue
                got = np.frombuffer(data[s3:e3], dtype='>f4').reshape(-1, 3).astype(np.float64)
                used = np.linalg.norm(want, axis=1) > 0
                if got.shape != want.shape or not np.allclose(got, want, atol=1e-6):
                    problems.append('normals differ: %s against %s' % (got.tolist(), want.tolist()))
                elif not np.allclose(np.linalg.norm(got[used], axis=1), 1.0, atol=1e-6):
                    problems.append('normals are not unit length')
    print('\n'.join(problems) if problems else 'ok')


if __name__ == '__main__':
    main(sys.argv[1])
