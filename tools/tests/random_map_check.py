#!/usr/bin/env python3
"""Generates random maps of the default world with skarn-tool and checks them independently.

For each script (map types 14 land, 11 coast, 10 islands), player count, size and seed: the
same seed gives the same bytes twice; Pillow reads the picture (size, 256-colour palette) and,
through the terrain colours of the world's terrain list, its water agrees with the grid and
with the summary's water share; a 4-connected flood fill over the grid ('#' blocks; on islands shallows count as land) joins
every start; land touches water (1, 4, 22, 23) only as shore (2, 37); each start has 10 food,
7 ore, 7 nova (at most twice as many) and 25 trees within 16 tiles. Usage: random_map_check.py SKARN_TOOL GAME_DIR [--quick]
"""
import filecmp
import hashlib
import os
import subprocess
import sys
import tempfile
from collections import deque

from PIL import Image


def generate(tool, game, out, mtype, size, players, seed):
    subprocess.run([tool, "map", "generate", "--type", str(mtype), "--size", str(size), "--players", str(players),
                    "--seed", str(seed), "--out", out], cwd=game, check=True)


WATER, SHORE = (1, 4, 22, 23), (2, 37)
UNKNOWN_SHARE = 0.03


def terrain_colours(game):
    """Palette index -> terrain id, from the flat and slope colours of the world's terrain list."""
    colours = {}
    with open(os.path.join(game, "vk_terr.txt")) as f:
        count = int(f.readline())
        for _ in range(count):
            head = f.readline().split()
            f.readline()
            # A terrain without pictures is drawn as another: its colours are that one's.
            if head[2] == "none":
                continue
            for c in head[7:10]:
                colours[int(c)] = int(head[0])
    return colours


def check(base, size, players, islands, colours):
    im = Image.open(base + ".bmp")
    assert im.size == (size, size) and im.mode == "P" and len(im.getpalette()) >= 256 * 3, base
    grid = open(base + ".grid").read().split("\n")[:size]
    assert len(grid) == size and all(len(r) == size for r in grid), base
    # The picture's terrain where no object is drawn over it (an object's colour is no
    # terrain's): water there is water in the grid, and the water share is the summary's.
    pixels = im.load()
    terrain = [[colours.get(pixels[x, y]) for x in range(size)] for y in range(size)]
    water = unknown = 0
    for y in range(size):
        for x in range(size):
            t = terrain[y][x]
            if t is None:
                unknown += 1
                continue
            water += t in WATER
            if grid[y][x] != "#":
                assert (t in WATER) == (grid[y][x] in "~,"), (base, "tile", x, y, t, grid[y][x])
    # Only what objects cover may show no terrain's colour (the start buildings take under 2 %
    # of the smallest map with eight players): an empty or wrong colour table fails here
    # rather than passing every tile unchecked.
    assert unknown <= UNKNOWN_SHARE * size ** 2, (base, "pixels of no terrain's colour", unknown)
    summary = dict(line.split()[:2] for line in open(base + ".txt") if not line.startswith(("player", "size")))
    assert abs(water / size ** 2 - float(summary["water"])) <= unknown / size ** 2 + 0.0005, (base, water, unknown)
    # Land meets water only at shore tiles. A blocked tile's pixel may be its object's: a
    # tree is drawn in a forest colour, so the terrain under it does not show.
    for y in range(size):
        for x in range(size):
            t = terrain[y][x]
            if t is None or t in WATER or t in SHORE or grid[y][x] == "#":
                continue
            for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if 0 <= nx < size and 0 <= ny < size:
                    assert terrain[ny][nx] not in WATER, (base, "land", x, y, t, "touches water at", nx, ny)
    starts, lines = [], []
    for line in open(base + ".txt"):
        f = line.split()
        if f[0] == "player":
            starts.append((int(f[3]), int(f[4])))
            food, carbon, metal, nova = int(f[6]), int(f[8]), int(f[10]), int(f[12])
            assert food >= 10 and carbon >= 25 and metal >= 7 and nova >= 7, (base, line)
            lines.append((starts[-1], food, metal, nova, line))
    # At most twice the least round a start, where no other start's resources can be counted
    # with its own (another start 32 tiles off or nearer).
    for (x, y), food, metal, nova, line in lines:
        alone = all(max(abs(x - ox), abs(y - oy)) > 32 for ox, oy in starts if (ox, oy) != (x, y))
        assert not alone or (food <= 20 and metal <= 14 and nova <= 14), (base, line)
    assert len(starts) == players, base
    # Every start on one 4-connected piece of passable ground.
    passable = lambda c: c == "." or (islands and c == ",")
    # The flood starts round the first start's building.
    sx, sy = starts[0]
    seen = {(sx + dx, sy + dy) for dx in range(-3, 4) for dy in range(-3, 4)
            if 0 <= sx + dx < size and 0 <= sy + dy < size and passable(grid[sy + dy][sx + dx])}
    q = deque(seen)
    while q:
        x, y = q.popleft()
        for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
            if 0 <= nx < size and 0 <= ny < size and (nx, ny) not in seen and (
                    passable(grid[ny][nx])):
                seen.add((nx, ny))
                q.append((nx, ny))
    # A start stands under its own building: it counts as reached when a neighbour is.
    for x, y in starts:
        near = any((x + dx, y + dy) in seen for dx in range(-3, 4) for dy in range(-3, 4))
        assert near, (base, "start", x, y, "cut off")


def main():
    tool, game = sys.argv[1], sys.argv[2]
    quick = "--quick" in sys.argv
    seeds = [14] if quick else [1, 2, 3, 4, 14]
    colours = terrain_colours(game)
    with tempfile.TemporaryDirectory() as tmp:
        for mtype, islands in ((14, False), (11, False), (10, True)):
            for players in (2, 4, 8):
                for size in (120, 168, 240):
                    for seed in seeds:
                        base = os.path.join(tmp, f"m{mtype}_{players}_{size}_{seed}")
                        generate(tool, game, base, mtype, size, players, seed)
                        check(base, size, players, islands, colours)
                        # The same seed again in a new process: the same bytes (the sanitizer
                        # build, slow, checks the smallest maps only).
                        if seed == seeds[0] and (not quick or size == 120):
                            generate(tool, game, base + "b", mtype, size, players, seed)
                            for ext in (".bmp", ".txt", ".grid"):
                                assert filecmp.cmp(base + ext, base + "b" + ext, shallow=False), base + ext
        # Golden grid checksums: the same map for the same seed on every build and machine.
        golden = os.path.join(os.path.dirname(os.path.abspath(__file__)), "golden", "random_map_grids.txt")
        lines = []
        for mtype in (14, 11, 10):
            for size in (120, 255):
                base = os.path.join(tmp, f"g{mtype}_{size}")
                generate(tool, game, base, mtype, size, 4, 14)
                digest = hashlib.sha256(open(base + ".grid", "rb").read()).hexdigest()
                lines.append(f"type {mtype} size {size} players 4 seed 14 {digest}\n")
        if os.environ.get("SKARN_UPDATE_GOLDEN") == "1":
            open(golden, "w").writelines(lines)
        expected = open(golden).readlines()
        assert lines == expected, "grids differ from the golden checksums:\n" + "".join(
            a for a, b in zip(lines, expected) if a != b)
    print("random maps checked")


if __name__ == "__main__":
    main()
