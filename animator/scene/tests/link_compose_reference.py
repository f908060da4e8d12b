"""Recomputes the link compositions of link types 1 and 2 with numpy from the inputs the C++ test
writes, and compares the matrices the scene computed. Matrices act on row vectors (p' = p . M), a
product A . B applies A first, translation in the last row.

Each line: kind (1 or 2), then numbers: flags, e's prer (16), pres, poff, loff, lrot, B, A, T3 (16),
has-parent, the parent's loff, lrot, A, T2 (16), T6 (16), T7 (16), then the scene's T2, T5, T6, T7
(16 each). Exit status 0 when every line agrees to 1e-9.
"""
import sys

import numpy as np
from scipy.spatial.transform import Rotation

K = float(np.float32(0.017453292))


def r5(degrees):
    # Rotation-order code 5 applies Z, then X, then Y, with the angles x, y, z of the triple.
    rotation = Rotation.from_euler("zxy", [K * degrees[2], K * degrees[0], K * degrees[1]])
    m = np.eye(4)
    m[:3, :3] = rotation.as_matrix().T
    return m


def translation(v):
    m = np.eye(4)
    m[3, :3] = v
    return m


def scale(v):
    return np.diag([v[0], v[1], v[2], 1.0])


def rotation_part(x):
    m = np.eye(4)
    m[:3, :3] = x[:3, :3]
    return m


def translation_part(x):
    m = np.eye(4)
    m[3, :3] = x[3, :3]
    return m


def parent_part(flags, x):
    t, r = flags >> 1 & 1, flags >> 2 & 1
    if t and r:
        return np.eye(4)
    if t:
        return translation_part(x)
    if r:
        return rotation_part(x)
    return x


def frames(loff, lrot):
    into = translation(-np.array(loff)) @ r5(lrot)
    out = r5(lrot).T @ translation(loff)
    return into, out


def check(v):
    kind = int(v[0])
    flags = int(v[1])
    at = 2

    def take(n):
        nonlocal at
        chunk = np.array(v[at:at + n])
        at += n
        return chunk

    prer = take(16).reshape(4, 4)
    pres, poff, loff, lrot, b, a = (take(3) for _ in range(6))
    t3 = take(16).reshape(4, 4)
    has_parent = take(1)[0] != 0
    q_loff, q_lrot, q_a = (take(3) for _ in range(3))
    q_t2, q_t6, q_t7 = (take(16).reshape(4, 4) for _ in range(3))
    ours = [take(16).reshape(4, 4) for _ in range(4)]

    li, l = frames(loff, lrot)
    pm7 = parent_part(flags, q_t7) if has_parent else np.eye(4)
    pm2 = parent_part(flags, q_t2) if has_parent else np.eye(4)
    m = prer
    if kind == 1:
        s = np.ones(3) if flags >> 3 & 1 else a
        if not has_parent:
            c = poff
        elif flags >> 2 & 1:
            c = -loff
        else:
            q_li, q_l = frames(q_loff, q_lrot)
            k = q_li @ scale(q_a) @ q_l
            c = ((np.append(poff + loff, 1.0) @ k)[:3]) - loff
        own = t3 @ m if flags >> 31 & 1 else m @ t3
        t = translation(c)
        t7 = li @ scale(s) @ own @ l @ t @ pm7
        t2 = li @ own @ l @ t @ pm2
        t6 = li @ scale(s) @ own @ l @ t @ pm2
        t5 = li @ scale(s) @ m @ l @ t @ pm2
    else:
        t = translation(poff)
        q6 = q_t6 if has_parent else np.eye(4)
        t7 = li @ scale(b) @ t3 @ l @ t @ pm7
        t2 = li @ t3 @ l @ m @ t @ pm2
        t6 = li @ scale(b) @ t3 @ l @ m @ t @ q6
        t5 = li @ scale(b) @ m @ l @ m @ t @ q6
    expected = [t2, t5, t6, t7]
    return all(np.allclose(o, x, rtol=0, atol=1e-9) for o, x in zip(ours, expected))


def main(path):
    failures = cases = 0
    for line in open(path):
        words = line.split()
        if not words:
            continue
        cases += 1
        if not check([float(w) for w in words]):
            failures += 1
            print("mismatch on case", cases)
    print("%d cases, %d failures" % (cases, failures))
    return 1 if failures or not cases else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
