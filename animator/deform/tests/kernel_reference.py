#!/usr/bin/python3
"""Reference deformer kernels in numpy, written from the kernel formulas, for the differential test.

Input lines (whitespace-separated): type amount axis enable_x enable_y enable_z, box low x y z, box high x y z,
point x y z, then seven parameters whose meaning depends on the type:
  3 Taper: ease in, ease out          4 Bend: mode          5 Bulge: mode
  6 WaveLinear: waves, phase, mode    7 WaveCircular: waves
  8 Stretch: source low x y z, source high x y z, softness (captured, identity region matrices)
Output: the deformed point per line, in region coordinates, printed with 17 significant digits.
"""
import sys

import numpy as np

DEG = 0.017453292519943295


def measure_axis(axis):
    return 0 if axis == 0 else 1 if axis == 1 else 2


def cross_axes(a):
    return [i for i in range(3) if i != a]


def scale(A, axis, en, L, H, p, q):
    if abs(A) < 1e-7:
        return p
    f = A / 100.0 + 1.0
    return np.where(en != 0, p * f, p)


def shear(A, axis, en, L, H, p, q):
    if abs(A) < 1e-7:
        return p
    a = measure_axis(axis)
    e, d, c = L[a], H[a], p[a]
    ln = d - e
    if ln <= 0 or c <= e:
        return p
    t = A * DEG
    f = 1.0 if c > d else (c - e) / ln
    m = ln * np.sin(t) * f
    o = ln * (1.0 - np.cos(t)) * f
    p = p.copy()
    i, j = cross_axes(a)
    p[a] -= o
    sign_j = -1.0 if a == 2 else 1.0
    if en[i]:
        p[i] += m
    if en[j]:
        p[j] += sign_j * m
    return p


def twist(A, axis, en, L, H, p, q):
    if axis not in (0, 1, 2):
        return p
    a = axis
    if p[a] <= L[a]:
        return p
    h = 1.0 if p[a] > H[a] else (p[a] - L[a]) / (H[a] - L[a])
    t = A * DEG * h
    rot = np.array([[np.cos(t), -np.sin(t)], [np.sin(t), np.cos(t)]])
    i, j = cross_axes(a)
    turned = rot @ np.array([p[i], p[j]])
    p = p.copy()
    if en[i]:
        p[i] = turned[0]
    if en[j]:
        p[j] = turned[1]
    return p


def taper(A, axis, en, L, H, p, q):
    a = measure_axis(axis)
    e, d, c = L[a], H[a], p[a]
    ln = d - e
    if ln <= 0 or c <= e:
        return p
    h = 1.0 if c > d else (c - e) / ln
    o = A / 100.0
    ease_in, ease_out = q[0] != 0, q[1] != 0
    if ease_in and ease_out:
        t = o * (np.sin((h * 180 - 90) * DEG) + 1) / 2
    elif ease_in:
        t = o * (np.sin((h * 90 - 90) * DEG) + 1)
    elif ease_out:
        t = o * np.sin(h * 90 * DEG)
    else:
        t = abs(h) * o
    mask = np.array([axis != k and en[k] != 0 for k in range(3)])
    return np.where(mask, p * (1 + t), p)


def bend(A, axis, en, L, H, p, q):
    if abs(A) < 1e-7 or axis not in (0, 1, 2):
        return p
    a = axis
    e, d = L[a], H[a]
    ln = d - e
    c = p[a]
    if q[0] == 0:
        if c <= e:
            return p
        full, R, b = A, ln * 180 / (A * np.pi), e
        g = 1.0 if c > d else (c - e) / ln
    else:
        full, R, b = A / 2, ln * 90 / ((A * 0.5) * np.pi), (e + d) * 0.5
        g = 1.0 if c > d else -1.0 if c <= e else 2 * (c - e) / ln - 1
    t = full * DEG * g
    s, k = np.sin(t), np.cos(t)
    order = {0: (2, 1), 1: (0, 2), 2: (0, 1)}[a]
    p = p.copy()
    for j in order:
        if en[j]:
            r = R - p[j]
            p[j] = R - k * r
            p[a] = b + s * r
    beyond = c - d if c > d else c - e if c < e else 0.0
    if beyond != 0:
        for j in order:
            if en[j]:
                p[j] += beyond * s
        p[a] += beyond * k
    return p


