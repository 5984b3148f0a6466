#!/usr/bin/env python3
"""An independent reader of the saved game's frame, written from its layout with Python's
struct and zlib: the raw prefix by type (none for type 0, -H and a zero for type 1, eight zero bytes for type 7,
the 3,656-byte session header of version 17 for type 2), then the raw DEFLATE stream with
the tag "KPW 9.4\\0", the version 1.0 and the state's first fields. It runs the world tests
to write one save of each type. Given the AI tests too, it walks a computer player's AI
record in a saved game field by field."""
import os
import struct
import sys
import tempfile
import zlib

from reader_common import Checks, write_with_tests


class Record:
    """Little-endian fields of one AI record, in order."""

    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, fmt):
        v = struct.unpack_from("<" + fmt, self.data, self.at)
        self.at += struct.calcsize("<" + fmt)
        return v

    def i(self):
        return self.take("i")[0]

    def ids(self, bound=65536):
        n = self.i()
        if not 0 <= n <= bound:
            raise ValueError(f"list count {n}")
        return list(self.take(f"{n}i"))


SEEN = "ihhBBBBhiBfffii"   # 39 bytes
ATTACK = "iBBBBBBBxhBxii"   # 24 bytes
SITE = "iBBBiBBBBii"        # 23 bytes in a saved game


def walk_information_record(r):
    """The information AI's part of the AI record, by its 30 items."""
    out = {}
    out["doctrine"], out["random"] = r.take("2i")
    out["goals"] = r.take("75i")
    r.take("64i")
    out["presets"] = [r.ids() for _ in range(4)]
    out["map"] = r.take("3i")
    seen = r.i()
    out["seen"] = [r.take(SEEN) for _ in range(seen)]
    hints = r.i()
    r.take("iBBBx" * hints)
    out["walls"] = []
    for _ in range(2):
        words = r.take("9i")
        segments = [r.take("10i") for _ in range(words[1])]
        if sum(s[3] for s in segments) != (words[4] if segments else sum(s[3] for s in segments)):
            raise ValueError("a wall line's length is not its segments' sum")
        out["walls"].append(words)
    attacks = r.i()
    out["attacks"] = [r.take(ATTACK) for _ in range(attacks)]
    out["tracked"], out["tracked units"], out["specials"], out["defend"], out["own buildings"], out["own"] = \
        [r.ids() for _ in range(6)]
    out["own counts"] = r.take("1500i")
    out["own building count"] = r.i()
    w, h, _, _, _ = r.take("4iB")
    out["grid"] = (w, h, r.take(f"{w * h}B"))
    r.take("4i")
    out["learning"] = r.i()
    out["learning file"] = r.take(f"{r.i()}s")[0]
    out["sectors"] = [r.take("3i") for _ in range(16)]
    caps, used = r.take("4i"), r.take("4i")
    out["sites"] = [[r.take(SITE) for _ in range(c)] for c in caps]
    r.take("16i8i")
    out["forest tiles"] = r.i()
    r.take("18B")
    r.take("5i")
    r.take("i")
    out["kind counts"] = [r.take("120i") for _ in range(8)]
    r.take("24i2i")
    out["danger points"] = r.i()
    r.take(f"{out['danger points'] * 11}i")
    return out


def name(r, bound=4096):
    n = r.i()
    if not 0 <= n <= bound:
        raise ValueError(f"name length {n}")
    return r.take(f"{n}s")[0].decode("latin-1")


def walk_build_record(r):
    """The build list: the uID counter, four names, the current uID, the items, then one
    request count per master id 0 to 1,499, their total and a spare word."""
    out = {"counter": r.i(), "names": [name(r) for _ in range(4)], "current": r.i(), "items": []}
    for _ in range(r.i()):
        item = {"name": name(r)}
        item["type"], item["gID"], item["uID"] = r.take("3i")
        item["place"] = r.take("6f")
        (item["skip"], item["cat"], item["in progress"], item["built"], item["attempts"], item["from"], _, _, _, _,
         item["built count"], item["cap"], item["skip cycles"]) = r.take("13i")
        item["perm skip"], item["value"] = r.take("Bi")
        out["items"].append(item)
    out["requested"] = r.take("1500i")
    out["requested total"], _ = r.take("2i")
    return out


def walk_plan_items(r, n):
    items = []
    for _ in range(n):
        item = {"name": name(r)}
        item["master"], item["object"], item["second"] = r.take("3i")
        item["place"] = r.take("6f")
        item["spare"], item["state"], item["occupant"], item["count"] = r.take("4i")
        items.append(item)
    return items


