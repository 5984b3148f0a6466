#!/usr/bin/env python3
"""Damaged, cut and unfinished recordings, replayed by separate processes of skarn-tool world
run and checked against the records read here with the struct module:
- a whole recording replays to 'replay ended T' and exit 0;
- cut at every record boundary, or inside a record of each kind, the replay ends with
  'replay ended early T' and exit 3, never runs more steps than the cut file holds, and its
  step lines are the whole replay's first ones;
- a record kind changed (to each other kind, to one no record has, to a negative one) ends
  the replay early the same way, never running more steps than the recording holds;
- a recording whose program was killed (SIGKILL) while it recorded replays to its last
  whole step, with the lines of the same game run whole, and ends early."""
import os
import signal
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from replay_check import records  # noqa: E402

STEPS = 40


def replay(tool, game, path, steps):
    out = subprocess.run([tool, "world", "run", "--steps", str(steps), "--replay", path], cwd=game,
                         capture_output=True, text=True, timeout=120)
    return out.returncode, out.stdout.splitlines()


def check_early(failures, what, code, lines, whole, held, same=None):
    """An early end: exit 3, its last line, at most the held steps, and its first `same` steps
    (all by default) those of the whole replay."""
    if code != 3 or not lines or not lines[-1].startswith("replay ended early "):
        failures.append(f"{what}: exit {code}, last line {lines[-1:] or ''}")
        return
    steps = lines[:-1]
    if len(steps) > held:
        failures.append(f"{what}: {len(steps)} steps run from a recording of {held}")
    same = len(steps) if same is None else min(same, len(steps))
    if steps[:same] != whole[:same]:
        failures.append(f"{what}: the steps differ from the whole replay's")
    reached = int(lines[-1].split()[-1])
    if steps and reached != int(steps[-1].split()[1]):
        failures.append(f"{what}: ended at {reached}, its last step at {steps[-1].split()[1]}")


def whole_steps(data):
    """The steps a cut recording holds whole: each step's records end where the next step's
    record begins, so the last one whose successor's kind was written."""
    h, = struct.unpack_from("<i", data, 0)
    pos, starts = abs(h) + 28, 0
    sizes = {0: 24, 2: 4, 3: 12}
    while pos + 4 <= len(data):
        kind, = struct.unpack_from("<i", data, pos)
        starts += kind == 2
        if kind in sizes:
            pos += 4 + sizes[kind]
        elif kind == 1 and pos + 8 <= len(data):
            pos += 12 + struct.unpack_from("<i", data, pos + 4)[0]
        elif kind == 4 and pos + 12 <= len(data):
            pos += 12 + struct.unpack_from("<i", data, pos + 8)[0]
        else:
            break
    return max(starts - 1, 0)


def main():
    tool, game = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        rec = os.path.join(tmp, "game.mgx")
        recorded = subprocess.run([tool, "world", "run", "--seed", "5", "--steps", str(STEPS), "--record", rec],
                                  cwd=game, check=True, capture_output=True, text=True).stdout.splitlines()
        data = open(rec, "rb").read()
        h, _, header, recs = records(data)
        if header[6] != len(data) - h - 28:
            failures.append(f"the closed header gives a log of {header[6]} bytes, the file holds {len(data) - h - 28}")
        code, whole = replay(tool, game, rec, STEPS + 5)
        if code != 0 or whole[-1:] != [f"replay ended {STEPS * 100}"] or whole[:-1] != recorded:
            failures.append(f"the whole recording: exit {code}, last line {whole[-1:]}")
        whole = whole[:-1]
        kinds = sorted({k for k, _, _ in recs})
        if kinds != [1, 2, 3]:
            failures.append(f"record kinds {kinds}: steps, views and commands expected")

        def held(length):
            return whole_steps(data[:length])

        path = os.path.join(tmp, "damaged.mgx")
        # Cut at every record boundary, and inside the first record of each kind.
        cuts = [(start, f"cut before record {i}") for i, (_, start, _) in enumerate(recs)]
        for kind in kinds:
            first = next(start for k, start, _ in recs if k == kind)
            cuts.append((first + 6, f"cut inside the first record of kind {kind}"))
        for length, what in cuts:
            open(path, "wb").write(data[:length])
            code, lines = replay(tool, game, path, STEPS + 5)
            check_early(failures, what, code, lines, whole, held(length))
        # Each kind's byte changed in the first record of the kind, and a few steps on.
        for kind in kinds:
            at = [start for k, start, _ in recs if k == kind]
            for start in (at[0], at[len(at) // 2]):
                for value in [k for k in range(6) if k != kind] + [0x7F]:
                    changed = bytearray(data)
                    changed[start] = value
                    open(path, "wb").write(changed)
                    code, lines = replay(tool, game, path, STEPS + 5)
                    check_early(failures, f"kind {kind} at {start} made {value}", code, lines, whole, STEPS,
                                max(held(start) - 1, 0))
                changed = bytearray(data)
                changed[start + 3] = 0x80
                open(path, "wb").write(changed)
                code, lines = replay(tool, game, path, STEPS + 5)
                check_early(failures, f"kind {kind} at {start} made negative", code, lines, whole, STEPS,
                            max(held(start) - 1, 0))

        # A program killed while it records: its recording is read to its last whole step.
        long_steps = 3000
        killed = os.path.join(tmp, "killed.mgx")
        p = subprocess.Popen([tool, "world", "run", "--seed", "7", "--steps", str(long_steps), "--record", killed],
                             cwd=game, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        start_size = None
        try:
            while p.poll() is None:
                size = os.path.getsize(killed) if os.path.exists(killed) else 0
                # The start is written, then the records: kill it well into them.
                if start_size is None and size > 0:
                    start_size = size
                if start_size and size > start_size + 20000:
                    break
            p.send_signal(signal.SIGKILL)
        finally:
            p.wait()
        if p.returncode != -signal.SIGKILL:
            failures.append(f"the recording program ended by itself ({p.returncode}) before it was killed")
        else:
            cut = open(killed, "rb").read()
            start, = struct.unpack_from("<i", cut, 0)
            if start >= 0:
                failures.append(f"a recording never closed has {start} at position 0, not -H")
            code, lines = replay(tool, game, killed, long_steps)
            steps = len(lines) - 1
            reference = subprocess.run([tool, "world", "run", "--seed", "7", "--steps", str(max(steps, 1))],
                                       cwd=game, check=True, capture_output=True, text=True).stdout.splitlines()
            check_early(failures, "the killed program's recording", code, lines, reference, whole_steps(cut))
            if steps != whole_steps(cut):
                failures.append(f"the killed program's recording replayed {steps} of its {whole_steps(cut)} steps")
            if steps < 10:
                failures.append(f"the killed program's recording replayed only {steps} steps")
    for f in failures:
        print("FAIL:", f)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
