#!/usr/bin/env python3
"""An independent reader of the scenario file, written from its layout with Python's struct
and zlib: the raw version "1.22" and the raw header (an int32 size, here 0), then one raw
DEFLATE stream: the id cursor, the scenario information, the map's scenario record, the
player count with each player's first record and index, and every player's objects with
their ids. It runs the world tests to write one scenario of a running game."""
import os
import struct
import sys
import tempfile
import zlib

from reader_common import Checks, write_with_tests


def main():
    tests = sys.argv[1]
    check = Checks()
    with tempfile.TemporaryDirectory() as d:
        write_with_tests(tests, "Scenario_File.WriteFilesForPythonReader", "SKARN_SCENARIOS_OUT", d)
        b = open(os.path.join(d, "python.scx"), "rb").read()
        lines = open(os.path.join(d, "python.txt")).read().split("\n")
    cursor, width, height = (int(v) for v in lines[0].split())
    expected_ids = [[int(v) for v in line.split()] for line in lines[1:-1]]
    check("version", b[:4], b"1.22")
    check("raw header size", struct.unpack_from("<i", b, 4)[0], 0)
    s = zlib.decompress(b[8:], -15)
    at = 0

    def take(fmt):
        nonlocal at
        v = struct.unpack_from("<" + fmt, s, at)
        at += struct.calcsize("<" + fmt)
        return v

    check("id cursor", take("i")[0], cursor)
    for _ in range(2):  # instructions and file name
        n = take("i")[0]
        at += n
    take("B i B 5i B i i i".replace(" ", ""))
    slots = []
    for _ in range(9):  # name, active, human, civilisation, AI type
        n = take("i")[0]
        name = s[at:at + n].decode("latin-1")
        at += n
        slots.append((name,) + take("4i"))
    for _ in range(3):  # the start, victory and defeat videos
        n = take("i")[0]
        at += n
    w, h = take("ii")
    check("map size", (w, h), (width, height))
    at += w * h * 3
    count = take("i")[0]
    check("player count", count, len(expected_ids))
    # The scenario's players are the game's: one active slot per player, each named.
    check("active slots", [v[1] for v in slots[:8]], [1 if i < count - 1 else 0 for i in range(8)])
    for i in range(count - 1):
        if not slots[i][0]:
            check.errors.append(f"slot {i} has no name")
        if slots[i][3] < 0:
            check.errors.append(f"slot {i} civilisation {slots[i][3]}")
    for i in range(1, count):
        take("6f")
        check(f"first record index {i}", take("i")[0], i)
    for i in range(count):
        n = take("i")[0]
        ids = []
        for _ in range(n):
            x, y, z, oid, proto, state, facing, display, holder = take("fffihBfhi")
            ids.append(oid)
            if not (0 <= x <= width and 0 <= y <= height):
                check.errors.append(f"player {i} object {oid} at {x}, {y}")
        check(f"player {i} objects", ids, expected_ids[i])
    check("player count again", take("i")[0], count)
    check.finish()


if __name__ == "__main__":
    main()
