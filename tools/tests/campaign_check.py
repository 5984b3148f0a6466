#!/usr/bin/env python3
"""Our campaign as the build installs it, and skarn-tool scenario build's refusals.

Every shipped scenario loads on the default world with all its triggers valid and lists the
objectives its description gives; the campaign file holds the three in order; every scene
has its script, picture and narration (a WAV read by Python's own reader), and the blend
tables are those of the palette, recomputed here. A description
with a fault names its file and line and writes nothing.

    campaign_check.py SKARN_TOOL GAME_DIR
"""
import os
import re
import subprocess
import sys
import tempfile
import wave

tool, game = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
world = os.path.join(game, "data", "kelvor.dat")
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def run(*args, cwd=None):
    p = subprocess.run([tool, *args], capture_output=True, text=True, cwd=cwd)
    return p.returncode, p.stdout, p.stderr


# name: (players, [(order, description)], number of triggers)
SCENARIOS = {
    "First Steps": (1, [(0, "Gather 100 food."), (1, "Build a house."), (2, "Train two more workers.")], 4),
    "The Ford": (2, [(0, "Destroy the Barracks across the river.")], 2),
    "Hold the Hill": (2, [(0, "Hold the hill for ten minutes.")], 2),
}
for name, (players, objectives, count) in SCENARIOS.items():
    path = os.path.join(game, "scenario", name + ".scx")
    code, out, err = run("scenario", "dump", path, "--world", world)
    check(code == 0, f"{name}: dump gave {code}: {err}")
    check("INVALID" not in out, f"{name}: a trigger record is invalid:\n{out}")
    check(f"triggers: {count}\n" in out, f"{name}: not {count} triggers")
    slots = re.findall(r"^slot (\d+): name", out, re.M)
    check(len(slots) == players, f"{name}: {len(slots)} player slots, not {players}")
    listed = sorted((int(o), d) for o, d in re.findall(
        r'^trigger \d+: \w+, looping \d, objective 1 order (\d+), name "[^"]*", description "([^"]*)"', out, re.M))
    check(listed == objectives, f"{name}: objectives {listed}, not {objectives}")
    check(re.search(r'^message 2 \(id -1\): "..+"', out, re.M), f"{name}: no victory text")
    # A player's buildings stand finished from the start (a foundation of a command centre
    # trains no one until it is built).
    unfinished = re.findall(r"^player [1-8] unfinished .*$", out, re.M)
    check(not unfinished, f"{name}: buildings start unfinished: {unfinished}")

code, out, err = run("campaign", "list", os.path.join(game, "campaign", "xcam1.cpx"))
check(code == 0 and 'name: "xcam1"' in out and "scenarios: 3" in out, f"the campaign file: {out}{err}")
order = re.findall(r"(first_steps|the_ford|hold_the_hill)\.scx", out)
check(order == ["first_steps", "the_ford", "hold_the_hill"], f"the campaign's order: {order}")

for s in range(1, 4):
    for part in ("beg", "end"):
        base = f"xc1s{s}_{part}"
        media = os.path.join(game, "campaign", "media")
        for ext in (".mm", ".slp"):
            check(os.path.getsize(os.path.join(media, base + ext)) > 0, f"{base}{ext} missing")
        script = open(os.path.join(media, base + ".mm"), encoding="ascii").read()
        check(f'SND 0 0 0 0' in script and f'"{base}.wav"' in script, f"{base}: no narration record")
        with wave.open(os.path.join(game, "sound", "campaign", base + ".wav")) as w:
            seconds = w.getnframes() / w.getframerate()
            check(w.getsampwidth() == 2 and 3 < seconds < 13, f"{base}.wav: {seconds:.1f} s")

