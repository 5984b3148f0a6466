#!/usr/bin/env python3
"""A game of two computer players saved while it is recorded, checked with separate processes
of skarn-tool world run: the orders its AIs gave in the step the game was saved after (found
in a first recording, read here with the struct module) are in the save, so
- the saved game loaded in another process goes on with the same per-step lines as the
  recorded game did after the save;
- the recording replays to its end with the same lines (the saved step's own line aside: the
  replay prints it once the orders carried out at the save have run);
- the recording says where the step's own records end: an empty notice, then those orders."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from replay_check import records  # noqa: E402

STEPS = 700
PLAYERS = ["--players", "computer:1,computer:2", "--map-type", "land"]


def run(tool, game, *args, code=0):
    out = subprocess.run([tool, "world", "run", *args], cwd=game, capture_output=True, text=True)
    assert out.returncode == code, f"world run {args} ended with {out.returncode}, {code} expected: {out.stderr}"
    return out.stdout.splitlines()


def main():
    tool, game = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        first = os.path.join(tmp, "first.mgx")
        run(tool, game, "--seed", "5", "--steps", str(STEPS), *PLAYERS, "--record", first)
        # A command carried out in step n was given in step n - 1 (its time is n x 100 ms).
        given = sorted({r[2][1] // 100 - 1 for r in records(open(first, "rb").read())[3] if r[0] == 1})
        given = [k for k in given if 50 <= k <= STEPS - 100]
        if len(given) < 3:
            failures.append(f"the computer players gave orders in only {len(given)} steps")
        for k in given[:: max(1, len(given) // 3)][:3]:
            rec, save = os.path.join(tmp, f"r{k}.mgx"), os.path.join(tmp, f"s{k}.gam")
            a = run(tool, game, "--seed", "5", "--steps", str(STEPS), *PLAYERS, "--record", rec, "--save-at", str(k), save)
            loaded = run(tool, game, "--steps", str(STEPS), *PLAYERS, "--load", save)
            if loaded != a[k:]:
                diff = next((i for i, (x, y) in enumerate(zip(a[k:], loaded)) if x != y), 0)
                failures.append(f"saved after step {k}: the load differs from step {k + diff + 1}")
            b = run(tool, game, "--steps", str(STEPS + 5), "--replay", rec)
            if not b or b[-1] != f"replay ended {STEPS * 100}" or b[: k - 1] + b[k:-1] != a[: k - 1] + a[k:]:
                failures.append(f"saved after step {k}: the replay gave {len(b)} lines ending '{b[-1] if b else ''}'")
            recs = records(open(rec, "rb").read())[3]
            marks = [i for i, r in enumerate(recs) if r[0] == 4 and r[2][1] == b"\0"]
            if len(marks) != 1 or recs[marks[0] + 1][0] != 1 or recs[marks[0] + 1][2][1] != k * 100:
                failures.append(f"saved after step {k}: no empty notice before the orders carried out at the save")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
