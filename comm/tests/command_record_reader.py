#!/usr/bin/env python3
"""An independent reader of the command records, written from their layout tables with
Python's struct module. It runs the comm tests to have every sender write its record (with
the arguments it was given beside it), parses each record by its code, checks each named
field against the arguments, the record's length against the code's length rule, and that
every byte no field names is zero."""
import os
import struct
import subprocess
import sys
import tempfile

# Per code: (fixed fields, list rule). A field is (name, offset, struct format).
# A list rule is (count offset, ids offset) with length base = ids offset.
B, H, I, F = "<B", "<h", "<i", "<f"
LAYOUTS = {
    0: ([("player", 1, B), ("target", 4, I), ("x", 12, F), ("y", 16, F)], (8, 20)),
    1: ([], (1, 2)),
    2: ([("target", 4, I), ("x", 12, F), ("y", 16, F)], (8, 20)),
    3: ([("player", 1, B), ("target", 4, I), ("x", 12, F), ("y", 16, F)], (8, 20)),
    4: ([("master", 2, H), ("player", 4, B), ("x", 8, F), ("y", 12, F), ("z", 16, F)], 20),
    5: ([("player", 1, B), ("resource", 2, B), ("amount", 4, F)], 8),
    6: ([("target", 4, I), ("x", 12, F), ("y", 16, F)], (8, 20)),
    7: ([("giver", 1, B), ("receiver", 2, B), ("resource", 3, B), ("amount", 4, F)], 8),
    11: ([("player", 1, B), ("slot", 2, B), ("value", 3, B)], 4),
    12: ([("player", 1, B), ("object", 4, I), ("points", 8, B)], 24),
    16: ([("player", 1, B), ("tx", 3, B), ("ty", 4, B)], (2, 5)),
    18: ([("stance", 2, B)], (1, 3)),
    19: ([("target", 4, I)], (1, 8)),
    20: ([("target", 4, I)], (1, 8)),
    21: ([("points", 2, B)], (1, 84)),
    22: ([("x", 4, F), ("y", 8, F)], (1, 12)),
    23: ([("player", 2, B), ("type", 4, I)], (1, 8)),
    25: ([("player", 1, B), ("formation", 4, I), ("angle", 8, I)], 12),
    26: ([("player", 1, B), ("formation", 4, I)], 8),
    27: ([("flag", 1, B), ("player", 2, B), ("counter", 264, I)], 268),
    28: ([("player", 1, B), ("a", 4, I), ("b", 8, I), ("c", 12, I), ("d", 16, I), ("e", 20, F), ("f", 24, B)], 28),
    29: ([("player", 1, B), ("value", 4, I)], 8),
    30: ([("player", 1, B), ("formation", 4, I), ("type", 8, I)], 12),
    32: ([("player", 1, B)], 2),
    100: ([("building", 4, I), ("player", 8, B), ("master", 10, H), ("target", 12, I)], 16),
    101: ([("building", 4, I), ("player", 8, B), ("research", 10, H), ("target", 12, I)], 16),
    102: ([("player", 2, B), ("x", 4, F), ("y", 8, F), ("master", 12, H), ("make", 16, I), ("value", 20, B)], (1, 24)),
    103: ([("sub", 1, B), ("p", 2, H), ("second", 4, H), ("third", 8, I), ("fourth", 12, I)], 16),
    105: ([("player", 2, B), ("x1", 3, B), ("y1", 4, B), ("x2", 5, B), ("y2", 6, B), ("master", 8, H), ("make", 12, I)],
          (1, 16)),
    106: ([("object", 4, I), ("owner", 8, I)], 12),
    107: ([("x", 4, F), ("y", 8, F)], (1, 12)),
    108: ([("giver", 1, B), ("receiver", 2, B), ("resource", 3, B), ("amount", 4, F), ("fee", 8, F)], 12),
    109: ([("value", 4, I)], (1, 8)),
    110: ([("target", 4, I)], (1, 8)),
    111: ([("x", 4, F), ("y", 8, F), ("mode", 12, B), ("value", 16, I)], (1, 20)),
    112: ([("target", 4, I)], (1, 8)),
    114: ([("object", 4, I)], 8),
    115: ([("object", 4, I), ("x", 20, F), ("y", 24, F), ("player", 28, B), ("slot", 29, B)]
          + [(f"r{i}", 8 + i, B) for i in range(1, 9)], 32),
    117: ([("target", 4, I), ("kind", 8, B), ("kind4", 9, B), ("x", 12, F), ("y", 16, F), ("value", 20, I)], (1, 24)),
    119: ([("building", 4, I), ("master", 8, H), ("count", 10, H)], 12),
    120: ([("target", 4, I), ("target_master", 8, H), ("x", 12, F), ("y", 16, F)], (1, 20)),
    121: ([("object", 4, I)], 8),
    122: ([("player", 1, B), ("resource", 2, B), ("lots", 3, B), ("object", 4, I)], 8),
    123: ([("player", 1, B), ("resource", 2, B), ("lots", 3, B), ("object", 4, I)], 8),
    126: ([("object", 4, I)], 8),
    127: ([("object", 4, I), ("flag", 8, B)], 12),
    128: ([("object", 4, I)], 8),
}


