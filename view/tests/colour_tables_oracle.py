#!/usr/bin/env python3
"""Recomputes the ten colour-matching tables from the palette with numpy and compares them
with VIEW_ICM.DAT. Table k maps a 15-bit colour (each channel v of five bits taken as
8 v + 4), brightened by SCALE[k] / 64 and capped at 255, to the nearest palette entry by
squared RGB distance, the lowest entry on ties, never a reserved entry (0-9, the player
colours 16-31, the system colours 246-254).

usage: colour_tables_oracle.py PALETTE.rgb VIEW_ICM.DAT"""
import sys

import numpy as np

SCALE = [36, 43, 50, 57, 64, 71, 78, 85, 92, 64]


def main():
    palette = np.frombuffer(open(sys.argv[1], "rb").read(), dtype=np.uint8).reshape(256, 3).astype(np.int64)
    tables = np.frombuffer(open(sys.argv[2], "rb").read(), dtype=np.uint8)
    if tables.size < 10 * 32768:
        print("VIEW_ICM.DAT is short: %d bytes" % tables.size)
        return 1
    index = np.arange(256)
    allowed = index[~((index <= 9) | ((index >= 16) & (index <= 31)) | ((index >= 246) & (index <= 254)))]
    c = np.arange(32768)
    channels = np.stack([(c >> 10) & 31, (c >> 5) & 31, c & 31], axis=1) * 8 + 4
    bad = 0
    for k, scale in enumerate(SCALE):
        wanted = np.minimum(255, channels * scale // 64).astype(np.int32)
        colours = palette[allowed].astype(np.int32)
        expect = np.empty(32768, dtype=np.int64)
        for start in range(0, 32768, 2048):
            part = wanted[start:start + 2048]
            d = ((part[:, None, :] - colours[None, :, :]) ** 2).sum(axis=2)
            expect[start:start + 2048] = allowed[np.argmin(d, axis=1)]
        got = tables[k * 32768:(k + 1) * 32768]
        wrong = np.nonzero(expect != got)[0]
        if wrong.size:
            bad += wrong.size
            first = wrong[0]
            print("table %d: %d entries differ, first colour %d: %d against %d" % (k, wrong.size, first, got[first], expect[first]))
    if bad:
        return 1
    print("ten tables, every entry as computed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
