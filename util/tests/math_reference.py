"""Checks matrix, Euler and quaternion results written by the C++ tests against numpy/scipy.

Each input line is a case: a kind word followed by numbers. Exit status 0 when every case agrees.
"""
import sys

import numpy as np
from scipy.spatial.transform import Rotation, Slerp

# Rotation-order code -> (axes applied in order, slot of each axis' angle); slots 0 x, 1 y, 2 z.
ORDERS = {
    1: ("xyz", (0, 1, 2)), 2: ("xzy", (0, 2, 1)), 3: ("yxz", (1, 0, 2)), 4: ("yzx", (1, 2, 0)),
    5: ("zxy", (2, 0, 1)), 6: ("zyx", (2, 1, 0)), 7: ("xyx", (0, 1, 2)), 8: ("xzx", (0, 2, 1)),
    9: ("yxy", (1, 0, 2)), 10: ("yzy", (1, 2, 0)), 11: ("zxz", (2, 0, 1)), 12: ("zyz", (2, 1, 0)),
}


def row_matrix(rotation):
    """Our matrices take row vectors (p' = p . M): the transpose of scipy's column form."""
    return rotation.as_matrix().T


def euler_rotation(code, angles):
    axes, slots = ORDERS[code]
    # Lower-case axes are extrinsic: the first listed rotation is applied first, as p . R1 . R2 . R3.
    return Rotation.from_euler(axes, [angles[s] for s in slots])


def check(kind, v):
    if kind == "euler":  # code, x, y, z (radians), 16 matrix entries, 3 extracted angles (degrees)
        code, angles, m, back = int(v[0]), v[1:4], np.array(v[4:20]).reshape(4, 4), v[20:23]
        ok = np.allclose(m[:3, :3], row_matrix(euler_rotation(code, angles)), atol=1e-12)
        return ok and np.allclose(back, np.degrees(angles), atol=1e-5)
    if kind == "invert":  # 16 entries, 16 entries of our inverse
        m, inv = np.array(v[:16]).reshape(4, 4), np.array(v[16:32]).reshape(4, 4)
        return np.allclose(inv, np.linalg.inv(m), rtol=1e-9, atol=1e-9)
    if kind == "invert3":  # 9 entries, 9 entries of our inverse, tolerance
        m, inv, tol = np.array(v[:9]).reshape(3, 3), np.array(v[9:18]).reshape(3, 3), v[18]
        return np.allclose(inv, np.linalg.inv(m), rtol=tol, atol=tol)
    if kind == "quat_euler":  # code, x, y, z, our w, x, y, z
        q = euler_rotation(int(v[0]), v[1:4]).as_quat()  # x, y, z, w
        ours = np.array([v[5], v[6], v[7], v[4]])
        return np.allclose(ours, q, atol=1e-12) or np.allclose(ours, -q, atol=1e-12)
    if kind == "quat_matrix":  # x, y, z, w (unit), 16 entries of Quat_ToMat44d
        m = np.array(v[4:20]).reshape(4, 4)
        return np.allclose(m[:3, :3], row_matrix(Rotation.from_quat(v[0:4])), atol=1e-12)
    if kind == "quat_multiply":  # a (x,y,z,w), b (x,y,z,w), our a.b
        ab = Rotation.from_quat(v[0:4]) * Rotation.from_quat(v[4:8])  # Hamilton product a.b
        q = ab.as_quat()
        return np.allclose(v[8:12], q, atol=1e-12) or np.allclose(v[8:12], -q, atol=1e-12)
    if kind == "slerp":  # t, a, b (x,y,z,w, dot >= 0), our result
        s = Slerp([0, 1], Rotation.from_quat([v[1:5], v[5:9]]))
        q = s([v[0]]).as_quat()[0]
        return np.allclose(v[9:13], q, atol=1e-9) or np.allclose(v[9:13], -q, atol=1e-9)
    raise ValueError("unknown case kind " + kind)


def main():
    failures = 0
    cases = 0
    with open(sys.argv[1]) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            cases += 1
            if not check(words[0], [float(w) for w in words[1:]]):
                failures += 1
                if failures <= 10:
                    print("mismatch:", line.strip())
    print(f"{cases} cases, {failures} mismatches")
    sys.exit(1 if failures or not cases else 0)


main()