def parse(rec):
    """The record's fields by name and the set of bytes they cover."""
    code = rec[0]
    used = {0}
    got = {}
    if code == 10:  # unit-AI order: a 40-byte head, ids from 40 when the count is 2 or more
        fields = [("count", 1, B), ("routing", 2, B), ("issuing", 3, B), ("first", 4, I), ("order", 8, H),
                  ("value", 10, B), ("target", 12, I), ("target_player", 16, B), ("x", 20, F), ("y", 24, F),
                  ("z", 28, F), ("range", 32, F), ("immediate", 36, B), ("keep", 37, B)]
        for name, at, fmt in fields:
            got[name] = struct.unpack_from(fmt, rec, at)[0]
            used.update(range(at, at + struct.calcsize(fmt)))
        n = got["count"]
        want_len = 40 + 4 * n if n >= 2 else 40
        got["ids"] = list(struct.unpack_from(f"<{n}i", rec, 40)) if n >= 2 else [got["first"]]
        used.update(range(40, len(rec)))
        return got, used, want_len
    if code == 31:  # AI waypoints: ids from 3, then m tile x bytes and m tile y bytes
        n, m = rec[1], rec[2]
        used.update({1, 2})
        got["ids"] = list(struct.unpack_from(f"<{n}i", rec, 3))
        got["tx"] = list(rec[3 + 4 * n:3 + 4 * n + m])
        got["ty"] = list(rec[3 + 4 * n + m:3 + 4 * n + 2 * m])
        used.update(range(3, len(rec)))
        return got, used, 3 + 4 * n + 2 * m
    fields, rule = LAYOUTS[code]
    for name, at, fmt in fields:
        got[name] = struct.unpack_from(fmt, rec, at)[0]
        used.update(range(at, at + struct.calcsize(fmt)))
    if code == 27:
        name = rec[3:264].split(b"\0", 1)[0]
        got["name"] = name.decode("latin-1")
        used.update(range(3, 3 + len(name)))
    if code == 21:
        m = got["points"]
        got["xs"] = list(struct.unpack_from(f"<{m}f", rec, 4))
        got["ys"] = list(struct.unpack_from(f"<{m}f", rec, 44))
        used.update(range(4, 4 + 4 * m))
        used.update(range(44, 44 + 4 * m))
    if code == 12:
        used.update(range(9, 9 + 3 * got["points"]))
        got["point_bytes"] = list(rec[9:9 + 3 * got["points"]])
    if isinstance(rule, int):
        return got, used, rule
    count_at, ids_at = rule
    n = rec[count_at]
    used.add(count_at)
    got["count"] = n
    if n == 255 and code in (0, 3, 16):
        got["ids"] = []
        return got, used, ids_at
    got["ids"] = list(struct.unpack_from(f"<{n}i", rec, ids_at))
    used.update(range(ids_at, ids_at + 4 * n))
    return got, used, ids_at + 4 * n


def value_of(text):
    if "," in text or text == "":
        return [float(v) if "." in v else int(v) for v in text.split(",") if v != ""]
    if text.startswith("'"):
        return text[1:]
    return float(text) if "." in text else int(text)


def main():
    tests = sys.argv[1]
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "records.bin")
        env = dict(os.environ, SKARN_COMMAND_RECORDS_OUT=out, SKARN_BACKEND="null")
        subprocess.run([tests, "--gtest_filter=Command_Senders.WriteRecordsForPythonReader"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        data = open(out, "rb").read()
    errors = []
    rows = 0
    at = 0
    while at < len(data):
        name_len, = struct.unpack_from("<H", data, at)
        args = data[at + 2:at + 2 + name_len].decode("latin-1")
        at += 2 + name_len
        rec_len, = struct.unpack_from("<H", data, at)
        rec = data[at + 2:at + 2 + rec_len]
        at += 2 + rec_len
        rows += 1
        sender, _, fields = args.partition(" ")
        got, used, want_len = parse(rec)
        if len(rec) != want_len:
            errors.append(f"{sender}: length {len(rec)} != {want_len}")
        for item in fields.split():
            key, _, text = item.partition("=")
            want = value_of(text)
            have = got.get(key)
            if key == "code":
                have = rec[0]
            if key == "ids" and not isinstance(want, list):
                want = [want]
            if isinstance(want, list) and key == "ids" and want == [] and have is None:
                continue
            if isinstance(have, float) or (isinstance(have, list) and have and isinstance(have[0], float)):
                ok = have == (want if isinstance(want, list) else float(want))
            else:
                ok = have == want
            if not ok:
                errors.append(f"{sender}: {key} {have!r} != {want!r}")
        stray = [i for i in range(len(rec)) if i not in used and rec[i] != 0]
        if stray:
            errors.append(f"{sender}: bytes {stray} are not zero")
    if rows < 40:
        errors.append(f"only {rows} records")
    for e in errors:
        print(e)
    print(f"{rows} records read")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
