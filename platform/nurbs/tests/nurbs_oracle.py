#!/usr/bin/env python3
"""Independent check of the NURBS kit against scipy and numpy. Reads the records a C++ test wrote and prints one
line per record with its worst error; exits 1 when a record exceeds its tolerance.

Records (whitespace separated):
  same TOL N curveA curveB          both curves agree at N parameters of A's range
  interp TOL curve K (t x y z)*K d0 dn   the curve passes its points at their parameters; end derivatives (x y z)
  lsq TOL curve K (t x y z)*K       the curve's inner poles are numpy's least-squares solution with fixed ends
  leastnorm TOL before after K (t dx dy dz)*K   the pole change is numpy's least-norm solution meeting the moves
  ssame TOL N surfA surfB           both surfaces agree on an N x N grid of A's ranges
A curve is: degree n, n + degree + 1 knots, n lines x y z w (Cartesian point and weight).
A surface is: p q nu nv, u knots, v knots, nu * nv lines x y z w (u-major).
"""
import sys
import numpy as np
from scipy.interpolate import BSpline


class Tokens:
    def __init__(self, text):
        self.it = iter(text.split())

    def __iter__(self):
        return self.it

    def f(self):
        return float(next(self.it))

    def i(self):
        return int(next(self.it))


def read_curve(tok):
    p, n = tok.i(), tok.i()
    knots = np.array([tok.f() for _ in range(n + p + 1)])
    pts = np.array([[tok.f() for _ in range(4)] for _ in range(n)])
    return p, knots, pts


def read_surface(tok):
    p, q, nu, nv = tok.i(), tok.i(), tok.i(), tok.i()
    uk = np.array([tok.f() for _ in range(nu + p + 1)])
    vk = np.array([tok.f() for _ in range(nv + q + 1)])
    pts = np.array([[tok.f() for _ in range(4)] for _ in range(nu * nv)]).reshape(nu, nv, 4)
    return p, q, uk, vk, pts


def hom(pts):
    h = pts.copy()
    h[..., :3] *= h[..., 3:4]
    return h


def curve_eval(c, t, nu=0):
    p, knots, pts = c
    spl = BSpline(knots, hom(pts), p, extrapolate=True)
    h0 = spl(t)
    if nu == 0:
        return h0[..., :3] / h0[..., 3:4]
    h1 = spl(t, nu=1)
    x = h0[..., :3] / h0[..., 3:4]
    return (h1[..., :3] - h1[..., 3:4] * x) / h0[..., 3:4]


def curve_range(c):
    p, knots, pts = c
    return knots[p], knots[len(pts)]


def surface_eval(s, u, v):
    p, q, uk, vk, pts = s
    h = hom(pts)
    rows = np.array([BSpline(vk, h[i], q, extrapolate=True)(v) for i in range(h.shape[0])])
    r = BSpline(uk, rows, p, extrapolate=True)(u)
    return r[:3] / r[3]


def design(c, ts):
    p, knots, pts = c
    return BSpline.design_matrix(np.array(ts), knots, p).toarray()


def main(path):
    tok = Tokens(open(path).read())
    failures = 0
    for kind in tok:
        tol = tok.f()
        if kind == "same":
            n = tok.i()
            a, b = read_curve(tok), read_curve(tok)
            lo, hi = curve_range(a)
            ts = np.linspace(lo, hi, n)
            err = float(np.max(np.linalg.norm(curve_eval(a, ts) - curve_eval(b, ts), axis=1)))
        elif kind == "interp":
            c = read_curve(tok)
            k = tok.i()
            rows = np.array([[tok.f() for _ in range(4)] for _ in range(k)])
            d0 = np.array([tok.f() for _ in range(3)])
            dn = np.array([tok.f() for _ in range(3)])
            err = float(np.max(np.linalg.norm(curve_eval(c, rows[:, 0]) - rows[:, 1:], axis=1)))
            ends = curve_eval(c, np.array([rows[0, 0], rows[-1, 0]]), nu=1)
            err = max(err, float(np.linalg.norm(ends[0] - d0)), float(np.linalg.norm(ends[1] - dn)))
        elif kind == "lsq":
            c = read_curve(tok)
            k = tok.i()
            rows = np.array([[tok.f() for _ in range(4)] for _ in range(k)])
            p, knots, pts = c
            N = design(c, rows[1:-1, 0])
            rhs = rows[1:-1, 1:] - np.outer(N[:, 0], rows[0, 1:]) - np.outer(N[:, -1], rows[-1, 1:])
            inner, *_ = np.linalg.lstsq(N[:, 1:-1], rhs, rcond=None)
            err = float(np.max(np.abs(inner - pts[1:-1, :3])))
            err = max(err, float(np.max(np.abs(pts[0, :3] - rows[0, 1:]))), float(np.max(np.abs(pts[-1, :3] - rows[-1, 1:]))))
        elif kind == "leastnorm":
            before, after = read_curve(tok), read_curve(tok)
            k = tok.i()
            rows = np.array([[tok.f() for _ in range(4)] for _ in range(k)])
            A = design(before, rows[:, 0])
            delta = np.linalg.pinv(A) @ rows[:, 1:]
            err = float(np.max(np.abs((after[2][:, :3] - before[2][:, :3]) - delta)))
            moved = curve_eval(after, rows[:, 0]) - curve_eval(before, rows[:, 0])
            err = max(err, float(np.max(np.abs(moved - rows[:, 1:]))))
        elif kind == "ssame":
            n = tok.i()
            a, b = read_surface(tok), read_surface(tok)
            p, q, uk, vk, pts = a
            us = np.linspace(uk[p], uk[pts.shape[0]], n)
            vs = np.linspace(vk[q], vk[pts.shape[1]], n)
            err = max(float(np.linalg.norm(surface_eval(a, u, v) - surface_eval(b, u, v))) for u in us for v in vs)
        else:
            print("unknown record", kind)
            return 1
        ok = err <= tol
        failures += 0 if ok else 1
        print(f"{kind} {err:.3e} {'ok' if ok else 'FAIL'} (tol {tol:g})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
