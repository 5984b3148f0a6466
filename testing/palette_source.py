"""The game palette's 256 colours as the palette source (data-src/palette/palette.txt) gives
them, and the player colour tables' bases (data-src/world/vk_colr.txt): for the program
tests that tell on a screenshot whose colours a pixel shows."""


def palette_entries(data_src):
    """index -> (r, g, b) of every entry, 'ramp' lines blended evenly as the build does."""
    entries = {}
    for line in open(data_src + "/palette/palette.txt"):
        f = line.split()
        if not f or f[0].startswith("#"):
            continue
        if f[0] == "color":
            entries[int(f[1])] = tuple(map(int, f[2:5]))
        elif f[0] == "ramp":
            a, b = int(f[1]), int(f[2])
            c0, c1 = list(map(int, f[3:6])), list(map(int, f[6:9]))
            for i in range(a, b + 1):
                t = (i - a) / (b - a)
                entries[i] = tuple(round(c0[k] + (c1[k] - c0[k]) * t) for k in range(3))
    return entries


def colour_table_bases(data_src):
    """colour table id -> the first palette entry of its player range."""
    bases = {}
    for line in open(data_src + "/world/vk_colr.txt"):
        f = line.split()
        if len(f) >= 8:
            bases[int(f[0])] = int(f[1])
    return bases
