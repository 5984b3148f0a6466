#!/usr/bin/env python3
"""Reads the mini-map's three mask pictures with Pillow and checks each against the
mini-map's place in the Game Screen's layout table (row 7: x, y, width, height at 800, 1024
and 1280 pixels wide): an 8-bit picture of that size holding only 0 and 255, each
row's 255-pixels one run, the runs forming a diamond twice as wide as high, symmetric left
to right and top to bottom, with its widest row filling the picture's width.

usage: minimap_masks_oracle.py STAGE_DIR screen_coords.txt"""
import sys

from PIL import Image

MASKS = [(50411, 1), (50408, 5), (50409, 9)]   # resource id, first column of its size


def runs(row):
    out, x = [], 0
    while x < len(row):
        if row[x] == 255:
            start = x
            while x < len(row) and row[x] == 255:
                x += 1
            out.append((start, x - start))
        else:
            x += 1
    return out


def main():
    stage, table = sys.argv[1], sys.argv[2]
    lines = open(table, "rb").read().decode("ascii").replace("\r", "").split("\n")
    place = lines[7].split("\t")
    bad = 0
    for rid, col in MASKS:
        w, h = int(place[col + 2]), int(place[col + 3])
        im = Image.open("%s/bina_%d.bmp" % (stage, rid))
        # An 8-bit picture whose colours are all greys reads as "L".
        if im.mode not in ("P", "L") or im.size != (w, h):
            print("%d: mode %s size %s, wanted 8 bits %dx%d" % (rid, im.mode, im.size, w, h))
            bad += 1
            continue
        px = list(im.getdata())
        if set(px) - {0, 255}:
            print("%d: values other than 0 and 255" % rid)
            bad += 1
        rows = [runs(px[y * w:(y + 1) * w]) for y in range(h)]
        used = [(y, r[0]) for y, r in enumerate(rows) if r]
        if any(len(r) > 1 for r in rows):
            print("%d: a row with more than one run" % rid)
            bad += 1
        if not used:
            print("%d: no diamond" % rid)
            bad += 1
            continue
        height = len(used)
        widest = max(run[1] for _, run in used)
        if used[-1][0] - used[0][0] + 1 != height:
            print("%d: the diamond's rows are not contiguous" % rid)
            bad += 1
        if widest != w or abs(widest - 2 * height) > 2:
            print("%d: diamond %d wide and %d high in a %d-wide picture" % (rid, widest, height, w))
            bad += 1
        for i in range(height):
            (_, a), (_, b) = used[i], used[height - 1 - i]
            if a != b or a[0] + a[1] != w - a[0]:
                print("%d: row %d is not mirrored" % (rid, used[i][0]))
                bad += 1
                break
    print("checked %d masks, %d faults" % (len(MASKS), bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