def bulge(A, axis, en, L, H, p, q):
    if abs(A) < 1e-7:
        return p
    a = measure_axis(axis)
    e, d, c = L[a], H[a], p[a]
    ln = d - e
    if ln <= 0 or c < e or c > d:
        return p
    t = (c - e) / ln * np.pi
    g = A / 100
    h = np.sin(t) * g + 1 if q[0] == 0 else (1 - np.cos(2 * t)) * (g * 0.5) + 1
    mask = np.array([k != a and en[k] != 0 for k in range(3)])
    return np.where(mask, p * h, p)


def wave_linear(A, axis, en, L, H, p, q):
    if abs(A) < 1e-7:
        return p
    a = measure_axis(axis)
    e, d, c = L[a], H[a], p[a]
    ln = d - e
    if ln <= 0 or c < e or c > d:
        return p
    t = q[0] * np.pi * (c - e) / ln
    if q[1] != 0:
        t += q[1] * DEG
    delta = np.sin(t) * A if q[2] == 0 else A * (1 - np.cos(2 * t)) * 0.5
    mask = np.array([k != a and en[k] != 0 for k in range(3)])
    return np.where(mask, p + delta, p)


def wave_circular(A, axis, en, L, H, p, q):
    n = int(q[0])
    if n <= 0 or A <= 0:
        return p
    a = measure_axis(axis)
    cross = cross_axes(a)
    R = max(0.0, *(abs(H[k] - L[k]) * 0.5 for k in cross))
    if R <= 0:
        return p
    outer = A * 0.01 * R
    inner = outer - R
    M = (L + H) * 0.5
    r = np.linalg.norm((p - M)[cross])
    if r >= outer or r <= inner:
        return p
    t = (r - inner) * 2 * np.pi / R * n + np.pi
    S = abs(L[a]) if abs(L[a]) > abs(H[a]) else abs(H[a])
    p = p.copy()
    p[a] += np.sin(t) * S
    return p


def stretch(A, axis, en, L, H, p, q):
    if A == 0:
        return p
    SL, SH, soft = np.array(q[0:3]), np.array(q[3:6]), q[6]
    thin = np.abs(SH - SL) < 1e-5
    mid = (SL + SH) * 0.5
    SL = np.where(thin, mid - 1e-5, SL)
    SH = np.where(thin, mid + 1e-5, SH)
    v = p.copy()
    if np.all((SL <= v) & (v <= SH)):
        w = 1.0
    else:
        if soft <= 0:
            return p
        c = (SL + SH) / 2
        s = SH - c
        e = s * (soft + 1)
        if np.any((v < c - e) | (v > c + e)):
            return p
        band = e - s
        w = 1.0
        for k in range(3):
            if v[k] <= SL[k]:
                w = min(w, 1 - (SL[k] - v[k]) / band[k])
            if v[k] >= SH[k]:
                w = min(w, 1 - (v[k] - SH[k]) / band[k])
    target = L + (H - L) * (v - SL) / (SH - SL)
    m = A / 100 * w
    return np.where(en != 0, p + (target - p) * m, p)


KERNELS = [scale, shear, twist, taper, bend, bulge, wave_linear, wave_circular, stretch]


def main():
    out = open(sys.argv[2], "w")
    for line in open(sys.argv[1]):
        f = [float(x) for x in line.split()]
        if not f:
            continue
        kind, A, axis = int(f[0]), f[1], int(f[2])
        en = np.array(f[3:6])
        L, H, p = np.array(f[6:9]), np.array(f[9:12]), np.array(f[12:15])
        q = f[15:22]
        r = KERNELS[kind](A, axis, en, L, H, p, q)
        out.write(" ".join("%.17g" % x for x in r) + "\n")


if __name__ == "__main__":
    main()
