#!/usr/bin/env python3
"""Headless games of the default world where the computer player's tactical AI works,
checked from outside with separate processes:
- with an idle human opponent the computer's workers gather: its gathered food and carbon
  rise over the game (the amounts the report reads from the player's own totals), it finds
  food, carbon and ore or nova sites, and its status line counts gatherers on them;
- a run of the same seed in another process gives the same per-step lines (the AI's work
  clock slices its cycle alike every time);
- with three computer players the tactical turn visits each of them;
- the order script's orders for a human player 2 behind the computer player 1 are carried
  out: its house foundation stands and its command centre trains a worker."""
import os
import re
import shutil
import subprocess
import sys
import tempfile


def run(tool, game, *args):
    out = subprocess.run([tool, "world", "run", *args], cwd=game, capture_output=True, text=True)
    assert out.returncode == 0, f"world run {args} ended with {out.returncode}: {out.stderr}"
    return out.stdout.splitlines()


def entry(path, player):
    """The report lines of one player."""
    lines, current = [], None
    for line in open(path):
        w = line.split()
        if w[0] == "player":
            current = int(w[1])
        elif current == player:
            lines.append(line.strip())
    return lines


def number(lines, pattern):
    return next((int(m.group(1)) for l in lines if (m := re.match(pattern, l))), -1)


def main():
    tool, game = sys.argv[1], sys.argv[2]
    errors = []
    with tempfile.TemporaryDirectory() as d:
        f = lambda name: os.path.join(d, name)
        game = shutil.copytree(game, f("game"), symlinks=True)
        with open(f("none.txt"), "w") as none:
            none.write("# the human player gives no orders\n")
        seats = ["--players", "computer:1,human:2", "--orders", f("none.txt")]
        gathered = {}
        for steps in (1000, 2500):
            lines = run(tool, game, "--seed", "9", "--steps", str(steps), *seats, "--report", f(f"r{steps}.txt"))
            me = entry(f(f"r{steps}.txt"), 1)
            gathered[steps] = [number(me, rf"gathered {r} (\d+)") for r in range(4)]
            if steps == 2500:
                again = run(tool, game, "--seed", "9", "--steps", str(steps), *seats)
                if again != lines:
                    first = next((i for i, (x, y) in enumerate(zip(lines, again)) if x != y), -1)
                    errors.append(f"a second run of the same seed differs at step {first + 1}")
                sites = next((m.groups() for l in me if (m := re.match(r"ai sites (\d+) (\d+) (\d+) (\d+)", l))), None)
                # Trees, ore and nova stand where the workers explored: ore or nova, at least.
                if not sites or min(int(v) for v in sites[:2]) < 1 or int(sites[2]) + int(sites[3]) < 1:
                    errors.append(f"the computer player does not know sites of the resources: {sites}")
                counts = next((m.groups() for l in me
                               if (m := re.search(r"Gatherer count: Food (\d+), Carbon (\d+)", l))), ("0", "0"))
                if min(int(v) for v in counts) < 1:
                    errors.append(f"the status line counts no food and carbon gatherers: {me}")
        # Workers may build before they gather a resource, so it may still be 0 at the first point.
        for r in (0, 1):
            if not 0 <= gathered[1000][r] < gathered[2500][r]:
                errors.append(f"resource {r} gathered does not rise: {gathered[1000][r]} then {gathered[2500][r]}")

        with open(f("human.txt"), "w") as script:
            script.write("2 2 build 70 4 -4 0 1\n3 2 train 83 1\n")
        run(tool, game, "--seed", "6", "--steps", "300", "--players", "computer:1,human:2", "--orders", f("human.txt"),
            "--report", f("human-report.txt"))
        human = entry(f("human-report.txt"), 2)
        if "foundations 70 1" not in human or number(human, r"most 83 (\d+)") < 3:
            errors.append(f"the human player 2's build and train orders were not carried out: {human}")

        run(tool, game, "--seed", "9", "--steps", "600", "--players", "computer:1,computer:2,computer:1",
            "--report", f("three.txt"))
        turns = [number(entry(f("three.txt"), p), r"ai turn steps (\d+)") for p in (1, 2, 3)]
        if min(turns) < 1 or sum(turns) != 600:
            errors.append(f"the tactical turn did not visit each of three computer players: {turns}")
    for e in errors:
        print(e)
    sys.exit(1 if errors else 0)


if __name__ == "__main__":
    main()
