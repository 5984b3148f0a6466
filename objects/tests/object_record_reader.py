#!/usr/bin/env python3
"""An independent reader of the static object's saved record, written from its 34-field
layout table with Python's struct module. It runs the object tests to write the record of a
house with known values and checks every field in order, then that nothing follows."""
import math
import os
import struct
import subprocess
import sys
import tempfile

# (name, struct code) in record order; the command group ids and the sprite list follow
# their counts.
FIELDS = [
    ("type_code", "B"), ("player", "B"), ("master", "h"), ("sprite", "h"), ("container", "i"),
    ("hit_points", "f"), ("shield", "f"), ("shield_clock", "f"), ("state", "B"), ("asleep", "B"),
    ("ghost", "B"), ("asleep_pending", "B"), ("id", "i"), ("facet", "B"), ("x", "f"), ("y", "f"),
    ("z", "f"), ("draw_x", "h"), ("draw_y", "h"), ("ground_x", "h"), ("ground_y", "h"),
    ("resource_type", "h"), ("resource_amount", "f"), ("hold_count", "B"), ("damage_percent", "B"),
    ("frame", "B"), ("ai_mark", "B"), ("colour", "i"), ("group_count", "i"),
]


def main():
    tests = sys.argv[1]
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "object.rec")
        env = dict(os.environ, SKARN_OBJECT_RECORD_OUT=out)
        subprocess.run([tests, "--gtest_filter=Object_Records.WriteRecordForPythonReader"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        rec = open(out, "rb").read()
        extra = open(out + ".txt").read().split()
    at = 0
    got = {}
    for name, code in FIELDS:
        (got[name],) = struct.unpack_from("<" + code, rec, at)
        at += struct.calcsize(code)
    got["group_ids"] = list(struct.unpack_from("<%di" % got["group_count"], rec, at))
    at += 4 * got["group_count"]
    got["formation_id"], got["handed_over"], got["has_sprites"] = struct.unpack_from("<iBB", rec, at)
    at += 6

    object_id, z = int(extra[0]), float(extra[5])
    # On level ground of the default 64 x 32 tiles: half sizes 32 and 16.
    fx, fy = 0.25, 0.5
    want = {
        "type_code": 10, "player": 1, "master": 2, "sprite": 2, "container": -1, "hit_points": 77.5,
        "shield": 12.0, "shield_clock": 0.25, "state": 2, "asleep": 1, "ghost": 0, "asleep_pending": 0,
        "id": object_id, "facet": 5, "x": 5.25, "y": 6.5, "z": z, "draw_x": math.trunc((fx + fy) * 32),
        "draw_y": math.trunc((fy + 1 - fx - z) * 16), "ground_x": math.trunc((fx + fy) * 32),
        "ground_y": math.trunc((fy + 1 - fx - z) * 16), "resource_type": 3, "resource_amount": 44.5,
        "hold_count": 2, "damage_percent": 23, "frame": 201, "ai_mark": 9, "colour": int(extra[6]), "group_count": 2,
        "group_ids": [1001, -7], "formation_id": 31, "handed_over": 1, "has_sprites": 0,
    }
    errors = [f"{k}: {got[k]!r} != {v!r}" for k, v in want.items() if got[k] != v]
    if at != len(rec):
        errors.append(f"{len(rec) - at} bytes after the record")
    if errors:
        print("\n".join(errors))
        return 1
    print(f"object record: {len(rec)} bytes, {len(want)} fields as written")
    return 0


if __name__ == "__main__":
    sys.exit(main())