def walk_construction_record(r):
    """The city plan: its count, name, origin and map size, its places, then the places found."""
    n = r.i()
    out = {"plan name": name(r), "origin": r.take("3f"), "map": r.take("2i")}
    out["plan"] = walk_plan_items(r, n)
    out["found"] = walk_plan_items(r, r.i())
    return out


def walk_strategy_record(r):
    """The victory type and its targets, area and values, the counter and spare, the rule
    set name, the group lists and the rule set slot."""
    out = {"victory type": r.i()}
    r.take("3i8f3ii")
    out["rule set name"] = name(r)
    out["groups"], out["reset groups"], out["kept groups"] = r.ids(), r.ids(), r.ids()
    out["slot"] = r.i()
    return out


def walk_ai_record(b, check):
    """Walks a computer player's AI record: its own objects, the build, diplomacy, emotional,
    information, resource and strategy modules, the tactical module with its groups, then the
    main decision AI's tail. Gives the fields the checks look at."""
    r = Record(b)
    out = {"own": r.ids()}
    out["build"] = walk_build_record(r)
    out["construction"] = walk_construction_record(r)
    out["diplomacy"] = [r.take("iiB") for _ in range(10)]
    out["traits"] = r.take("6i")
    out["information"] = walk_information_record(r)
    out["resources"] = r.i()
    out["strategy"] = walk_strategy_record(r)
    out["civilians"], out["explorers"] = r.ids(), r.ids()
    r.take("2i")
    r.take(f"{100 * 6}i")
    lists = [r.ids() for _ in range(14)]
    out["soldiers"], out["boats"] = lists[0], lists[2]
    out["sn count"] = r.i()
    out["sn"] = r.take(f"{out['sn count']}i")
    for _ in range(4):
        r.ids()
    r.take("20i")
    out["next group"], groups = r.take("2i")
    out["groups"] = []
    for _ in range(groups):
        g = {"id": r.i(), "tasked": r.i(), "units": r.take("40i")}
        g["count"], _, g["action"], g["target"], _ = r.take("5i")
        r.take("8f")
        _, _, _, g["type"], _, _ = r.take("6i")
        r.take("B")
        g["target count"] = r.i()
        g["targets"] = r.take("20i")
        r.take("2i3fI40i3f2i")
        path_id, points = r.take("2i")
        g["path"] = [r.take("3f") for _ in range(points)]
        r.take("f3i")
        r.take(f"{r.i()}i")
        out["groups"].append(g)
    r.take("7i")
    out["attacks enabled"], out["current step"] = r.take("2i")
    r.take("2i3i2ii3i3i11i9i")
    r.take("i3fi2f2i")
    tail = r.take("9i")
    out["coordination done"], out["coordinator amount"] = r.take("2i")
    r.take("36B")
    out["last producer"] = r.take("10i")
    out["strategy counter"] = tail[0]
    check("the record's length", r.at, len(b))
    return out


