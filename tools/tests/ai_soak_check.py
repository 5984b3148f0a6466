#!/usr/bin/env python3
"""Whole games of computer players on the default world (skarn-tool world run, work clock),
checked from outside with separate processes:
- every map type and seed runs without a crash, and each player's summary line shows at
  least six units made, food and carbon gathered and buildings finished; its report shows
  a House;
- one seed run twice gives the same step and summary lines; recorded from its start it
  plays alike and replays in another process to the same lines and to its end, its
  checkpoints (read here) carrying the digests the step lines print;
- games saved late (and one early) and loaded in a new process go on with the same lines
  and end in the same save with the same gathered amounts, era and kills, and save, load,
  save gives the same bytes;
- with the test switch SKARN_TEST_AI_LOG=1 a game writes the history log (under its data
  folder's drive_c/) with the computer's gatherers, buildings and attack groups;
- --until-over with a budget the game cannot end in stops there with exit status 2;
- a long game that once lost a drop site under its gatherers runs to its end;
- a whole game of two computer players on land, and one of four on a coast map, ends in a
  victory within its budget, every player having trained units, reached the Iron Age and
  attacked;
- with --levels N, games of two computer players on land, seeds 1 to N, the hardest level
  (0) against the easiest (4), the hardest in player 2's seat on odd seeds: the hardest wins
  at least nine in ten of them within the 120-tile game's budget.
With --until-over every game is played to its end within --steps and must end so.
Usage: ai_soak_check.py TOOL GAME [--seeds N] [--steps N] [--players N] [--size T]
       [--long-steps N] [--save-step N] [--victory-seed S] [--until-over] [--levels N]
       (--save-step 0 leaves the saved games out, --victory-seed 0 the whole game)"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from replay_check import records  # noqa: E402

SUMMARY = re.compile(r"summary player=(\d+) civ=([12]) status=(won|lost|playing) food=(\d+) carbon=(\d+) ore=(\d+) "
                     r"nova=(\d+) buildings=(\d+) trained=(\d+) era=([1-4]) attacks=(\d+) kills=(\d+) "
                     r"last-step=(\d+)$")


def run(tool, game, *args, code=0, env=None):
    out = subprocess.run([tool, "world", "run", *args], cwd=game, capture_output=True, text=True,
                         env=dict(os.environ, **env) if env else None)
    assert out.returncode == code, f"world run {' '.join(args)} ended with {out.returncode}, {code} expected: " \
                                   f"{out.stderr[-500:]}"
    return out.stdout.splitlines()


def houses(report):
    """player -> the most Houses (70) it had at once, from a --report file."""
    out, current = {}, None
    for line in open(report):
        w = line.split()
        if w[0] == "player":
            current = int(w[1])
            out[current] = 0
        elif w[:2] == ["most", "70"]:
            out[current] = int(w[2])
    return out


def history_log_errors(path, where):
    """The history log a game writes with SKARN_TEST_AI_LOG=1: its first line, each player's
    difficulty, player 2's gatherers sent to all four resources, its House (70) and Barracks
    (12) begun, and a land group of its sent at player 1."""
    if not os.path.exists(path):
        return [f"{where}: no history log at {path}"]
    lines = open(path).read().splitlines()
    errors = []
    if not lines or not lines[0].startswith("Common AI History File Started "):
        errors.append(f"{where}: the history log does not begin with its first line: {lines[:1]}")
    mine = [l[len("P#2 "):] for l in lines if l.startswith("P#2 ")]
    line = re.compile(r"(TacAI|Main Decision AI)\(U=\d+\): (.*)$")
    texts = [m.group(2) for m in map(line.match, mine) if m]
    if len(texts) != len(mine):
        errors.append(f"{where}: history lines out of form: {[l for l in mine if not line.match(l)][:2]}")
    if "Setting difficulty level to 2." not in texts:
        errors.append(f"{where}: the history log gives player 2 no difficulty")
    kinds = {m.group(1) for t in texts if (m := re.match(r"Gatherer \d+ sent to (\w+) site \d+\.$", t))}
    if kinds != {"Food", "Carbon", "Ore", "Nova"}:
        errors.append(f"{where}: player 2's gatherers went to {sorted(kinds)} only")
    for name, master in (("House", 70), ("Barracks", 12)):
        if not any(re.match(rf"Building {name} \({master}\) at \d+, \d+ by worker \d+\.$", t) for t in texts):
            errors.append(f"{where}: the history log shows no {name} of player 2")
    if not any(re.match(r"Land group \d+ of \d+ units sent to attack player 1's object \d+", t) for t in texts):
        errors.append(f"{where}: the history log shows no land group of player 2 sent at player 1")
    return errors


def recorded_game_errors(a, game, rec, where, common, steps):
    """The game recorded from its start plays as it did unrecorded, and replays in another
    process (without the AI: its orders come from the recording) to the same step lines and
    to its end; each checkpoint of the file, read here, carries the digest the step line
    before it printed."""
    errors = []
    recorded = run(a.tool, game, "--seed", "1", "--steps", str(a.steps), "--map-type", "land", *common,
                   "--record", rec)
    if [l for l in recorded if not l.startswith("summary ")] != steps:
        errors.append(f"{where}: the game played differently while it was recorded")
    replay = run(a.tool, game, "--steps", str(a.steps + 5), "--replay", rec)
    if not replay or replay[-1] != f"replay ended {a.steps * 100}":
        errors.append(f"{where}: the replay did not play to the recording's end: {replay[-1:]}")
    elif replay[:-1] != steps:
        first = next((i for i, (x, y) in enumerate(zip(steps, replay)) if x != y), len(replay) - 1)
        errors.append(f"{where}: the replay differs from the recorded game at step {first + 1}")
    recs = records(open(rec, "rb").read())[3]
    at_step, checked = 0, 0
    for kind, _, body in recs:
        if kind == 2:
            at_step += 1
        elif kind == 0 and at_step >= 2:
            checked += 1
            if body[0] != 1 or body[4] != int(steps[at_step - 2].split()[-1]):
                errors.append(f"{where}: the checkpoint in step {at_step} carries {body}, not the digest of step "
                              f"{at_step - 1}")
    if checked != a.steps // 500:
        errors.append(f"{where}: {checked} checkpoints in {a.steps} steps")
    if not any(kind == 1 for kind, _, _ in recs):
        errors.append(f"{where}: the recording holds no command of the computer players")
    return errors


def victory_faults(summaries):
    """What keeps a finished game's summary lines from being a victory played out."""
    faults = []
    status = [m.group(3) for m in summaries]
    if "won" not in status or "playing" in status:
        faults.append(f"no victory: {' '.join(status)}")
    for m in summaries:
        trained, era, attacks = (int(m.group(k)) for k in (9, 10, 11))
        if trained < 1 or era < 2 or attacks < 1:
            faults.append(f"player {m.group(1)} did not train, reach the Iron Age and attack: {m.group(0)}")
    return faults


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tool")
    ap.add_argument("game")
    ap.add_argument("--seeds", type=int, default=3)
    ap.add_argument("--steps", type=int, default=3000)
    ap.add_argument("--players", type=int, default=2)
    ap.add_argument("--size", type=int, default=120)
    ap.add_argument("--long-steps", type=int, default=36000)
    ap.add_argument("--save-step", type=int, default=9000)
    ap.add_argument("--victory-seed", type=int, default=2)
    ap.add_argument("--until-over", action="store_true")
    ap.add_argument("--levels", type=int, default=0)
    a = ap.parse_args()
    errors = []
    seats = ",".join(f"computer:{1 + i % 2}" for i in range(a.players))
    with tempfile.TemporaryDirectory() as d:
        f = lambda name: os.path.join(d, name)
        game = shutil.copytree(a.game, f("game"), symlinks=True)
        common = ["--players", seats, "--size", str(a.size), "--summary"]
        for map_type in ("land", "coast", "islands"):
            for seed in range(1, a.seeds + 1):
                where = f"{map_type} seed {seed}"
                length = ["--until-over", "--step-budget", str(a.steps)] if a.until_over else ["--steps", str(a.steps)]
                out = subprocess.run([a.tool, "world", "run", "--seed", str(seed), *length, "--map-type", map_type,
                                      *common, "--report", f("r.txt")], cwd=game, capture_output=True, text=True)
                lines = out.stdout.splitlines()
                if out.returncode != 0:
                    errors.append(f"{where}: ended with {out.returncode}" +
                                  (f" by step {a.steps}: {lines[-a.players:]}" if out.returncode == 2 else
                                   f": {out.stderr[-300:]}"))
                    continue
                summaries = [SUMMARY.match(l) for l in lines if l.startswith("summary ")]
                if len(summaries) != a.players or not all(summaries):
                    errors.append(f"{where}: not one summary line a player: {lines[-a.players:]}")
                    continue
                steps = [l for l in lines if not l.startswith("summary ")]
                if a.until_over:
                    errors += [f"{where}: {e}" for e in victory_faults(summaries)]
                elif len(steps) != a.steps:
                    errors.append(f"{where}: {len(steps)} step lines for {a.steps} steps")
                built = houses(f("r.txt"))
                for m in summaries:
                    n = int(m.group(1))
                    food, carbon, buildings, trained = (int(m.group(k)) for k in (4, 5, 8, 9))
                    if trained < 6 or food <= 0 or carbon <= 0 or buildings < 1 or built.get(n, 0) < 1:
                        errors.append(f"{where}: player {n} did not grow its town: {m.group(0)}, houses "
                                      f"{built.get(n, 0)}")
                if seed == 1 and map_type == "land":
                    again = run(a.tool, game, "--seed", str(seed), *length, "--map-type", map_type, *common)
                    if again != lines:
                        first = next((i for i, (x, y) in enumerate(zip(lines, again)) if x != y), -1)
                        errors.append(f"{where}: a second run differs at line {first + 1}")
                    errors += recorded_game_errors(a, game, f("rec.mgx"), where, common, steps)

        # A game saved, loaded in another process: the same game from there, and the same
        # bytes when saved again at once and at the end. Late saves on three seeds (one with
        # a missile in flight, one with a formation's order counted, one with a unit's order
        # given in the step saved after), and an early one made while the computer's orders of
        # that step still wait and a building's rest waits for its next update.
        step_lines = lambda ls: [l for l in ls if not l.startswith("summary ")]
        for seed, k in ((5, a.save_step), (1, a.save_step), (2, a.save_step), (5, 149)) if a.save_step > 0 else ():
            late = k + 300
            where = f"seed {seed} saved at step {k}"
            # The game of seed 2 also writes the history log of the test switch.
            logged = {"SKARN_TEST_AI_LOG": "1", "SKARN_DATA_DIR": f("data")} if seed == 2 and k > 149 else None
            kept = run(a.tool, game, "--seed", str(seed), "--steps", str(late), "--map-type", "land", *common,
                       "--save-at", str(k), f("k.gax"), "--save-at", str(late), f("a.gax"), env=logged)
            if logged:
                errors += history_log_errors(f("data/drive_c/kelai.txt"), where)
            loaded = run(a.tool, game, "--load", f("k.gax"), "--steps", str(late), "--summary", "--save-at", str(k),
                         f("k2.gax"), "--save-at", str(late), f("b.gax"))
            if step_lines(loaded) != step_lines(kept)[k:]:
                first = next((i for i, (x, y) in enumerate(zip(step_lines(loaded), step_lines(kept)[k:])) if x != y),
                             -1)
                errors.append(f"{where}: the loaded game does not go on as the saved one did from step "
                              f"{k + first + 1}")
            # What the game keeps (gathered amounts, era, kills, status) is the same after a load;
            # the buildings, units and attacks the run counts start again at the load.
            totals = lambda ls: [re.sub(r" (buildings|trained|attacks)=\d+", "", l) for l in ls
                                 if l.startswith("summary ")]
            if totals(loaded) != totals(kept) or not totals(kept):
                errors.append(f"{where}: the loaded game's summary differs: {totals(loaded)} {totals(kept)}")
            if open(f("k.gax"), "rb").read() != open(f("k2.gax"), "rb").read():
                errors.append(f"{where}: save, load, save gives other bytes")
            if open(f("a.gax"), "rb").read() != open(f("b.gax"), "rb").read():
                errors.append(f"{where}: the saves at step {late} of the saved and the loaded game differ")

        # Four players, saved on land at each of 40 steps in a row of a fighting mid-game, so
        # that some save falls in a step that left a ghost (a player losing sight of a
        # building), whose watch both games must take up alike; and on a coast map late, in a
        # step after which a formation searches a path on what its player's units searched.
        # Two players on islands late, where a unit waits to board a boat that it asked to
        # come to it: when it tries again the boat is asked again. A save is where a game goes
        # on from the bytes it wrote, so each loaded game saves at the later steps too; its
        # last save is the kept game's.
        if a.save_step > 0:
            for players, map_type, seed, at in ((4, "land", 4, range(9070, 9110)), (4, "coast", 4, range(15000, 15001)),
                                                (2, "islands", 1, range(15000, 15001))):
                seats_n = ",".join(f"computer:{1 + i % 2}" for i in range(players))
                setup = ["--players", seats_n, "--size", "168" if players == 4 else "120", "--map-type", map_type]
                last, end = at[-1], at[-1] + 300
                saves = lambda frm, name: [x for k in at if k >= frm for x in ("--save-at", str(k), f(name(k)))]
                kept = step_lines(run(a.tool, game, "--seed", str(seed), "--steps", str(end), *setup,
                                      *saves(at[0], lambda k: f"m{k}.gax")))
                for k in at:
                    where = f"{players} players on {map_type} seed {seed} saved at step {k}"
                    loaded = step_lines(run(a.tool, game, "--load", f(f"m{k}.gax"), "--steps", str(end),
                                            *saves(k, lambda _: "again.gax")))
                    if loaded != kept[k:]:
                        first = next((i for i, (x, y) in enumerate(zip(loaded, kept[k:])) if x != y), -1)
                        errors.append(f"{where}: the loaded game does not go on as the saved one did from step "
                                      f"{k + first + 1}")
                    elif open(f("again.gax"), "rb").read() != open(f(f"m{last}.gax"), "rb").read():
                        errors.append(f"{where}: the loaded game's save at step {last} differs")

        # A budget the game cannot end in.
        over = run(a.tool, game, "--seed", "1", "--map-type", "coast", "--until-over", "--step-budget", "200",
                   *common, code=2)
        if len(step_lines(over)) != 200 or not all(SUMMARY.match(l) for l in over[200:]):
            errors.append(f"a game over its budget does not stop at it with its summary: {over[-3:]}")
        for bad in (["--map-type", "sea"], ["--ai-clock", "sun"], ["--step-budget", "-1"],
                    ["--steps", "10", "--step-budget", "20"]):
            out = subprocess.run([a.tool, "world", "run", "--seed", "1", *bad], cwd=game, capture_output=True,
                                 text=True)
            if out.returncode != 2 or "usage:" not in out.stdout + out.stderr:
                errors.append(f"{' '.join(bad)} is not refused with the usage")

        # Whole games to their end: two computer players on land, and four on a coast map of
        # 168 tiles, where the towns share one land with the sea along it.
        whole = ((a.victory_seed, "land", 2, 120, 36000), (10, "coast", 4, 168, 54000)) if a.victory_seed > 0 else ()
        for seed, map_type, players, size, budget in whole:
            seats = ",".join(f"computer:{1 + i % 2}" for i in range(players))
            out = subprocess.run([a.tool, "world", "run", "--seed", str(seed), "--map-type", map_type,
                                  "--players", seats, "--size", str(size), "--until-over", "--step-budget",
                                  str(budget), "--summary"], cwd=game, capture_output=True, text=True)
            summaries = [m for l in out.stdout.splitlines() if (m := SUMMARY.match(l))]
            where = f"the whole game of seed {seed} ({players} players, {map_type})"
            if out.returncode != 0:
                errors.append(f"{where} ended with {out.returncode} (2: not over by step {budget})")
            if len(summaries) != players:
                errors.append(f"{where}: {len(summaries)} summary lines for {players} players")
            errors += [f"{where}: {e}" for e in victory_faults(summaries)]

        # The hardest level against the easiest, each seat and civilisation taking each level.
        if a.levels > 0:
            wins, lost = 0, []
            for seed in range(1, a.levels + 1):
                hardest = 2 if seed % 2 else 1
                seats = ",".join(f"computer:{n}@{0 if n == hardest else 4}" for n in (1, 2))
                out = subprocess.run([a.tool, "world", "run", "--seed", str(seed), "--map-type", "land", "--players",
                                      seats, "--until-over", "--step-budget", "36000", "--summary"], cwd=game,
                                     capture_output=True, text=True)
                summaries = [m for l in out.stdout.splitlines() if (m := SUMMARY.match(l))]
                status = {int(m.group(1)): m.group(3) for m in summaries}
                print(f"levels seed {seed}: hardest is player {hardest}, exit {out.returncode}, "
                      f"{' '.join(m.group(0) for m in summaries)}")
                if out.returncode not in (0, 2) or len(summaries) != 2:
                    errors.append(f"the game of levels on seed {seed} ended with {out.returncode}: "
                                  f"{out.stderr[-300:]}")
                if status.get(hardest) == "won":
                    wins += 1
                else:
                    lost.append(seed)
            print(f"hardest won {wins} of {a.levels}")
            if wins * 10 < a.levels * 9:
                errors.append(f"the hardest level won {wins} of {a.levels} games against the easiest; "
                              f"not on seeds {lost}")

        # The game whose drop site went from under a gatherer's walk home.
        if a.long_steps > 0:
            run(a.tool, game, "--seed", "4", "--steps", str(a.long_steps), "--map-type", "land", "--players",
                "computer:1,computer:2", "--summary")
    for e in errors:
        print(e)
    sys.exit(1 if errors else 0)


if __name__ == "__main__":
    main()
