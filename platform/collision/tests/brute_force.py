#!/usr/bin/env python3
"""Brute-force triangle contact test with numpy: for every trial, every triangle pair of the two placed meshes
is tested on the separating axes of two triangles (both normals and the nine edge cross products). Prints the
trials, the colliding ones, the ambiguous ones (a separation within 1e-9) and the disagreements with the
model's answer."""
import sys

import numpy as np


def pair_touch(A, B):
    """A: (n, 3, 3), B: (m, 3, 3). Returns (touching, ambiguous) over all pairs."""
    a = A[:, None, :, :]
    b = B[None, :, :, :]
    ea = np.roll(a, -1, axis=2) - a
    eb = np.roll(b, -1, axis=2) - b
    axes = [np.cross(ea[:, :, 0], ea[:, :, 1]), np.cross(eb[:, :, 0], eb[:, :, 1])]
    for i in range(3):
        for j in range(3):
            axes.append(np.cross(ea[:, :, i], eb[:, :, j]))
    shape = (A.shape[0], B.shape[0])
    best_gap = np.full(shape, -np.inf)
    for ax in axes:
        ax = np.broadcast_to(ax, shape + (3,))
        norm = np.linalg.norm(ax, axis=-1)
        ok = norm > 1e-12
        unit = np.where(ok[..., None], ax / np.where(ok, norm, 1.0)[..., None], 0.0)
        pa = np.einsum("nmkc,nmc->nmk", np.broadcast_to(a, shape + (3, 3)), unit)
        pb = np.einsum("nmkc,nmc->nmk", np.broadcast_to(b, shape + (3, 3)), unit)
        gap = np.maximum(pb.min(-1) - pa.max(-1), pa.min(-1) - pb.max(-1))
        gap = np.where(ok, gap, -np.inf)
        best_gap = np.maximum(best_gap, gap)
    touching = best_gap <= 0
    ambiguous = np.abs(best_gap) < 1e-9
    return touching.any(), ambiguous.any()


def main():
    tokens = open(sys.argv[1]).read().split()
    pos = 0
    trials = collided = ambiguous = wrong = 0
    while pos < len(tokens):
        said, n1, n2 = int(tokens[pos]), int(tokens[pos + 1]), int(tokens[pos + 2])
        pos += 3
        A = np.array(tokens[pos:pos + 9 * n1], dtype=float).reshape(n1, 3, 3)
        pos += 9 * n1
        B = np.array(tokens[pos:pos + 9 * n2], dtype=float).reshape(n2, 3, 3)
        pos += 9 * n2
        touch, amb = pair_touch(A, B)
        trials += 1
        collided += touch
        if amb:
            ambiguous += 1
        elif touch != (said > 0):
            wrong += 1
    print(trials, collided, ambiguous, wrong)


main()
