#!/usr/bin/env python3
"""Checks an OBJ file written by the plug-in test host: welds coincident vertices, then reports whether the
faces (three or more corners) form a closed surface whose facets are wound consistently and face outward.

Usage: meshcheck.py file.obj... [--tolerance T]
Prints per file one line "<ok|bad> <file> closed=<0|1> consistent=<0|1> outward=<0|1> normals=<0|1> faces=N
welded=M volume=V" and exits 0 when all four hold for every file, 1 otherwise. The tolerance of the weld is
relative to the largest coordinate (default 1e-6). Degenerate facets (fewer than three distinct welded corners) are skipped; a
facet whose area is zero does not count against the vertex normals.
"""
import math
import sys


def read(path):
    vertices, normals, faces = [], [], []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            if parts[0] == "v":
                vertices.append(tuple(float(x) for x in parts[1:4]))
            elif parts[0] == "vn":
                normals.append(tuple(float(x) for x in parts[1:4]))
            elif parts[0] == "f":
                faces.append([int(p.split("/")[0]) - 1 for p in parts[1:]])
    return vertices, normals, faces


def weld(vertices, faces, tolerance):
    cell = {}
    index = []
    welded = []
    for v in vertices:
        key = tuple(round(c / tolerance) for c in v)
        found = None
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                for dz in (-1, 0, 1):
                    k = (key[0] + dx, key[1] + dy, key[2] + dz)
                    for w in cell.get(k, ()):
                        if max(abs(a - b) for a, b in zip(welded[w], v)) <= tolerance:
                            found = w
                            break
                    if found is not None:
                        break
                if found is not None:
                    break
            if found is not None:
                break
        if found is None:
            found = len(welded)
            welded.append(v)
            cell.setdefault(key, []).append(found)
        index.append(found)
    result = []
    for f in faces:
        corners = []
        for i in f:
            w = index[i]
            if not corners or corners[-1] != w:
                corners.append(w)
        if len(corners) > 1 and corners[0] == corners[-1]:
            corners.pop()
        result.append((f, corners))
    return welded, result


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def check(path, tolerance):
    vertices, normals, faces = read(path)
    scale = max([max(abs(c) for c in v) for v in vertices] + [1.0])
    welded, faces = weld(vertices, faces, tolerance * scale)
    edges = {}
    volume = 0.0
    normals_ok = True
    used = 0
    for original, corners in faces:
        if len(set(corners)) < 3:
            continue
        used += 1
        for i in range(len(corners)):
            a, b = corners[i], corners[(i + 1) % len(corners)]
            edges[(a, b)] = edges.get((a, b), 0) + 1
        p0 = welded[corners[0]]
        area = (0.0, 0.0, 0.0)
        for i in range(1, len(corners) - 1):
            p1, p2 = welded[corners[i]], welded[corners[i + 1]]
            volume += dot(p0, cross(p1, p2)) / 6.0
            c = cross(sub(p1, p0), sub(p2, p0))
            area = (area[0] + c[0], area[1] + c[1], area[2] + c[2])
        length = math.sqrt(dot(area, area))
        if normals and length > 1e-12 * scale * scale:
            for i in original:
                if i < len(normals) and dot(normals[i], area) < -1e-9 * length:
                    normals_ok = False
    closed = consistent = used > 0
    for (a, b), n in edges.items():
        back = edges.get((b, a), 0)
        if n + back != 2:
            closed = False
        if n != 1 or back != 1:
            consistent = False
    outward = volume > 0.0
    ok = closed and consistent and outward and normals_ok
    print("%s %s closed=%d consistent=%d outward=%d normals=%d faces=%d welded=%d volume=%.9g"
          % ("ok" if ok else "bad", path, closed, consistent, outward, normals_ok, used, len(welded), volume))
    return ok


def main():
    args = sys.argv[1:]
    tolerance = 1e-6
    if "--tolerance" in args:
        i = args.index("--tolerance")
        tolerance = float(args[i + 1])
        del args[i:i + 2]
    results = [check(path, tolerance) for path in args]
    return 0 if results and all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
