#!/usr/bin/env python3
"""An independent walker of the computer player's learning file, from its layout with
Python's zlib and struct: a raw deflate stream holding the map size, the attack records
(24 bytes), the seen objects (39 bytes), four resource-site tables (24 bytes, a zero pad at
offset 7), the special ids and the defend targets, and nothing after them."""
import os
import struct
import subprocess
import sys
import tempfile
import zlib


def main():
    tests = sys.argv[1]
    failures = []

    def check(what, got, want):
        if got != want:
            failures.append(f"{what}: {got!r} != {want!r}")

    with tempfile.TemporaryDirectory() as d:
        env = dict(os.environ, SKARN_LEARNING_OUT=d)
        subprocess.run([tests, "--gtest_filter=Information_AI.WriteLearningFileForPythonReader"], env=env,
                       check=True, stdout=subprocess.DEVNULL)
        data = zlib.decompress(open(os.path.join(d, "learning.bin"), "rb").read(), -15)
    at = 0

    def take(fmt):
        nonlocal at
        v = struct.unpack_from("<" + fmt, data, at)
        at += struct.calcsize("<" + fmt)
        return v

    w, h = take("2i")
    check("the map size", (w, h), (64, 64))
    attacks = [take("iBBBBBBBBhBBii") for _ in range(take("i")[0])]
    check("three attacks", len(attacks), 3)
    check("the pads are 0", {(a[8], a[11]) for a in attacks}, {(0, 0)})
    check("attacker, victim and times", [(a[6], a[7], a[12], a[13]) for a in attacks],
          [(1, 2, 0, -1), (1, 2, 100, -1), (1, 2, 200, -1)])
    check("slots in order", [a[0] for a in attacks], [0, 1, 2])
    seen = [take("ihhBBBBhiBfffii") for _ in range(take("i")[0])]
    check("seen objects with ids", len(seen) > 0 and all(s[0] >= 0 for s in seen), True)
    sites = []
    for _ in range(4):
        cap, used = take("2i")
        check("used within capacity", 0 <= used <= cap, True)
        sites.append([take("iBBBBiBBBBii") for _ in range(cap)])
    check("the one food site", [(s[0], s[1], s[2], s[4]) for s in sites[0] if s[0] != -1], [(55, 1, 2, 0)])
    check("tables of 100", [len(t) for t in sites], [100] * 4)
    specials = take(f"{take('i')[0]}i")
    check("the special id", 4242 in specials, True)
    take(f"{take('i')[0]}i")
    check("nothing after the lists", at, len(data))
    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
