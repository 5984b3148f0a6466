#!/usr/bin/env python3
"""An independent reader of the world data file's 49,640-byte map record, written from its
layout table with Python's struct module. It runs the world tests to write a record (the
default world's tile sizes, two terrains, one border, 31 terrain objects of which 30 are kept)
and checks every field it knows at its fixed offset."""
import os
import struct
import subprocess
import sys
import tempfile


def cstr(b, at, size):
    raw = b[at:at + size]
    return raw.split(b"\0", 1)[0].decode("latin-1")


def main():
    tests = sys.argv[1]
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "map.rec")
        env = dict(os.environ, SKARN_MAP_RECORD_OUT=out)
        subprocess.run([tests, "--gtest_filter=Terrain_Fixture.WriteRecordForPythonReader"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        rec = open(out, "rb").read()
    errors = []

    def check(what, got, want):
        if got != want:
            errors.append(f"{what}: {got!r} != {want!r}")

    check("size", len(rec), 49640)
    check("sizes", struct.unpack_from("<4i", rec, 8), (12, 9, 12 * 96, 9 * 48))
    shapes = [struct.unpack_from("<3h", rec, 24 + 6 * s) for s in range(19)]
    check("shape 0", shapes[0], (96, 48, 0))
    check("shape 1", shapes[1], (96, 24, -12))
    check("shape 2", shapes[2], (96, 72, 12))
    check("shape 4", shapes[4], (96, 48, -12))
    check("shape 16", shapes[16], (96, 48, 12))
    check("shape 18", shapes[18], (48, 48, 0))

    t = 140
    check("terrain 0 loaded", rec[t], 1)
    check("terrain 0 name", cstr(rec, t + 2, 17), "Grass")
    check("terrain 0 shape", cstr(rec, t + 19, 17), "g0")
    check("terrain 0 resource, sound, blend, column 6", struct.unpack_from("<i4xiii", rec, t + 36), (-1, -1, 10, 6))
    check("terrain 0 colours and columns", tuple(rec[t + 56:t + 64]), (9, 8, 10, 19, 20, 22, 21, 12))
    check("terrain 0 column 13, ratio", struct.unpack_from("<hh", rec, t + 64), (13, 4))
    check("terrain 0 floats", struct.unpack_from("<ff", rec, t + 68), (2.5, 10.0))
    check("terrain 0 zeros", rec[t + 76:t + 86], bytes(10))
    frames = [struct.unpack_from("<3h", rec, t + 86 + 6 * i) for i in range(19)]
    check("terrain 0 frames", frames[:4], [(2, 3, 0), (1, 1, 6), (4, 2, 7), (1, 1, 15)])
    check("terrain 0 replacement, pattern", struct.unpack_from("<3h", rec, t + 200), (-1, 2, 3))
    others = struct.unpack_from("<55h", rec, t + 206)
    check("terrain 0 other terrain 3", others[3], 77)
    check("terrain 0 other terrains", sum(1 for v in others if v), 1)
    check("terrain 0 object ids", struct.unpack_from("<30h", rec, t + 316), tuple(range(200, 230)))
    check("terrain 0 densities", struct.unpack_from("<30h", rec, t + 376), (40,) * 30)
    check("terrain 0 modes", tuple(rec[t + 436:t + 466]), tuple(i % 2 for i in range(30)))
    check("terrain 0 object count", struct.unpack_from("<h", rec, t + 466)[0], 30)
    check("terrain 1 not loaded", rec[140 + 468], 0)
    t54 = 140 + 468 * 54
    check("terrain 54", (rec[t54], cstr(rec, t54 + 2, 17)), (1, "Lava"))
    check("terrain table end", t54 + 468, 25880)

    b = 25880 + 1440 * 15
    check("border 15 loaded", rec[b], 1)
    check("border 15 names", (cstr(rec, b + 2, 13), cstr(rec, b + 15, 13)), ("Edge", "b15"))
    check("border 15 resource, sound", struct.unpack_from("<i4xi", rec, b + 28), (-1, -1))
    check("border 15 columns", tuple(rec[b + 40:b + 44]), (7, 6, 8, 10))
    check("border 15 column 11, ratio, floats", struct.unpack_from("<hhff", rec, b + 44), (11, 4, 2.0, 8.0))
    check("border 15 zeros", rec[b + 56:b + 66], bytes(10))
    check("border 15 first frames", [struct.unpack_from("<3h", rec, b + 66 + 6 * i) for i in (0, 1, 227)],
          [(1, 2, 0), (1, 2, 2), (1, 2, 454)])
    check("border 15 tail", (rec[b + 1434],) + struct.unpack_from("<hh", rec, b + 1436), (14, 15, 16))
    check("border 0 not loaded", rec[25880], 0)
    check("border table end", 25880 + 1440 * 16, 48920)

    check("bounds", struct.unpack_from("<6f", rec, 48924), (0.0, 0.0, 12.0, 9.0, 13.0, 10.0))
    check("counts", struct.unpack_from("<hh", rec, 48948), (2, 1))
    check("tile sizes", struct.unpack_from("<5h", rec, 48954), (96, 48, 24, 48, 24))
    check("flags", (rec[48985], rec[48986]), (0, 1))

    for e in errors:
        print(e)
    if errors:
        return 1
    print("map record: every field at its offset")
    return 0


if __name__ == "__main__":
    sys.exit(main())
