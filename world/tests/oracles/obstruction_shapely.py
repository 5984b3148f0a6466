#!/usr/bin/env python3
"""Checks which entries each recorded obstruction query met against Shapely.

Input lines: "E id min_x min_y max_x max_y" for every entry, then one line per query,
"S margin x0 y0 x1 y1 ids..." for a segment or "P margin x y x y ids..." for a point.
An entry is met when the query touches or crosses its box grown by the margin (the grown
box is computed in 32-bit floats, as the index does)."""
import sys

import numpy as np
from shapely.geometry import LineString, Point, box


def main(path):
    entries = []
    queries = []
    with open(path) as f:
        for line in f:
            p = line.split()
            if p[0] == "E":
                entries.append((int(p[1]), *map(float, p[2:6])))
            else:
                ids = set(int(v) for v in p[6:])
                queries.append((p[0], float(p[1]), *map(float, p[2:6]), ids))
    ids = np.array([e[0] for e in entries])
    boxes = np.array([e[1:] for e in entries], dtype=np.float32)
    bad = 0
    for kind, m, x0, y0, x1, y1, got in queries:
        m32 = np.float32(m)
        grown = np.stack([boxes[:, 0] - m32, boxes[:, 1] - m32, boxes[:, 2] + m32, boxes[:, 3] + m32], axis=1)
        grown = grown.astype(np.float64)
        if kind == "P":
            x1, y1 = x0, y0
        qx0, qx1 = min(x0, x1), max(x0, x1)
        qy0, qy1 = min(y0, y1), max(y0, y1)
        near = (qx0 <= grown[:, 2]) & (qx1 >= grown[:, 0]) & (qy0 <= grown[:, 3]) & (qy1 >= grown[:, 1])
        geom = Point(x0, y0) if (x0, y0) == (x1, y1) else LineString([(x0, y0), (x1, y1)])
        want = set()
        for i in np.nonzero(near)[0]:
            if geom.intersects(box(*grown[i])):
                want.add(int(ids[i]))
        if want != got:
            bad += 1
            if bad <= 10:
                print(f"{kind} margin {m} ({x0}, {y0})-({x1}, {y1}): index {sorted(got)}, shapely {sorted(want)}")
    if bad:
        print(f"disagree {bad} of {len(queries)}")
        return 1
    print(f"agree {len(queries)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