# The scenes' blend tables, recomputed here from the palette beside them: table k mixes
# 5k % of colour a over the rest of colour c into the nearest entry that is not a system
# colour (the first of equals).
import random
import struct
import zlib
media = os.path.join(game, "campaign", "media")
lines = open(os.path.join(media, "xbackgrd1.pal")).read().split("\n")
pal = [tuple(int(v) for v in l.split()) for l in lines[2:258]]
raw = zlib.decompress(open(os.path.join(media, "xcam1.bln"), "rb").read(), -15)
check(len(raw) == 4 + 20 * 65536 and struct.unpack("<f", raw[:4])[0] == 1.0, "xcam1.bln: not 20 tables after 1.0")
allowed = [i for i in range(256) if not (1 <= i <= 9 or 246 <= i <= 254)]
rng = random.Random(5)
for _ in range(300):
    k, a, c = rng.randrange(20), rng.randrange(256), rng.randrange(256)
    mix = [(5 * k * pal[a][j] + (100 - 5 * k) * pal[c][j]) // 100 for j in range(3)]
    want = min(allowed, key=lambda i: (sum((pal[i][j] - mix[j]) ** 2 for j in range(3)), i))
    got = raw[4 + (k * 256 + a) * 256 + c]
    check(got == want, f"xcam1.bln table {k} [{a}][{c}] is {got}, not {want}")

# Descriptions with a fault: the message names the line; no file is left.
BAD = [
    ("size 8\nplayer 1 1 A\n", 1, "the size must be 16 to 255"),
    ("player 1 9 A\n", 1, "no civilisation 9"),
    ("player 2 1 A\n", 1, "numbered 1 to 8 in order"),
    ("player 1 1 A\nobject 1 109 99 2\n", 2, "off the map"),
    ("player 1 1 A\nobject 1 9999 2 2\n", 2, "no prototype 9999"),
    ("player 1 1 A\nterrain 77 0 0 1 1\n", 2, "no terrain 77"),
    ("player 1 1 A\nelevation 9 0 0 1 1\n", 2, "elevation is 0 to 8"),
    ("player 1 1 A\ncondition 10 7=3\n", 2, "belongs to a trigger"),
    ("player 1 1 A\ntrigger t\ncondition 10 seven=3\n", 3, "is not FIELD=VALUE"),
    ("player 1 1 A\ntrigger t\ncondition 6 2=@nobody\n", 3, "no object is labelled 'nobody'"),
    ("player 1 1 A\ntrigger t\neffect 11 6=74 7=1 at=1\n", 3, "needs X,Y"),
    ("player 1 1 A\ntrigger t\neffect 13 14=2\n", 3, "field 14 cannot take 2"),
    ("player 1 1 A\nmessage 6 text\n", 2, "no message kind 6"),
    ("player 1 1 A\nresources 1 -5 0 0 0\n", 2, "not below 0"),
    ("player 1 1 A\nbuild 3\n", 2, "unknown line 'build'"),
    ("size 32\n", 0, "no players"),
]
with tempfile.TemporaryDirectory() as tmp:
    for text, line, message in BAD:
        desc, out = os.path.join(tmp, "bad.txt"), os.path.join(tmp, "bad.scx")
        open(desc, "w").write(text)
        code, _, err = run("scenario", "build", desc, out, "--world", world)
        where = f"{desc}:{line}: " if line else f"{desc}: "
        check(code == 1, f"{text!r}: exit {code}")
        check(where in err and message in err, f"{text!r}: said {err!r}")
        check("nothing written" in err and not os.path.exists(out), f"{text!r}: a file was written")
    # A map from a random map script beside the description, with its players' starts.
    import shutil
    shutil.copy(os.path.join(game, "random", "land.rms"), tmp)
    desc, out = os.path.join(tmp, "scripted.txt"), os.path.join(tmp, "scripted.scx")
    open(desc, "w").write("size 48\nplayer 1 1 A\nplayer 2 2 B\nscript land.rms 3\n")
    code, _, err = run("scenario", "build", "scripted.txt", "scripted.scx", "--world", world, cwd=tmp)
    check(code == 0 and os.path.getsize(out) > 0, f"a scripted map: {err}")
    code, dump, _ = run("scenario", "dump", out, "--world", world)
    check(code == 0 and len(re.findall(r"^slot \d+: name", dump, re.M)) == 2, f"the scripted scenario: {dump}")
    # A good one beside them builds and loads.
    desc, out = os.path.join(tmp, "good.txt"), os.path.join(tmp, "good.scx")
    open(desc, "w").write("size 24\nplayer 1 1 A\nobject 1 109 5 5 as cc\ntrigger t\ncondition 6 2=@cc\neffect 13 7=1\n")
    code, _, err = run("scenario", "build", desc, out, "--world", world)
    check(code == 0 and os.path.getsize(out) > 0, f"a good description: {err}")
    code, dump, _ = run("scenario", "dump", out, "--world", world)
    check(code == 0 and "INVALID" not in dump and "triggers: 1" in dump, f"the good scenario: {dump}")

if failures:
    print("\n".join("FAIL: " + f for f in failures))
    sys.exit(1)
print("ok: the three scenarios, the campaign and its six scenes are whole; %d faulty descriptions refused" % len(BAD))
