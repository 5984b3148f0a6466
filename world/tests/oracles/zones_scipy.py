#!/usr/bin/env python3
"""Checks zone labels against scipy.ndimage.label with 4-connectivity.

Input: per map a line "width height", height lines of 0/1 passability, then height lines of
the zone numbers the game gave. Passable and impassable tiles are labelled apart; their
regions together, numbered in raster order of each region's first tile, must be the game's
zones."""
import sys

import numpy as np
from scipy import ndimage

FOUR = np.array([[0, 1, 0], [1, 1, 1], [0, 1, 0]])


def expected_zones(passable):
    lab_p, n_p = ndimage.label(passable, structure=FOUR)
    lab_i, _ = ndimage.label(~passable, structure=FOUR)
    region = np.where(passable, lab_p, lab_i + n_p)  # one id per region, 1-based
    flat = region.ravel()
    _, first = np.unique(flat, return_index=True)
    order = np.argsort(first)  # regions by their first tile in raster order
    number = np.empty(len(order), dtype=np.int64)
    number[order] = np.arange(len(order))
    ids = np.unique(flat)
    return number[np.searchsorted(ids, flat)].reshape(passable.shape)


def main(path):
    lines = open(path).read().split("\n")
    i = 0
    maps = bad = 0
    while i < len(lines) and lines[i].strip():
        w, h = map(int, lines[i].split())
        passable = np.array([[c == "1" for c in lines[i + 1 + y]] for y in range(h)])
        got = np.array([list(map(int, lines[i + 1 + h + y].split())) for y in range(h)])
        i += 1 + 2 * h
        maps += 1
        want = expected_zones(passable)
        if not np.array_equal(want, got):
            bad += 1
            y, x = np.argwhere(want != got)[0]
            print(f"map {maps} ({w} x {h}): tile ({x}, {y}) zone {got[y, x]}, scipy {want[y, x]}")
    if bad:
        print(f"disagree {bad} of {maps}")
        return 1
    print(f"agree {maps}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