def check_ai_tail(ai_tests, check):
    """The saved game of a game with a computer player holds that player's AI record after
    the flag 1, then the end mark 11; the record walks to its end with its fields in place."""
    with tempfile.TemporaryDirectory() as d:
        write_with_tests(ai_tests, "Computer_Player.WriteRecordForPythonReader", "SKARN_AI_RECORD_OUT", d)
        record = open(os.path.join(d, "ai_record.bin"), "rb").read()
        saved = zlib.decompress(open(os.path.join(d, "ai.gax"), "rb").read(), -15)
        at = saved.find(b"\x0b\x01\x00\x00\x00" + record)
        check("the AI record in the saved game", at >= 0, True)
        if at >= 0:
            check("the player's end mark after it", saved[at + 5 + len(record)], 11)
        ai = walk_ai_record(record, check)
        check("enemy hostility and affinity", ai["diplomacy"][1][:2], (74, 24))
        check("strategic numbers", ai["sn count"], 242)
        check("a worker listed", len(ai["civilians"]) > 0 and set(ai["civilians"]) <= set(ai["own"]), True)
        check("the update step", 0 <= ai["current step"] <= 23, True)
        check("one group", len(ai["groups"]), 1)
        g = ai["groups"][0] if ai["groups"] else {"units": (), "count": -1}
        check("the group's type", g.get("type"), 100)
        check("its member packed", g["units"][:g["count"]] == (ai["civilians"][0],) and
              set(g["units"][g["count"]:]) == {-1}, True)
        check("its target", g.get("targets", (None,))[:2], (123, -1))
        check("its path", g.get("path"), [(5.0, 0.0, 6.0)])
        check("the traits of personality 0", ai["traits"], (100, 10, 0, 10, 10, 70))
        check("no producer recorded", ai["last producer"], (-1,) * 10)
        # The default scripts asked for a house and a barracks, once each; by now both are
        # placed (built, not finished), the one chosen last at the front.
        items = ai["build"]["items"]
        check("the build list", [(i["type"], i["name"], i["cap"], i["built"]) for i in items],
              [(12, "Barracks", 1, 1), (70, "House", 1, 1)])
        check("their requests", (ai["build"]["requested"][70], ai["build"]["requested"][12],
                                 ai["build"]["requested total"]), (1, 1, 2))
        st = ai["strategy"]
        check("every listed group reset", (len(st["groups"]), st["reset groups"] == st["groups"], st["kept groups"]),
              (37, True, []))
        check("the player's rule set", st["slot"], 0)
        check("no city plan", (ai["construction"]["plan name"], ai["construction"]["plan"]), ("NONE", []))
        info = ai["information"]
        # Only the default scripts' saving goal (number 2), crowded-game goal (number 3) and
        # raid-sent goal (number 4) are set, to 0, at the start.
        check("the goals", info["goals"], (-1, 0, 0, 0) + (-1,) * 71)
        check("the preset lists", [len(p) for p in info["presets"]], [5, 21, 1, 1])
        check("a seen table of at least 500", len(info["seen"]) >= 500, True)
        used = [s for s in info["seen"] if s[0] != -1]
        check("objects seen", len(used) > 0, True)
        check("its own objects not counted as player 2's", info["kind counts"][1], (0,) * 120)
        check("25 attack records", len(info["attacks"]), 25)
        w, h, cells = info["grid"]
        check("the 255 x 255 exploration grid", (w, h), (255, 255))
        check("explored tiles counted in the sectors",
              sum(s[0] for s in info["sectors"]), sum(1 for c in cells if c != 255))
        check("complete wall lines without gates", [l[2:4] for l in info["walls"]], [(0, 100), (0, 100)])
        check("own buildings among the own objects", set(info["own buildings"]) <= set(info["own"]), True)


def main():
    tests = sys.argv[1]
    check = Checks()
    with tempfile.TemporaryDirectory() as d:
        write_with_tests(tests, "Saved_Game.WriteFilesForPythonReader", "SKARN_SAVED_GAMES_OUT", d)
        streams = {}
        for t, prefix in ((0, 0), (1, 8), (7, 8), (2, 3656)):
            b = open(os.path.join(d, f"type{t}.gax"), "rb").read()
            if t == 7:
                check(f"type {t} prefix", b[:8], bytes(8))
            if t == 1:
                # A recording goes on in it: -H (where its command log begins) from the start,
                # so that it is found even if its program dies; no snapshot yet.
                h = -struct.unpack_from("<i", b, 0)[0]
                check("type 1 log header", 16 <= h <= len(b) - 28 and struct.unpack_from("<7i", b, h)[:2] == (3, 500), True)
                check("type 1 snapshot", b[4:8], bytes(4))
            if t == 2:
                check("type 2 header GUID", b[0:16], bytes(16))
                check("type 2 header version", struct.unpack_from("<i", b, 16)[0], 17)
                check("type 2 header rest", b[20:3656], bytes(3636))
            s = zlib.decompress(b[prefix:], -15)
            streams[t] = s
            check(f"type {t} tag", s[:8], b"KPW 9.4\0")
            check(f"type {t} version", struct.unpack_from("<f", s, 8)[0], 1.0)
            check(f"type {t} rule engine flag", struct.unpack_from("<i", s, 12)[0], 0)
            # last real time, world time, previous time, step, step seconds, reserved, speed, hold
            _, time, previous, step = struct.unpack_from("<4I", s, 16)
            check(f"type {t} step", step, time - previous)
            check(f"type {t} game speed", struct.unpack_from("<f", s, 40)[0], 1.0)
            local, count = struct.unpack_from("<2h", s, 61)
            check(f"type {t} local player", local, 1)
            check(f"type {t} player count", count, 3)
            check(f"type {t} world state", s[67], 0)
            check(f"type {t} world mark", struct.pack("<i", 40600) in s, True)
        # The session save carries no chat log: it ends with one int32 0.
        check("type 2 chat log", struct.unpack_from("<i", streams[2], len(streams[2]) - 4)[0], 0)
        # Each save draws its own value r (at 53); the fields before it are the same.
        check("types 0 and 7 hold the same clock", streams[0][:53], streams[7][:53])
    if len(sys.argv) > 2:
        check_ai_tail(sys.argv[2], check)
    check.finish()


if __name__ == "__main__":
    main()
