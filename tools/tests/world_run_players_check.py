#!/usr/bin/env python3
"""Headless games with computer players (skarn-tool world run --players), checked from
outside with separate processes:
- a game of a human and a computer player, recorded from its start, replays in another
  process to the same per-step lines and to its end, and the computer player's AI does not
  run while the recording plays;
- the report shows the computer player's AI: its workers listed, hostility 74 and
  affinity 24 towards its enemies, the tactical turn it took, the food sites it found, a
  house site that the house's own placement test takes, and status lines that count its
  workers;
- with two computer players the turn goes round: each runs its tactical AI in about half
  of the steps, and never both in one step;
- save, load, save with an AI gives the same bytes, and the loaded game goes on as the
  saved one did;
- at every difficulty the computer player plays its default rule script: from medium
  starting resources it researches the Iron Age and trains workers at its command centre
  (its train and research commands executed), and the house and the barracks its build list
  asks for stand: the recording, read here with the struct module, holds its build commands
  (code 102) for both, each naming one builder, and foundations of both were seen;
- computer players seated with levels of their own (computer:CIV@D) play them: the history
  log gives each its level, the game is another than at the game's level, and saved and
  loaded in a new process it goes on alike, save, load, save giving the same bytes; both
  players at their own level D play the game of difficulty D;
- a bad --players list (a bad level among them) is refused with a usage error."""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from replay_check import records  # noqa: E402

STEPS = 300


def run(tool, game, *args, code=0, env=None):
    out = subprocess.run([tool, "world", "run", *args], cwd=game, capture_output=True, text=True,
                         env=dict(os.environ, **env) if env else None)
    assert out.returncode == code, f"world run {args} ended with {out.returncode}, {code} expected: {out.stderr}"
    return out.stdout.splitlines() + out.stderr.splitlines()


def ai_report(path):
    """player -> the 'ai ...' lines of its report entry."""
    players, current = {}, None
    for line in open(path):
        w = line.split()
        if w[0] == "player":
            current = players.setdefault(int(w[1]), [])
        elif w[0] == "ai":
            current.append(line.strip())
    return players


def build_commands(path, player):
    """(master, x, y, builder ids) of the player's build commands (code 102) in a recording."""
    out = []
    for kind, _, body in records(open(path, "rb").read())[3]:
        if kind != 1 or body[0][0] != 102 or body[0][2] != player:
            continue
        c = body[0]
        n = c[1]
        x, y = struct.unpack_from("<ff", c, 4)
        master, = struct.unpack_from("<h", c, 12)
        out.append((master, x, y, list(struct.unpack_from(f"<{n}i", c, 24))))
    return out


