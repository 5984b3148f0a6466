#!/usr/bin/env python3
"""An independent model of the rule engine's stored forms, written from its layout.

  hash HEX...      prints, per name given in hex, its bucket of 1013 and of 211: the sum of
                   the name's little-endian 4-byte groups (the tail filled with zero bytes)
                   modulo 2**32, then modulo the bucket count.
  record FILE      inflates FILE (a raw deflate stream holding one rule engine record) and
                   prints its strings, slots, rules (with their elements) and group heads.
  saved FILE       the same for the rule engine of a saved game (after its 12-byte head and
                   the engine flag), then where the rule-script state begins and its two
                   versions.
"""
import struct
import sys
import zlib


def bucket(name, buckets):
    padded = name + b"\0" * (-len(name) % 4)
    total = sum(struct.unpack_from("<I", padded, i)[0] for i in range(0, len(padded), 4)) % 2**32
    return total % buckets


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, fmt):
        v = struct.unpack_from("<" + fmt, self.data, self.at)
        self.at += struct.calcsize("<" + fmt)
        return v if len(v) > 1 else v[0]

    def bytes(self, n):
        b = self.data[self.at:self.at + n]
        if len(b) != n:
            raise ValueError("record ends early")
        self.at += n
        return b


KINDS = {1: "A", 2: "L", 3: "F", 4: "S", 5: "N"}


def walk(data, at=0, whole=True):
    r = Reader(data)
    r.at = at
    out = []
    string_capacity, string_count, _ = r.take("hhi")
    out.append(f"strings {string_count}/{string_capacity}")
    for _ in range(string_count):
        n = r.take("i")
        out.append("  " + r.bytes(n).decode("latin-1"))
    facts, actions, slots = r.take("hhh")
    out.append(f"facts {facts} actions {actions} slots {slots}")
    heads = []
    for _ in range(slots):
        in_use, slot, capacity, count, _ = r.take("iihhi")
        heads.append((in_use, slot, capacity, count))
    for in_use, slot, capacity, count in heads:
        if not in_use:
            continue
        out.append(f"slot {slot} capacity {capacity} rules {count}")
        for _ in range(count):
            rule = r.bytes(592)
            used, enabled, rid, nxt, conditions, elements = struct.unpack_from("<iihhBB", rule, 0)
            parts = []
            for e in range(elements):
                kind, eid, _, a, b, c, d = struct.unpack_from("<ihhiiii", rule, 16 + 24 * e)
                parts.append(f"{KINDS.get(kind, '?')}{eid}[{a},{b},{c},{d}]")
                if e + 1 == conditions:
                    parts.append("=>")
            out.append(f"  {rid} used {used} on {enabled} next {nxt}: " + " ".join(parts))
    groups = [r.take("hhi")[:2] for _ in range(slots)]
    for (in_use, slot, _, _), (capacity, count) in zip(heads, groups):
        if in_use:
            out.append(f"groups {slot} {count}/{capacity}: " + " ".join(str(r.take("h")) for _ in range(count)))
    if whole and r.at != len(data):
        out.append(f"trailing {len(data) - r.at}")
    if not whole:
        save_version, feature_version = struct.unpack_from("<ff", data, r.at)
        out.append(f"state at {r.at}: versions {save_version:.2f} {feature_version:.2f}")
    return out


def main():
    if sys.argv[1] == "hash":
        for h in sys.argv[2:]:
            name = bytes.fromhex(h)
            print(bucket(name, 1013), bucket(name, 211))
        return 0
    if sys.argv[1] == "record":
        raw = open(sys.argv[2], "rb").read()
        print("\n".join(walk(zlib.decompress(raw, -15))))
        return 0
    if sys.argv[1] == "saved":
        data = zlib.decompress(open(sys.argv[2], "rb").read(), -15)
        if struct.unpack_from("<i", data, 12)[0] != 1:
            print("no rule engine")
            return 1
        print("\n".join(walk(data, 16, whole=False)))
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main())
