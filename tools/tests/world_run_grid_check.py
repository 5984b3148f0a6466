#!/usr/bin/env python3
"""A new game started by skarn-tool world run stands on the map that map generate makes.

For each map type (14 land, 11 coast, 10 islands), size and seed, the grid the game starts
on (world run --grid, before its first step) and the grid of map generate for the same type,
size, seed and two players are the same bytes. The game's two players are enemies and the
game's setting places allies together, which is map generate with a team for each player.
A type without a script is refused with a usage error and runs nothing.
Usage: world_run_grid_check.py SKARN_TOOL GAME_DIR
"""
import filecmp
import os
import subprocess
import sys
import tempfile


def main():
    tool, game = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        for mtype in (14, 11, 10):
            # Seed 3 at 120 clears a tree while generating: a removed object must not show.
            for size, seed in ((120, 3), (168, 14)):
                run, gen = os.path.join(tmp, f"run{mtype}_{size}.grid"), os.path.join(tmp, f"gen{mtype}_{size}")
                subprocess.run([tool, "world", "run", "--seed", str(seed), "--steps", "0", "--size", str(size),
                                "--type", str(mtype), "--grid", run], cwd=game, check=True, stdout=subprocess.DEVNULL)
                subprocess.run([tool, "map", "generate", "--type", str(mtype), "--size", str(size), "--players", "2",
                                "--teams", "1,2", "--seed", str(seed), "--out", gen], cwd=game, check=True)
                assert filecmp.cmp(run, gen + ".grid", shallow=False), (mtype, size, seed, "grids differ")
                # Not a blank map either: land and, on coast and islands, water.
                text = open(run).read()
                assert text.count("\n") == size and "." in text and "#" in text, (mtype, size)
                assert mtype == 14 or "~" in text, (mtype, size, "no water")
        bad = os.path.join(tmp, "bad.grid")
        r = subprocess.run([tool, "world", "run", "--seed", "1", "--steps", "0", "--type", "99", "--grid", bad],
                           cwd=game, capture_output=True, text=True)
        assert r.returncode == 2 and "map type 99" in r.stderr and not os.path.exists(bad), (r.returncode, r.stderr)
    print("world run grids checked")


if __name__ == "__main__":
    main()
