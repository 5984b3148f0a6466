#!/usr/bin/env python3
"""Regenerates the sight tables from their formulas with numpy and compares them.

Input lines: "O r dy first last ... 999 0 0" (odd set) or "E r ..." (even set).
Odd: rows dy = -r..r, dx = -h..h, h = floor(sqrt((r + 0.45)^2 - dy^2)).
Even: rows dy = -r..r-1, dx = -(h+1)..h, h = floor(sqrt((r - 0.05)^2 - (k + 0.5)^2) - 0.5) with
k = dy for dy >= 0 and -dy - 1 below; radius 2 covers dx = -2..1 on every row; radius 0 is the
single tile."""
import sys

import numpy as np


def odd(r):
    dy = np.arange(-r, r + 1)
    h = np.floor(np.sqrt((r + 0.45) ** 2 - dy.astype(np.float64) ** 2)).astype(int)
    return [(int(a), int(-b), int(b)) for a, b in zip(dy, h)]


def even(r):
    if r == 0:
        return [(0, 0, 0)]
    dy = np.arange(-r, r)
    k = np.where(dy >= 0, dy, -dy - 1).astype(np.float64)
    h = np.floor(np.sqrt((r - 0.05) ** 2 - (k + 0.5) ** 2) - 0.5).astype(int)
    if r == 2:
        h[:] = 1
    return [(int(a), int(-(b + 1)), int(b)) for a, b in zip(dy, h)]


def main(path):
    tables = 0
    bad = 0
    for line in open(path):
        p = line.split()
        if not p:
            continue
        kind, r = p[0], int(p[1])
        vals = list(map(int, p[2:]))
        rows = [tuple(vals[i:i + 3]) for i in range(0, len(vals), 3)]
        want = (odd(r) if kind == "O" else even(r)) + [(999, 0, 0)]
        tables += 1
        if rows != want:
            bad += 1
            print(f"{kind} radius {r}: game {rows}, numpy {want}")
    if bad:
        print(f"disagree {bad} of {tables}")
        return 1
    print(f"agree {tables}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
