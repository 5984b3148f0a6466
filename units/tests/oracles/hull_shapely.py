#!/usr/bin/env python3
"""Checks the avoidance geometry's recorded answers against Shapely.

Lines: "H n x y ... | m x y ..." the input points and the hull built from them (the hull's
queries follow); "Q x y r" point-in-polygon; "R x0 y0 x1 y1 c" rectangle classification
(0 apart); "S x1 y1 x2 y2 x3 y3 x4 y4 r" segment intersection. Cases within 1e-4 of a
boundary are left out: the tolerances there are the code's own."""
import sys

from shapely.geometry import LineString, MultiPoint, Point, Polygon, box


def ring(coords):
    pts = list(coords)
    if len(pts) > 1 and pts[0] == pts[-1]:
        pts = pts[:-1]
    return pts


def main(path):
    bad = []
    hull = None
    count = 0
    for line in open(path):
        p = line.split()
        if not p:
            continue
        count += 1
        if p[0] == "H":
            n = int(p[1])
            pts = [(float(p[2 + 2 * i]), float(p[3 + 2 * i])) for i in range(n)]
            k = 2 + 2 * n + 1
            m = int(p[k])
            ours = [(float(p[k + 1 + 2 * i]), float(p[k + 2 + 2 * i])) for i in range(m)]
            ref = MultiPoint(pts).convex_hull
            if ref.geom_type != "Polygon":
                continue
            want = ring(ref.exterior.coords)
            if sorted(want) != sorted(ours):
                bad.append("hull %s: ours %s, Shapely %s" % (pts, ours, want))
            if ours:
                top = max(ours, key=lambda q: (q[1], q[0]))
                if ours[0] != top:
                    bad.append("hull %s does not start at its top corner" % ours)
                if Polygon(ours).exterior.is_ccw:
                    bad.append("hull %s is not clockwise" % ours)
            hull = Polygon(ours) if len(ours) >= 3 else None
        elif p[0] == "Q" and hull is not None:
            x, y, r = float(p[1]), float(p[2]), int(p[3])
            pt = Point(x, y)
            if hull.exterior.distance(pt) < 1e-4:
                continue
            if hull.contains(pt) != bool(r):
                bad.append("point %s %s: ours %d" % (x, y, r))
        elif p[0] == "R" and hull is not None:
            x0, y0, x1, y1, c = map(float, p[1:6])
            b = box(x0, y0, x1, y1)
            if hull.exterior.distance(b.exterior) < 1e-4:
                continue
            if hull.intersects(b) != (c != 0):
                bad.append("rect %s: ours %d" % (p[1:5], c))
            if c == 3 and not hull.contains(b):
                bad.append("rect %s inside by ours, not by Shapely" % p[1:5])
        elif p[0] == "S":
            v = list(map(float, p[1:9]))
            r = int(p[9])
            a = LineString([(v[0], v[1]), (v[2], v[3])])
            b = LineString([(v[4], v[5]), (v[6], v[7])])
            if a.distance(Point(v[4], v[5])) < 1e-4 or a.distance(Point(v[6], v[7])) < 1e-4:
                continue
            if b.distance(Point(v[0], v[1])) < 1e-4 or b.distance(Point(v[2], v[3])) < 1e-4:
                continue
            if a.intersects(b) != bool(r):
                bad.append("segments %s: ours %d" % (v, r))
    for b in bad[:20]:
        print(b)
    print("checked %d lines, %d disagree" % (count, len(bad)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
