#!/usr/bin/env python3
"""An independent reader of the scenario file, written from its layout with Python's struct
and zlib: the raw version "1.22" and the raw header (size, version 2, time, description,
custom-objectives flag, player count), then one raw DEFLATE stream: the id cursor, the
scenario information (float 1.22: slots, timed script, messages, names, picture, embedded
texts, the game part with its -99 values), the map's scenario record, the player count with
each player's first record and index, and every player's objects with their ids. It runs the
world tests to write one dressed scenario of a running game (world/tests/scenario_dress.h)."""
import os
import struct
import sys
import tempfile
import zlib

from reader_common import Checks, write_with_tests

F122 = struct.unpack("<f", struct.pack("<f", 1.22))[0]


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
    size, version, _stamp, dlen = struct.unpack_from("<4i", b, 4)
    check("header version", version, 2)
    description = b[20:20 + dlen]
    check("description", description, b"message 0\0")
    custom, players = struct.unpack_from("<2i", b, 20 + dlen)
    check("header size", size, 12 + dlen + 8)
    check("custom objectives", custom, 1)
    check("header players", players, 2)
    s = zlib.decompress(b[8 + size:], -15)
    at = 0

    def take(fmt):
        nonlocal at
        v = struct.unpack_from("<" + fmt, s, at)
        at += struct.calcsize("<" + fmt)
        return v

    def raw(n):
        nonlocal at
        v = s[at:at + n]
        at += n
        return v

    def name():
        return raw(take("h")[0]).decode("latin-1")

    check("id cursor", take("i")[0], cursor)
    check("information version", take("f")[0], F122)
    names = [raw(256).split(b"\0")[0].decode("latin-1") for _ in range(16)]
    check("name ids", take("16i"), (-1,) * 16)
    slots = [take("4i") for _ in range(16)]   # active, human, civilisation, AI type
    take("B")   # allied victory
    count, _reserved, _last = take("HHf")
    check("timed events", count, 3)
    for k in range(count):
        time, kind, proto, player, x, y, z, value, skey, splayer, tkey, tplayer = take("fBhBfffhhhhh")
        check(f"event {k}", (time, kind, proto, player, x, value, skey),
              (1.5 * (k + 1), 1 if k == 0 else 2, 83, 1, 5.0 + k, 70 + k, 4000))
    name()   # file name
    check("message ids", take("6i"), tuple(990000 + k for k in range(6)))
    for k in range(6):
        n = take("h")[0]
        check(f"message {k}", raw(n), f"message {k}\0".encode())
    media = [name() for _ in range(3)]
    check("bitmap name", name(), "pic")
    origin, pw, ph, _order = take("iiih")
    check("picture", (pw, ph), (5, 3))
    if pw > 0 and ph > 0:
        info = raw(1064)
        check("picture bits", struct.unpack_from("<ii", info, 4)[0:1] + struct.unpack_from("<H", info, 14), (5, 8))
        raw(((pw + 3) & ~3) * ph)
    files = [[name() for _ in range(16)] for _ in range(3)]
    check("rules name of slot 0", files[2][0], "missing_rules")
    check("city plan name of slot 1", files[1][1], "missing_plan")
    embedded = {}
    for i in range(16):
        lengths = take("3i")
        for kind, n in enumerate(lengths):
            if n > 0:
                embedded[(kind, i)] = raw(n)
    check("embedded texts", embedded,
          {(2, 0): b"(defrule (true) => (do-nothing))\n", (1, 1): b"plan of two\n"})
    raw(16)   # rule-set choices
    check("engine end", take("i")[0], -99)
    starts = [take("6i") for _ in range(16)]
    check("start values of slot 1", starts[1], tuple(200 + k for k in range(6)))
    check("game -99 (1)", take("i")[0], -99)
    take("6i")   # allied victory and the five values
    take("i")    # all objectives
    check("victory", take("3i"), (2, 1234, 9000))
    diplomacy = take("256i")
    check("diplomacy 0 -> 1", diplomacy[1], 0)
    check("diplomacy 1 -> 0", diplomacy[16], 1)
    objectives = take(f"{16 * 12 * 15}i")
    check("objective kind", objectives[8], 2)
    check("game -99 (2)", take("i")[0], -99)
    take("16i")   # allied-victory flags
    for capacity, what in ((30, "technologies"), (30, "buildings"), (20, "units")):
        counts = take("16i")
        lists = take(f"{16 * capacity}i")
        if what == "technologies":
            check("technology count", counts[0], 1)
            check("technology", lists[0], 7)
    take("3i")
    take("16i")   # eras
    check("game -99 (3)", take("i")[0], -99)
    check("start view", take("ii"), (10, 11))
    take("i")     # map type
    w, h = take("ii")
    check("map size", (w, h), (width, height))
    at += w * h * 3
    count = take("i")[0]
    check("player count", count, len(expected_ids))
    # The scenario's players are the game's: one active slot per player, each named.
    check("active slots", [v[0] for v in slots], [1 if i < count - 1 else 0 for i in range(16)])
    for i in range(count - 1):
        if not names[i]:
            check.errors.append(f"slot {i} has no name")
        if slots[i][2] < 0:
            check.errors.append(f"slot {i} civilisation {slots[i][2]}")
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
