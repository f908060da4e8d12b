#!/usr/bin/env python3
"""Independent check of the kernel layer's numbers: B-spline evaluation against scipy's BSpline on homogeneous
coordinates, and affine maps against numpy. Reads the records the C++ test wrote; prints the worst relative
error of each kind and exits 1 when one exceeds the tolerance."""
import sys
import numpy as np
from scipy.interpolate import BSpline

TOL = 1e-12


def rel_err(a, b):
    a = np.asarray(a, float)
    b = np.asarray(b, float)
    return float(np.max(np.abs(a - b)) / max(1.0, float(np.max(np.abs(b)))))


def curve_derivs(knots, deg, hom, t, nd):
    """Cartesian point and derivatives 0..nd of the rational curve with homogeneous points hom (n x 4)."""
    spl = BSpline(np.array(knots), np.array(hom), deg, extrapolate=True)
    H = [spl(t, nu=k) if k <= deg else np.zeros(4) for k in range(nd + 1)]
    C = []
    for k in range(nd + 1):
        v = H[k][:3].copy()
        for i in range(1, k + 1):
            v -= comb(k, i) * H[i][3] * C[k - i]
        C.append(v / H[0][3])
    return C


def comb(n, k):
    from math import comb as c
    return c(n, k)


def surface_derivs(uk, p, vk, q, hom, u, v):
    """S[k][l] for k + l <= 2, hom shaped (nu, nv, 4)."""
    A = [[None] * 3 for _ in range(3)]
    for k in range(3):
        for l in range(3 - k):
            rows = []
            for i in range(hom.shape[0]):
                rows.append(BSpline(np.array(vk), hom[i], q, extrapolate=True)(v, nu=l) if l <= q else np.zeros(4))
            A[k][l] = BSpline(np.array(uk), np.array(rows), p, extrapolate=True)(u, nu=k) if k <= p else np.zeros(4)
    S = [[None] * 3 for _ in range(3)]
    for k in range(3):
        for l in range(3 - k):
            val = A[k][l][:3].copy()
            for j in range(1, l + 1):
                val -= comb(l, j) * A[0][j][3] * S[k][l - j]
            for i in range(1, k + 1):
                val -= comb(k, i) * A[i][0][3] * S[k - i][l]
                for j in range(1, l + 1):
                    val -= comb(k, i) * comb(l, j) * A[i][j][3] * S[k - i][l - j]
            S[k][l] = val / A[0][0][3]
    return S


def floats(tok, n):
    return [float(next(tok)) for _ in range(n)]


def main(path):
    tok = iter(open(path).read().split())
    worst = {"curve": 0.0, "surface": 0.0, "transf": 0.0}
    count = {"curve": 0, "surface": 0, "transf": 0}
    failures = 0
    for kind in tok:
        if kind == "curve":
            deg, n, nparams = int(next(tok)), int(next(tok)), int(next(tok))
            knots = floats(tok, n + deg + 1)
            hom = np.array([floats(tok, 4) for _ in range(n)])  # x y z w
            hom[:, :3] *= hom[:, 3:4]
            for _ in range(nparams):
                t = float(next(tok))
                mine = [floats(tok, 3) for _ in range(3)]
                ref = curve_derivs(knots, deg, hom, t, 2)
                for k in range(3):
                    e = rel_err(mine[k], ref[k])
                    worst["curve"] = max(worst["curve"], e)
                    if e > TOL:
                        failures += 1
                        if failures < 10:
                            print("curve deg %d t %r order %d: %r vs %r" % (deg, t, k, mine[k], list(ref[k])))
            count["curve"] += 1
        elif kind == "surface":
            p, q, nu, nv, nparams = (int(next(tok)) for _ in range(5))
            uk = floats(tok, nu + p + 1)
            vk = floats(tok, nv + q + 1)
            hom = np.array([floats(tok, 4) for _ in range(nu * nv)]).reshape(nu, nv, 4)
            hom[:, :, :3] *= hom[:, :, 3:4]
            for _ in range(nparams):
                u, v = float(next(tok)), float(next(tok))
                mine = [floats(tok, 3) for _ in range(6)]  # S, Su, Sv, Suu, Suv, Svv
                S = surface_derivs(uk, p, vk, q, hom, u, v)
                ref = [S[0][0], S[1][0], S[0][1], S[2][0], S[1][1], S[0][2]]
                for k in range(6):
                    e = rel_err(mine[k], ref[k])
                    worst["surface"] = max(worst["surface"], e)
                    if e > TOL:
                        failures += 1
                        if failures < 10:
                            print("surface %d %d at (%r, %r) entry %d: %r vs %r" % (p, q, u, v, k, mine[k], list(ref[k])))
            count["surface"] += 1
        elif kind == "transf":
            # a, b as 4x4 row-vector matrices, then a*b, inverse(a), and the queries of a.
            a = np.array(floats(tok, 16)).reshape(4, 4)
            b = np.array(floats(tok, 16)).reshape(4, 4)
            ab = np.array(floats(tok, 16)).reshape(4, 4)
            ainv = np.array(floats(tok, 16)).reshape(4, 4)
            scaling, reflect, shear = float(next(tok)), int(next(tok)), int(next(tok))
            M = a[:3, :3]
            det = np.linalg.det(M)
            s = abs(det) ** (1.0 / 3.0)
            errs = [rel_err(ab, a @ b), rel_err(ainv, np.linalg.inv(a)), abs(scaling - s) / max(1.0, s)]
            want_shear = not np.allclose(M @ M.T / (s * s), np.eye(3), atol=1e-9)
            e = max(errs)
            worst["transf"] = max(worst["transf"], e)
            if e > 1e-11 or reflect != int(det < 0) or shear != int(want_shear):
                failures += 1
                print("transf mismatch", errs, reflect, det, shear, want_shear)
            count["transf"] += 1
        else:
            print("unknown record", kind)
            return 2
    for k in worst:
        print("%s: %d checked, worst relative error %.3g" % (k, count[k], worst[k]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