def main():
    tool, game = sys.argv[1], sys.argv[2]
    errors = []
    with tempfile.TemporaryDirectory() as d:
        f = lambda name: os.path.join(d, name)
        # A copy of its own, so the games' files stay apart from other tests' in the built folder.
        game = shutil.copytree(game, f("game"), symlinks=True)
        seats = ["--players", "human:1,computer:2"]
        recorded = run(tool, game, "--seed", "5", "--steps", str(STEPS), *seats, "--record", f("rec.mgx"))
        replay = run(tool, game, "--steps", str(STEPS + 10), "--replay", f("rec.mgx"), "--report", f("replay.txt"))
        if "ai turn steps 0" not in ai_report(f("replay.txt")).get(2, []):
            errors.append(f"the computer player's AI ran during the replay: {ai_report(f('replay.txt')).get(2)}")
        if not replay or not replay[-1].startswith("replay ended ") or "early" in replay[-1]:
            errors.append(f"the replay did not play to its end: {replay[-1:]}")
        if replay[:len(recorded)] != recorded:
            first = next((i for i, (x, y) in enumerate(zip(recorded, replay)) if x != y), len(replay))
            errors.append(f"the replay differs from the recorded game at step {first + 1}")

        a = run(tool, game, "--seed", "5", "--steps", str(STEPS), *seats, "--report", f("a.txt"), "--save-at", "150",
                f("k.gax"), "--save-at", "150", f("k2.gax"), "--save-at", str(STEPS), f("a.gax"))
        if a != recorded:
            errors.append("the game played differently while it was recorded")

        report = ai_report(f("a.txt"))
        ai = report.get(2, [])
        if report.get(1):
            errors.append("the human player shows an AI")
        civilians = next((int(m.group(1)) for l in ai if (m := re.match(r"ai civilians (\d+)", l))), 0)
        if civilians < 1:
            errors.append(f"the computer player lists no workers: {ai}")
        if "ai diplomacy 1 74 24" not in ai:
            errors.append(f"hostility and affinity towards the enemy are not 74 and 24: {ai}")
        turns = next((int(m.group(1)) for l in ai if (m := re.match(r"ai turn steps (\d+)", l))), 0)
        if turns != STEPS:
            errors.append(f"the only computer player ran its tactical AI in {turns} of {STEPS} steps")
        knows = next((m.groups() for l in ai if (m := re.match(r"ai knows seen (\d+) tracked (\d+) explored (\d+)", l))),
                     ("0", "0", "0"))
        if min(int(v) for v in knows) < 1:
            errors.append(f"the computer player records nothing of what it sees: {ai}")
        sites = next((int(m.group(1)) for l in ai if (m := re.match(r"ai sites (\d+) ", l))), 0)
        if sites < 1:
            errors.append(f"the computer player records no food site near its start: {ai}")
        if not any(re.match(r"ai house site \d+ \d+ free 1$", l) for l in ai):
            errors.append(f"the computer player finds no house site its placement test takes: {ai}")
        if not any(l.endswith(f"Total civilians {civilians}") for l in ai):
            errors.append(f"the status lines do not count the workers: {ai}")

        b = run(tool, game, "--load", f("k.gax"), "--steps", str(STEPS), "--save-at", "150", f("b_k.gax"),
                "--save-at", str(STEPS), f("b.gax"))
        if open(f("k2.gax"), "rb").read() != open(f("b_k.gax"), "rb").read():
            errors.append("save, load, save with an AI gives other bytes")
        if b != a[150:]:
            errors.append("the loaded game does not go on as the saved one did")
        if open(f("a.gax"), "rb").read() != open(f("b.gax"), "rb").read():
            errors.append("the saves at the end of the saved and the loaded game differ")

        run(tool, game, "--seed", "5", "--steps", "200", "--players", "human:1,computer:2,computer:1", "--report",
            f("three.txt"))
        three = ai_report(f("three.txt"))
        counts = [next((int(m.group(1)) for l in three.get(p, []) if (m := re.match(r"ai turn steps (\d+)", l))), 0)
                  for p in (2, 3)]
        if sum(counts) != 200 or min(counts) < 90:
            errors.append(f"the tactical turn did not go round two computer players: {counts}")

        # Player 1 plays nothing: its army would cut down the computer's workers in the field.
        with open(f("none.txt"), "w") as none:
            none.write("# no orders\n")
        for difficulty in range(5):
            run(tool, game, "--seed", "5", "--steps", "3000", *seats, "--resources", "2", "--difficulty",
                str(difficulty), "--orders", f("none.txt"), "--report", f("d.txt"), "--record", f("d.mgx"))
            lines = open(f("d.txt")).read().split("player 2\n")[1].splitlines()
            if not any(re.match(r"\s+research 1 state [23]$", l) for l in lines):
                errors.append(f"difficulty {difficulty}: the Iron Age was not researched: {lines}")
            workers = next((int(m.group(1)) for l in lines if (m := re.match(r"\s+ai civilians (\d+)", l))), 0)
            if workers <= 3:
                errors.append(f"difficulty {difficulty}: no worker was trained: {lines}")
            builds = build_commands(f("d.mgx"), 2)
            for master, name in ((70, "house"), (12, "barracks")):
                sent = [b for b in builds if b[0] == master]
                if not sent or any(len(b[3]) != 1 or b[3][0] < 0 for b in sent):
                    errors.append(f"difficulty {difficulty}: no build command with one builder for its {name}: {builds}")
                if not any(re.match(rf"\s+foundations {master} [1-9]", l) for l in lines):
                    errors.append(f"difficulty {difficulty}: no foundation of its {name} stood: {lines}")

        # Levels of their own: 0 for player 1, 4 for player 2, the game's Moderate between.
        levels = ["--seed", "2", "--map-type", "land", "--players", "computer:1@0,computer:2@4", "--summary"]
        logged = {"SKARN_TEST_AI_LOG": "1", "SKARN_DATA_DIR": f("data")}
        own = run(tool, game, *levels, "--steps", "3000", "--save-at", "1500", f("l.gax"), "--save-at", "3000",
                  f("l_end.gax"), env=logged)
        log = open(f("data/drive_c/kelai.txt")).read().splitlines()
        for player, level in ((1, 0), (2, 4)):
            if not any(l.startswith(f"P#{player} ") and l.endswith(f"Setting difficulty level to {level}.") for l in log):
                errors.append(f"the history log does not give player {player} level {level}")
        plain = run(tool, game, *levels[:5], "computer:1,computer:2", "--summary", "--steps", "3000")
        if plain[1500:3000] == own[1500:3000]:
            errors.append("the players' own levels play the game of the game's level")
        loaded = run(tool, game, "--load", f("l.gax"), "--steps", "3000", "--save-at", "1500", f("l2.gax"),
                     "--save-at", "3000", f("l2_end.gax"))
        if loaded != own[1500:3000]:
            first = next((i for i, (x, y) in enumerate(zip(loaded, own[1500:])) if x != y), len(loaded))
            errors.append(f"the game of levels, loaded, does not go on as the saved one did from step {1501 + first}")
        for x, y in (("l.gax", "l2.gax"), ("l_end.gax", "l2_end.gax")):
            if open(f(x), "rb").read() != open(f(y), "rb").read():
                errors.append(f"the game of levels: {x} and {y} (save, load, save) differ")

        # Both players at their own level D play the game of difficulty D.
        for level in (0, 4):
            same = run(tool, game, *levels[:5], f"computer:1@{level},computer:2@{level}", "--steps", "3000")
            if same != run(tool, game, *levels[:5], "computer:1,computer:2", "--difficulty", str(level), "--steps",
                           "3000"):
                errors.append(f"both players at their own level {level} play another game than at difficulty {level}")

        for good in ("computer:1@0,computer:2@4", "computer:2@3,human:1", "human:1,computer:1@1,computer:2"):
            run(tool, game, "--seed", "5", "--steps", "1", "--players", good)
        for bad in ("human:3", "robot:1,human:1", "human:1", "human:1,computer", ",".join(["human:1"] * 9),
                    "computer:1@5,computer:2", "computer:1@,computer:2", "computer:1@-1,computer:2",
                    "computer:1@x,computer:2", "computer:1@01,computer:2", "computer:1@0@1,computer:2",
                    "human:1@0,computer:2", "computer:@0,computer:2", "computer:1,computer:3@0"):
            out = run(tool, game, "--seed", "5", "--steps", "1", "--players", bad, code=2)
            if not any("bad argument '--players'" in l for l in out):
                errors.append(f"--players {bad} is not refused as a bad argument")
    for e in errors:
        print(e)
    sys.exit(1 if errors else 0)


if __name__ == "__main__":
    main()
