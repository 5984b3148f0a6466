"""Independent model of the environment store's buckets and dump order.

Reads keys (one per line, hex of their upper-case bytes) and values from the file given, and
prints the dump the store must give: buckets in ascending order, each in insertion order,
the built-in entry stored first.
"""
import sys


def bucket(key: bytes) -> int:
    h = 0
    for b in key:
        h = (h * 33 + (b - 256 if b >= 128 else b)) & 0xFFFFFFFF
    return h % 1024


def main():
    entries = [(b"__UNDEFINED", b"[Undefined]")]
    with open(sys.argv[1], "rb") as f:
        for line in f.read().splitlines():
            key_hex, value_hex = line.split(b" ")
            key, value = bytes.fromhex(key_hex.decode()), bytes.fromhex(value_hex.decode())
            for i, (k, _) in enumerate(entries):
                if k == key:
                    entries[i] = (k, value)
                    break
            else:
                entries.append((key, value))
    order = sorted(range(len(entries)), key=lambda i: (bucket(entries[i][0]), i))
    out = b"".join(entries[i][0] + b": " + entries[i][1] + b"\n" for i in order)
    sys.stdout.buffer.write(out.hex().encode() + b"\n")


if __name__ == "__main__":
    main()
