#!/usr/bin/env python3
"""An independent reader of the saved game's frame, written from its layout with Python's
struct and zlib: the raw prefix by type (none for type 0, -H and a zero for type 1, eight zero bytes for type 7,
the 3,656-byte session header of version 17 for type 2), then the raw DEFLATE stream with
the tag "KPW 9.4\\0", the version 1.0 and the state's first fields. It runs the world tests
to write one save of each type."""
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
        write_with_tests(tests, "Saved_Game.WriteFilesForPythonReader", "SKARN_SAVED_GAMES_OUT", d)
        streams = {}
        for t, prefix in ((0, 0), (1, 8), (7, 8), (2, 3656)):
            b = open(os.path.join(d, f"type{t}.gax"), "rb").read()
            if t == 7:
                check(f"type {t} prefix", b[:8], bytes(8))
            if t == 1:
                # A recording goes on in it: -H (where its command log begins) from the start,
                # so that it is found even if its program dies; no snapshot yet.
                h = -struct.unpack_from("<i", b, 0)[0]
                check("type 1 log header", 16 <= h <= len(b) - 28 and struct.unpack_from("<7i", b, h)[:2] == (3, 500), True)
                check("type 1 snapshot", b[4:8], bytes(4))
            if t == 2:
                check("type 2 header GUID", b[0:16], bytes(16))
                check("type 2 header version", struct.unpack_from("<i", b, 16)[0], 17)
                check("type 2 header rest", b[20:3656], bytes(3636))
            s = zlib.decompress(b[prefix:], -15)
            streams[t] = s
            check(f"type {t} tag", s[:8], b"KPW 9.4\0")
            check(f"type {t} version", struct.unpack_from("<f", s, 8)[0], 1.0)
            check(f"type {t} rule engine flag", struct.unpack_from("<i", s, 12)[0], 0)
            # last real time, world time, previous time, step, step seconds, reserved, speed, hold
            _, time, previous, step = struct.unpack_from("<4I", s, 16)
            check(f"type {t} step", step, time - previous)
            check(f"type {t} game speed", struct.unpack_from("<f", s, 40)[0], 1.0)
            local, count = struct.unpack_from("<2h", s, 61)
            check(f"type {t} local player", local, 1)
            check(f"type {t} player count", count, 3)
            check(f"type {t} world state", s[67], 0)
            check(f"type {t} world mark", struct.pack("<i", 40600) in s, True)
        # The session save carries no chat log: it ends with one int32 0.
        check("type 2 chat log", struct.unpack_from("<i", streams[2], len(streams[2]) - 4)[0], 0)
        # Each save draws its own value r (at 53); the fields before it are the same.
        check("types 0 and 7 hold the same clock", streams[0][:53], streams[7][:53])
    check.finish()


if __name__ == "__main__":
    main()
