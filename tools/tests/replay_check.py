#!/usr/bin/env python3
"""Recorded games of a whole headless game, checked from outside with separate processes of
skarn-tool world run and a reader of the recording written here with the struct module:
- a game recorded from its start replays in another process to the same per-step lines
  (world time, random value, both players' sync values, the ground checksums);
- the recording has H at position 0, the seven header fields there (the last the log's
  length), no snapshot, the commands the orders gave, and a checkpoint after every 500th
  time step;
- a recording whose world is changed (one time step made longer) stops at the next
  checkpoint, after its step, instead of playing on, and says it ended early (exit 3);
- the checkpoint carries the world's digest that the step lines print, so a recording
  with one command changed (a building site moved) stops there too; checkpoints of the
  older form, without the digest, are still read."""
import struct
import subprocess
import sys
import tempfile
import os

STEPS = 620


def run(tool, game, *args, code=0):
    out = subprocess.run([tool, "world", "run", *args], cwd=game, capture_output=True, text=True)
    assert out.returncode == code, f"world run {args} ended with {out.returncode}, {code} expected"
    return out.stdout.splitlines()


def records(data):
    """The header fields and the records (kind, offset, body fields) of a recording."""
    h, first = struct.unpack_from("<ii", data, 0)
    assert 8 < h <= len(data) - 28, f"H {h} outside a file of {len(data)} bytes"
    header = struct.unpack_from("<7i", data, h)
    pos = h + 28
    seq = header[5]
    out = []
    while pos < len(data):
        kind, = struct.unpack_from("<i", data, pos)
        start = pos
        pos += 4 + (1 if seq else 0)
        if kind == 0:
            body = struct.unpack_from("<6i", data, pos); pos += 24
        elif kind == 1:
            n, = struct.unpack_from("<i", data, pos)
            assert 0 < n <= 4000
            body = (data[pos + 4:pos + 4 + n], struct.unpack_from("<i", data, pos + 4 + n)[0]); pos += 8 + n
        elif kind == 2:
            body = struct.unpack_from("<i", data, pos); pos += 4
        elif kind == 3:
            body = struct.unpack_from("<ffi", data, pos); pos += 12
        elif kind == 4:
            v, n = struct.unpack_from("<ii", data, pos)
            body = (v, data[pos + 8:pos + 8 + n]); pos += 8 + n
        else:
            raise AssertionError(f"record kind {kind} at {start}")
        out.append((kind, start, body))
    assert pos == len(data), "the last record ends at the end of the file"
    return h, first, header, out


def world_time_at(lines, step):
    return int(lines[step - 1].split()[1])


def main():
    tool, game = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        rec = os.path.join(tmp, "game.mgx")
        a = run(tool, game, "--seed", "5", "--steps", str(STEPS), "--record", rec)
        data = open(rec, "rb").read()
        b = run(tool, game, "--steps", str(STEPS + 5), "--replay", rec)
        # The replay ends where the recording does, after its last step.
        if b and b[-1] == f"replay ended {STEPS * 100}":
            b.pop()
        else:
            failures.append(f"the replay did not end with the recording: '{b[-1] if b else ''}'")
        if a != b:
            diff = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
            failures.append(f"the replay differs from step {diff + 1}: {a[diff] if diff < len(a) else '-'} / "
                            f"{b[diff] if diff < len(b) else '-'}")
        h, first, header, recs = records(data)
        if header != (3, 500, 0, 1, 0, 0, len(data) - h - 28):
            failures.append(f"header {header}")
        if first != 0:
            failures.append(f"first snapshot {first} without a marker")
        steps = [r for r in recs if r[0] == 2]
        if len(steps) != STEPS or any(r[2][0] != 100 for r in steps):
            failures.append(f"{len(steps)} time steps of 100 ms, {STEPS} expected")
        commands = [r for r in recs if r[0] == 1]
        if len(commands) < 1:
            failures.append(f"only {len(commands)} commands recorded")
        checkpoints = [i for i, r in enumerate(recs) if r[0] == 0]
        if len(checkpoints) != STEPS // 500 or recs[checkpoints[0] - 1][0] != 2:
            failures.append(f"checkpoints at {checkpoints}")
        else:
            cp = recs[checkpoints[0]][2]
            world_time = int(a[499].split()[1])
            # The checkpoint is written at the start of step 500, on the world of step 499.
            digest = int(a[498].split()[-1])
            if cp[5] != world_time or cp[0] != 1 or cp[4] != digest:
                failures.append(f"checkpoint {cp} at world time {world_time}, digest {digest}")
        # One step made 200 ms: the world time at the checkpoint no longer matches.
        changed = bytearray(data)
        struct.pack_into("<i", changed, steps[300][1] + 4, 200)
        bad = os.path.join(tmp, "changed.mgx")
        open(bad, "wb").write(changed)
        c = run(tool, game, "--steps", str(STEPS), "--replay", bad, code=3)
        if not c or not c[-1].startswith("replay ended early ") or len(c) != 501 or c[:299] != a[:299]:
            failures.append(f"the changed recording gave {len(c)} lines ending '{c[-1] if c else ''}'")
        # The older form of the checkpoint (first and fifth fields 0) is still read and
        # compared by its sums and time: the recording so written replays to its end.
        older = bytearray(data)
        for i in checkpoints:
            struct.pack_into("<i", older, recs[i][1] + 4, 0)
            struct.pack_into("<i", older, recs[i][1] + 4 + 16, 0)
        old_path = os.path.join(tmp, "older.mgx")
        open(old_path, "wb").write(older)
        o = run(tool, game, "--steps", str(STEPS + 5), "--replay", old_path)
        if o[:-1] != a:
            failures.append(f"the older checkpoints' recording gave {len(o)} lines ending '{o[-1] if o else ''}'")
        # One building site of the recording put three tiles further: the world goes apart and
        # the replay stops at the checkpoint.
        moves = [r for r in recs if r[0] == 1 and r[2][0][0] == 102 and r[2][1] < world_time_at(a, 400)]
        if not moves:
            failures.append("no building site before step 400 to change")
        else:
            changed = bytearray(data)
            at = moves[0][1] + 8 + 4   # kind, length, then the record's x
            x, = struct.unpack_from("<f", changed, at)
            struct.pack_into("<f", changed, at, x + 3.0)
            bad = os.path.join(tmp, "moved.mgx")
            open(bad, "wb").write(changed)
            c = run(tool, game, "--steps", str(STEPS), "--replay", bad, code=3)
            if not c or not c[-1].startswith("replay ended early ") or len(c) != 501:
                failures.append(f"the recording with a moved site gave {len(c)} lines ending '{c[-1] if c else ''}'")
            elif c[:-1] == a[:500]:
                failures.append("the moved site changed nothing before the checkpoint")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
