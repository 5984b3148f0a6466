#!/usr/bin/env python3
"""An independent reader of the world data file, written from the file's own description
and not from the game's code: it inflates the file with zlib and walks every field of the
fourteen sections to the end of the stream. Prints one line of counts; exits 1 with the
offset and the reason when a field does not fit.

usage: world_data_reader.py FILE
"""
import struct
import sys
import zlib


class Short(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise Short("needs %d bytes at %d of %d" % (n, self.pos, len(self.data)))
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def u8(self): return self.take(1)[0]
    def i16(self): return struct.unpack("<h", self.take(2))[0]
    def u16(self): return struct.unpack("<H", self.take(2))[0]
    def i32(self): return struct.unpack("<i", self.take(4))[0]
    def u32(self): return struct.unpack("<I", self.take(4))[0]
    def f32(self): return struct.unpack("<f", self.take(4))[0]

    def counted_text(self):
        n = self.i16()
        if n < 0:
            raise Short("negative text length at %d" % self.pos)
        return self.take(n).split(b"\0")[0].decode("latin-1")


def restrictions(r):
    count, terrains = r.i16(), r.i16()
    if count <= 0 or terrains <= 0:
        return count, terrains
    factor_present = [r.u32() for _ in range(count)]
    [r.u32() for _ in range(count)]  # record presence
    for present in factor_present:
        if present:
            r.take(4 * terrains)   # factors
            r.take(16 * terrains)  # first, second, third (int32) and a float
    return count, terrains


def colour_tables(r):
    n = r.i16()
    for _ in range(n):
        r.take(4 + 7 * 4 + 4)  # id, seven colour numbers, type
    return n


def sounds(r):
    n = r.i16()
    for _ in range(n):
        r.i16()              # id
        r.i16()              # reserved
        variants = r.i16()
        r.u32()              # keep time
        r.take(37 * variants)  # name 27, resource id 4, probability, key A, key B
    return n


def sprites(r):
    n = r.i16()
    present = [r.u32() for _ in range(n)]
    for p in present:
        if not p:
            continue
        start = r.pos
        r.take(68)
        parts = r.i16()
        r.i16()                 # sound
        facet_sounds = r.u8()
        r.i16()                 # frames per facet
        facets = r.i16()
        r.take(12 + 1)          # three floats, flags
        r.i16()                 # id
        r.take(2)               # mirror start, spare byte B
        assert r.pos - start == 94
        r.take(16 * parts)
        if facet_sounds:
            r.take(12 * facets)
    return n, sum(1 for p in present if p)


MAP_RECORD = 49640


random_map_definitions = 0


def map_record(r):
    start = r.pos
    block = r.take(MAP_RECORD)
    terrain_count, border_count = struct.unpack_from("<hh", block, 48948)
    tile = struct.unpack_from("<hhhhh", block, 48954)
    # The random map controller follows: a count of definitions and the table word, the
    # 72-byte definitions, then each one's head again and its four entry tables.
    defs = r.i32()
    r.u32()
    counts = []
    for _ in range(defs):
        record = r.take(72)
        counts.append(struct.unpack_from("<i4xi4xi4xi", record, 40))
    for lands, terrains, objects, hills in counts:
        head = r.take(44)
        if struct.unpack_from("<i", head, 36)[0] != lands:
            raise Short("random map definition whose land count differs")
        r.take(44 * lands)
        for n, size in ((terrains, 24), (objects, 44), (hills, 24)):
            if r.i32() != n:
                raise Short("random map definition whose entry count differs")
            r.u32()
            r.take(size * n)
    global random_map_definitions
    random_map_definitions = defs
    return start, terrain_count, border_count, tile


def effects(r):
    n = r.i32()
    for _ in range(n):
        r.take(31)
        commands = r.i16()
        r.take(11 * max(commands, 0))
    return n


def groups(r):
    n = r.i16()
    for _ in range(n):
        r.i16()
        length = r.i16()
        r.take(max(length, 0))
        members = r.i16()
        r.take(2 * max(members, 0))
    return n


def task_lists(r):
    n = r.i32()
    lists = 0
    for _ in range(n):
        if r.u8():
            lists += 1
            tasks = r.i16()
            for _ in range(tasks):
                # kind, id, default, action, class, prototype, terrain, four resource
                # values, three floats, search-again, float, preferred, second, two values,
                # owner relation, needs-resource, third flag, four graphics, two sounds
                r.take(2 + 2 + 1 + 2 * 4 + 2 * 4 + 4 * 3 + 1 + 4 + 1 + 1 + 2 * 2 + 1 + 1 + 1 + 2 * 6)
    return n, lists


def prototype(r, type_code):
    name_length = r.i16()
    r.take(2 * 4)            # id, name id, command id, class
    r.take(2 * 4 + 1)        # four sprites, decay flag
    r.take(2 + 4 + 1 + 12)   # hit points, sight, garrison, radii and height
    r.take(2 * 2 + 2)        # creation and damage sounds, dead prototype
    r.take(2 + 2 + 1 + 2)    # value C, pass flag, icon, value D, value E
    r.take(2 + 8 + 8 + 2)    # available, lock, four terrains, clearance, elevation, draw kind
    r.take(2 + 1 + 2 + 4)    # restriction, layer, carry capacity, decay rate
    r.take(5 + 4 + 1)        # five bytes, value F, mini-map colour
    r.take(12 + 7 + 4 + 2 + 12)  # three int32, seven bytes, flag word, two bytes, outline
    r.take(3 * 7)            # storage entries
    damage = r.u8()
    r.take(5 * damage)
    r.take(4 + 2)            # selection and dying sounds, values I and J
    r.take(max(name_length, 0))
    r.take(max(r.i16(), 0))  # second name
    r.take(2 + 1 + 2 + 2)    # value A, value B, base id, enable key
    if type_code in (20, 25, 30, 40, 50, 60, 70, 80):
        r.f32()              # speed
    if type_code in (30, 40, 50, 60, 70, 80):
        r.take(2 + 2 + 4 + 1 + 2 + 1 + 4 + 1 + 20)
    if type_code in (40, 50, 60, 70, 80):
        r.take(2 + 4 + 4 + 2 + 2 + 1 + 2 + 2 + 1)
    if type_code in (50, 60, 70, 80):
        r.i16()              # base armour
        r.take(4 * max(r.i16(), 0))  # attacks
        r.take(4 * max(r.i16(), 0))  # armours
        r.take(2 + 12 + 2 + 2 + 1 + 2 + 12 + 1 + 4 + 4 + 2 + 2 + 2 + 4 + 4)
    if type_code == 60:
        r.take(5 + 4)
    if type_code in (70, 80):
        r.take(18 + 2 + 2 + 1 + 8 + 1 + 1 + 4 + 4 + 1 + 12 + 8 + 1 + 2)
    if type_code == 80:
        r.take(2 + 2 + 1 + 2 + 1 + 2 + 2 + 2 + 2 + 1)
        r.take(4 * (2 + 4 + 4))  # annexes
        r.take(2 * 4 + 1 + 4 + 4 + 2 + 6)
    if type_code not in (10, 15, 20, 25, 30, 40, 50, 60, 70, 80):
        raise Short("unknown type code %d at %d" % (type_code, r.pos))


def civilisations(r):
    n = r.i16()
    present = prototypes = 0
    for _ in range(n):
        kind = r.u8()
        if kind == 255:
            continue
        present += 1
        r.take(20)
        attributes = r.i16()
        r.take(4 + 20 + 8)
        r.take(4 * max(attributes, 0))
        r.u8()               # style
        count = r.i16()
        table = [r.u32() for _ in range(max(count, 0))]
        for entry in table:
            if entry:
                prototype(r, r.u8())
                prototypes += 1
    return n, present, prototypes


def research(r):
    r.u8()
    n = r.i16()
    for _ in range(max(n, 0)):
        r.take(12 + 3 * 5 + 2 * 10 + 1 + 12)
        r.counted_text()
        r.counted_text()
    r.u8()
    return n


def tree(r):
    ages, buildings = r.u8(), r.u8()
    units, researches = r.u16(), r.u8()
    r.i32()

    def ids():
        r.take(4 * r.u8())

    for _ in range(ages):
        r.take(5)
        ids(); ids(); ids()
        r.take(164 + 42 + 4)
    for _ in range(buildings):
        r.take(5)
        ids(); ids(); ids()
        r.take(164 + 11 + 8)
    for _ in range(units):
        r.take(5 + 4 + 164 + 4)
        ids()
        r.take(16)
    for _ in range(researches):
        r.take(5 + 4)
        ids(); ids(); ids()
        r.take(164 + 12)
    return ages, buildings, units, researches


def main():
    raw = open(sys.argv[1], "rb").read()
    data = zlib.decompress(raw, -15)
    r = Reader(data)
    try:
        tag = r.take(8)
        if tag != b"VER 5.9\0":
            raise Short("tag %r" % tag)
        civ_count = r.i16()
        values = [r.i32() for _ in range(4)]
        rest = restrictions(r)
        colours = colour_tables(r)
        sound_count = sounds(r)
        sprite_count = sprites(r)
        map_at, terrains, borders, tile = map_record(r)
        effect_count = effects(r)
        group_count = groups(r)
        lists = task_lists(r)
        civs = civilisations(r)
        researches = research(r)
        tuning = [r.i32() for _ in range(7)]
        nodes = tree(r)
    except Short as e:
        print("short: %s" % e)
        return 1
    if r.pos != len(data):
        print("trailing bytes: %d of %d read" % (r.pos, len(data)))
        return 1
    print("civilisations %d values %s restrictions %d/%d colours %d sounds %d sprites %d/%d map_at %d "
          "terrains %d borders %d tile %s effects %d groups %d task_slots %d/%d civ_table %d/%d prototypes %d "
          "researches %d tuning %s tree %s random_maps %d bytes %d" %
          (civ_count, values, rest[0], rest[1], colours, sound_count, sprite_count[0], sprite_count[1], map_at,
           terrains, borders, list(tile), effect_count, group_count, lists[0], lists[1], civs[0], civs[1], civs[2],
           researches, tuning, list(nodes), random_map_definitions, len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
