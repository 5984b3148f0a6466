#!/usr/bin/env python3
"""Determinism of a whole headless game, checked from outside with separate processes of
skarn-tool world run:
- run A (3,000 steps, saved after step 1,000 twice in a row and after step 3,000) and run B
  (A's first save at 1,000 loaded in a new process) print the same lines from step 1,001 on,
  and their saves after step 3,000 are the same bytes;
- save, load, save: B's save right after the load is the bytes of A's second save in a row;
- two processes with one seed print the same lines, another seed prints other lines;
- what run A shows of the game (its report): both players build, gather the four
  resources, train, research, earn Nova by trade and lose units to each other, and the
  first player's army marches as a formation;
all of it on two maps (seeds 5 and 15).
When two runs differ, the message names the first step and the part of the state."""
import os
import subprocess
import sys
import tempfile


def run(tool, game, *args):
    out = subprocess.run([tool, "world", "run", *args], cwd=game, check=True, capture_output=True, text=True)
    return out.stdout.splitlines()


def columns(line, players):
    names = ["step", "world time", "random value"]
    for p in range(players):
        names += [f"player {p} sync 1", f"player {p} sync 2"]
    return names + ["ground tile checksum", "ground entry checksum", "moving check values", "world digest"]


def first_difference(a, b):
    for la, lb in zip(a, b):
        if la != lb:
            fa, fb = la.split(), lb.split()
            names = columns(la, (len(fa) - 7) // 2)
            parts = [names[i] for i in range(min(len(fa), len(fb))) if fa[i] != fb[i]]
            return f"step {fa[0]}: {', '.join(parts)}"
    if len(a) != len(b):
        return f"{len(a)} lines against {len(b)}"
    return None


def report(path):
    players, current = {}, None
    for line in open(path):
        w = line.split()
        if w[0] == "player":
            current = players.setdefault(int(w[1]), {"most": {}, "research": {}, "gathered": {}})
        elif w[0] == "most":
            current["most"][int(w[1])] = int(w[2])
        elif w[0] == "foundations":
            current.setdefault("foundations", {})[int(w[1])] = int(w[2])
        elif w[0] == "research":
            current["research"][int(w[1])] = int(w[3])
        elif w[0] == "gathered":
            current["gathered"][int(w[1])] = int(w[2])
        elif w[0] == "trade":
            current["trade"] = int(w[2])
        elif w[0] == "formation":
            current["formed"] = int(w[2])
        elif w[0] == "units":
            current["lost"], current["units"] = int(w[2]), int(w[4])
    return players


def check_seed(tool, game, d, seed, errors):
    n, k = 3000, 1000
    f = lambda name: os.path.join(d, f"s{seed}_{name}")
    a = run(tool, game, "--seed", str(seed), "--steps", str(n), "--save-at", str(k), f("k.gax"), "--save-at", str(k),
            f("k2.gax"), "--save-at", str(n), f("a.gax"), "--report", f("a.txt"))
    b = run(tool, game, "--load", f("k.gax"), "--steps", str(n), "--save-at", str(k), f("b_k.gax"),
            "--save-at", str(n), f("b.gax"))
    if len(a) != n:
        errors.append(f"run A printed {len(a)} lines, not {n}")
    diff = first_difference(a[k:], b)
    if diff:
        errors.append(f"run B differs from run A from step {k + 1} on: {diff}")
    if open(f("a.gax"), "rb").read() != open(f("b.gax"), "rb").read():
        errors.append(f"the saves after step {n} of runs A and B differ")
    if open(f("k2.gax"), "rb").read() != open(f("b_k.gax"), "rb").read():
        errors.append("save, load, save: the save after the load differs from a second save in a row")
    again = run(tool, game, "--seed", str(seed), "--steps", "300")
    diff = first_difference(a[:300], again)
    if diff:
        errors.append(f"two processes with one seed differ: {diff}")
    other = run(tool, game, "--seed", str(seed + 1), "--steps", "300")
    if other == a[:300]:
        errors.append("another seed gives the same game")
    players = report(f("a.txt"))
    # What run A must show of a whole game: every player has its home building, its
    # workers and the starting age, builds a house and a barracks, gathers all four
    # resources, trains workers and soldiers, finishes a research, trains a trade cart at
    # its market that brings Nova from the other's market, and loses units to the other.
    for p in (1, 2):
        r = players.get(p)
        if not r:
            errors.append(f"player {p} is missing from the report")
            continue
        # A building counts standing or as a foundation.
        has = lambda proto: r["most"].get(proto, 0) + r.get("foundations", {}).get(proto, 0) >= 1
        if not has(109):
            errors.append(f"player {p} never had a home building")
        if r["most"].get(83, 0) + r["most"].get(293, 0) < 3:
            errors.append(f"player {p} had fewer than three workers")
        if r["research"].get(0) != 3:
            errors.append(f"player {p} did not complete the starting age")
        for proto, name in ((70, "house"), (12, "barracks")):
            if r["most"].get(proto, 0) < 1:
                errors.append(f"player {p} never finished a {name}")
        if r["most"].get(83, 0) + r["most"].get(293, 0) <= 3:
            errors.append(f"player {p} trained no worker")
        if r["most"].get(74, 0) < 1:
            errors.append(f"player {p} trained no soldier")
        if not any(r["research"].get(n) == 3 for n in range(1, 6)):
            errors.append(f"player {p} finished no research")
        missing = [n for n in range(4) if r["gathered"].get(n, 0) <= 0]
        if missing:
            errors.append(f"player {p} gathered none of resources {missing}")
        if r["most"].get(84, 0) < 1:
            errors.append(f"player {p} never finished a market")
        if r["most"].get(931, 0) < 1:
            errors.append(f"player {p} trained no trade cart")
        if r.get("trade", 0) <= 0:
            errors.append(f"player {p} earned nothing by trade")
        if r.get("lost", 0) <= 0:
            errors.append(f"player {p} lost no unit")
    # Player 1's army, sent off as one selection before its attack, marches as a formation.
    if players.get(1, {}).get("formed", 0) < 2:
        errors.append("player 1's army never marched as a formation")


def main():
    tool, game = sys.argv[1], sys.argv[2]
    errors = []
    # Two maps: the game's run must not hold on one map's layout only.
    with tempfile.TemporaryDirectory() as d:
        for seed in (5, 15):
            seed_errors = []
            check_seed(tool, game, d, seed, seed_errors)
            errors += [f"seed {seed}: {e}" for e in seed_errors]
    for e in errors:
        print(e)
    sys.exit(1 if errors else 0)


if __name__ == "__main__":
    main()
