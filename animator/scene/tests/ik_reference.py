"""Independent reference values for the IK core's tests, computed in double precision with numpy
and scipy from the inputs a C++ test writes. The first word of the input file names the problem:

  solve n, then A (n x n, row by row) and b (n)
        -> x = numpy.linalg.solve(A, b), then inv(A) row by row
  pinv  m n gamma, then J (m x n), e (m), h (n)
        -> J+ e - gamma (I - J+ J) h with J+ = numpy.linalg.pinv(J)   (m <= n)
           or the least-squares solution of J x = e                    (m > n)
  minimize n, then Q (n x n), c (n), lower (n), upper (n)   (nan = no bound)
        -> the minimiser of (x - c)' Q (x - c) within the bounds (scipy.optimize, L-BFGS-B), then its value
  fk    count, then per joint: order, angles (3, radians), position (3), offset (3), pivot (3)
        -> per joint the world position (3) and the world matrix rows 0-2 (9), built from products
           of elementary rotations (orders 7-12) or scipy.spatial.transform.Rotation (orders 1-6)

Matrices act on row vectors (p' = p . M); a product A . B applies A first. Output: numbers separated
by spaces, %.17g.
"""
import sys

import numpy as np
from scipy.optimize import minimize
from scipy.spatial.transform import Rotation

AXES = "xyz"
# Rotation orders: the axis sequence and the angle slot of each step (0 x, 1 y, 2 z).
ORDERS = {
    1: ("xyz", (0, 1, 2)), 2: ("xzy", (0, 2, 1)), 3: ("yxz", (1, 0, 2)), 4: ("yzx", (1, 2, 0)),
    5: ("zxy", (2, 0, 1)), 6: ("zyx", (2, 1, 0)), 7: ("xyx", (0, 1, 2)), 8: ("xzx", (0, 2, 1)),
    9: ("yxy", (1, 0, 2)), 10: ("yzy", (1, 2, 0)), 11: ("zxz", (2, 0, 1)), 12: ("zyz", (2, 1, 0)),
}


def elementary(axis, angle):
    """Row-vector rotation about one axis, right-handed: row j turns towards row k."""
    j, k = (axis + 1) % 3, (axis + 2) % 3
    m = np.eye(3)
    c, s = np.cos(angle), np.sin(angle)
    m[j, j], m[j, k], m[k, j], m[k, k] = c, s, -s, c
    return m


def rotation(order, angles):
    if order not in ORDERS:
        return np.eye(3)
    seq, slots = ORDERS[order]
    values = [angles[s] for s in slots]
    if order <= 6:
        # Extrinsic rotations in sequence; scipy's matrix acts on column vectors, so transpose it.
        return Rotation.from_euler(seq, values).as_matrix().T
    m = np.eye(3)
    for axis_name, value in zip(seq, values):
        m = m @ elementary(AXES.index(axis_name), value)
    return m


def h(rot=None, trans=None):
    m = np.eye(4)
    if rot is not None:
        m[:3, :3] = rot
    if trans is not None:
        m[3, :3] = trans
    return m


def main():
    words = open(sys.argv[1]).read().split()
    mode, numbers = words[0], [float(w) for w in words[1:]]
    pos = 0

    def take(count):
        nonlocal pos
        values = numbers[pos:pos + count]
        pos += count
        return np.array(values)

    out = []
    if mode == "solve":
        n = int(take(1)[0])
        a = take(n * n).reshape(n, n)
        b = take(n)
        out += list(np.linalg.solve(a, b)) + list(np.linalg.inv(a).ravel())
    elif mode == "pinv":
        m, n = (int(v) for v in take(2))
        gamma = take(1)[0]
        j = take(m * n).reshape(m, n)
        e = take(m)
        hv = take(n)
        if m > n:
            out += list(np.linalg.lstsq(j, e, rcond=None)[0])
        else:
            jp = np.linalg.pinv(j)
            out += list(jp @ e - gamma * (np.eye(n) - jp @ j) @ hv)
    elif mode == "minimize":
        n = int(take(1)[0])
        q = take(n * n).reshape(n, n)
        c = take(n)
        lower, upper = take(n), take(n)
        bounds = [(None if np.isnan(lo) else lo, None if np.isnan(up) else up) for lo, up in zip(lower, upper)]
        f = lambda x: (x - c) @ q @ (x - c)
        grad = lambda x: (q + q.T) @ (x - c)
        result = minimize(f, np.zeros(n), jac=grad, bounds=bounds, method="L-BFGS-B",
                          options={"ftol": 1e-15, "gtol": 1e-12, "maxiter": 10000})
        out += list(result.x) + [result.fun]
    elif mode == "fk":
        count = int(take(1)[0])
        m = np.eye(4)
        for _ in range(count):
            order = int(take(1)[0])
            angles, position, offset, pivot = take(3), take(3), take(3), take(3)
            m = h(trans=offset) @ m
            m = h(trans=pivot + position) @ m
            m = h(rot=rotation(order, angles)) @ m
            m = h(trans=-pivot) @ m
            out += list(m[3, :3]) + list(m[:3, :3].ravel())
    else:
        sys.exit("unknown problem " + mode)
    print(" ".join("%.17g" % v for v in out))


main()
