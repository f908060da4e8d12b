#!/usr/bin/env python3
"""Independent check of law evaluation: each record names a numpy expression of x, y, z (u, v, t stand for x,
y and x) and the values the kernel layer computed at random points. Prints the worst relative error and exits 1
when one exceeds 1e-13 (relative to max(1, |value|))."""
import sys
import numpy as np

TOL = 1e-13
NAMES = {"np": np, "pi": np.pi, "e": np.e}


def main(path):
    worst = 0.0
    bad = []
    with open(path) as f:
        lines = f.read().splitlines()
    i = 0
    while i < len(lines):
        expr = lines[i][5:] if lines[i].startswith("expr ") else None
        if expr is None:
            i += 1
            continue
        n, m = map(int, lines[i + 1].split())
        rows = np.array([[float(t) for t in lines[i + 2 + k].split()] for k in range(n)])
        i += 2 + n
        x, y, z = rows[:, 0], rows[:, 1], rows[:, 2]
        env = dict(NAMES, x=x, y=y, z=z, u=x, v=y, t=x)
        want = eval(expr, {"__builtins__": {}}, env)  # the test's own expressions, never outside text
        want = np.array(want, float).reshape(m, -1) if m > 1 else np.array(want, float).reshape(1, -1)
        want = np.broadcast_to(want, (m, n))
        got = rows[:, 3:3 + m].T
        err = float(np.max(np.abs(got - want) / np.maximum(1.0, np.abs(want))))
        worst = max(worst, err)
        if err > TOL:
            bad.append(f"{expr}: {err:.3e}")
    print(f"worst relative error {worst:.3e}")
    for b in bad:
        print("FAILED", b)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
