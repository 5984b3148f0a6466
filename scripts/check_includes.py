#!/usr/bin/env python3
"""Checks that the base points downward only.

Reads every #include of the tree's C++ files and fails, naming file and line, on an include
that points upward in the order platform < app/core < media < ui < the game layer, and on a
machine header (SDL, FreeType, mpg123, fluidsynth, FFmpeg, sockets, POSIX) outside platform/.
Folders outside the order (tools/, bench/, fuzz/, testing/) may include any layer but no
machine header. Usage: check_includes.py [source folder] (default: this script's tree), or
check_includes.py --self-test to run the check on a small planted tree.
"""
import os
import re
import sys

# Rank of each folder of the order; the game layer's folders share the top rank because they
# may call each other both ways.
GAME = 4
# The launcher is a program of its own on the platform layer alone.
LAUNCHER = 5
RANKS = [("platform/", 0), ("app/core/", 1), ("media/", 2), ("ui/", 3), ("app/", GAME),
         ("world/", GAME), ("objects/", GAME), ("units/", GAME), ("comm/", GAME),
         ("view/", GAME), ("ai/", GAME), ("scenario/", GAME), ("screens/", GAME),
         ("launcher/", LAUNCHER)]
LAYER_NAMES = {0: "platform", 1: "app/core", 2: "media", 3: "ui", GAME: "the game layer",
               LAUNCHER: "the launcher"}

# Headers of the machine libraries and of the operating system, which only platform/ uses.
MACHINE = re.compile(
    r"^(SDL2?/|SDL[_.]|ft2build\.h$|freetype/|mpg123\.h$|fluidsynth(\.h$|/)|libav(format|codec|util)/|"
    r"libsw(scale|resample)/|unistd\.h$|"
    r"fcntl\.h$|dirent\.h$|dlfcn\.h$|pthread\.h$|poll\.h$|netdb\.h$|termios\.h$|spawn\.h$|"
    r"pwd\.h$|grp\.h$|syslog\.h$|semaphore\.h$|sys/|netinet/|arpa/|net/)")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SKIP_DIRS = {".git", "data-src"}
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".c", ".inc")


def rank(path):
    for prefix, r in RANKS:
        if path.startswith(prefix):
            return r
    return None


def check(root):
    faults = []
    for folder, dirs, files in os.walk(root):
        rel_folder = os.path.relpath(folder, root).replace(os.sep, "/")
        rel_folder = "" if rel_folder == "." else rel_folder + "/"
        # Build folders hold generated files, not the tree's code.
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("build")
                         and not os.path.exists(os.path.join(folder, d, "CMakeCache.txt")))
        for name in sorted(files):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            path = rel_folder + name
            own = rank(path)
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    quoted, target = m.group(1) == '"', m.group(2)
                    if not path.startswith("platform/") and MACHINE.match(target):
                        faults.append(f"{path}:{number}: machine header <{target}> outside platform/")
                        continue
                    if not quoted:
                        continue
                    # A name without a folder is beside the including file.
                    if "/" not in target:
                        target = rel_folder + target
                    theirs = rank(target)
                    if own == LAUNCHER and theirs not in (None, 0, LAUNCHER):
                        faults.append(f"{path}:{number}: \"{m.group(2)}\" is not platform/ or launcher/ "
                                      f"(the launcher includes {LAYER_NAMES[theirs]})")
                    elif own is not None and theirs is not None and theirs > own:
                        faults.append(f"{path}:{number}: \"{m.group(2)}\" points upward "
                                      f"({LAYER_NAMES[own]} includes {LAYER_NAMES[theirs]})")
    return faults


def self_test():
    """The check on a small planted tree: each kind of fault found, and nothing else."""
    import tempfile
    planted = {
        "platform/window.cpp": '#include <SDL.h>\n#include "app/core/x.h"\n',
        "app/core/stream.cpp": '#include "platform/files.h"\n#include "media/shape.h"\n',
        "media/shape.cpp": '#include "app/core/stream.h"\n#include "app/basegame.h"\n',
        "media/tests/shape_test.cpp": '#include "fixture.h"\n#include "testing/sandbox.h"\n',
        "ui/panel.cpp": '#include "media/shape.h"\n#include <sys/socket.h>\n#include "screens/menu.h"\n',
        "screens/menu.cpp": '#include "app/vorsk_game.h"\n#include "world/map.h"\n',
        "world/map.cpp": '#include "screens/menu.h"\n',
        "testing/sandbox.h": '#include "app/basegame.h"\n#include <unistd.h>\n',
        "launcher/clt_env.cpp": '#include "launcher/clt_env.h"\n#include "platform/files.h"\n'
                                '#include "app/core/stream.h"\n#include <dlfcn.h>\n',
    }
    expected = [
        'app/core/stream.cpp:2: "media/shape.h" points upward (app/core includes media)',
        'launcher/clt_env.cpp:3: "app/core/stream.h" is not platform/ or launcher/ (the launcher includes app/core)',
        "launcher/clt_env.cpp:4: machine header <dlfcn.h> outside platform/",
        'media/shape.cpp:2: "app/basegame.h" points upward (media includes the game layer)',
        'platform/window.cpp:2: "app/core/x.h" points upward (platform includes app/core)',
        "testing/sandbox.h:2: machine header <unistd.h> outside platform/",
        "ui/panel.cpp:2: machine header <sys/socket.h> outside platform/",
        'ui/panel.cpp:3: "screens/menu.h" points upward (ui includes the game layer)',
    ]
    with tempfile.TemporaryDirectory() as root:
        for rel, text in planted.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        found = check(root)
    if found != expected:
        print("self-test: expected\n  " + "\n  ".join(expected) + "\nfound\n  " + "\n  ".join(found))
        return 1
    print("self-test: every planted fault found")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) break the layer order", file=sys.stderr)
        return 1
    print("includes point downward only")
    return 0


if __name__ == "__main__":
    sys.exit(main())
