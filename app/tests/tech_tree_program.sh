#!/usr/bin/env bash
# The technology tree in the real program on a virtual X display with real input: from a
# game alone started at the menu, the Game Screen's technology button opens the tree; the
# right arrow key held scrolls it, and so does the pointer at the screen's left edge; the
# pointer resting on a picture shows its pop-up; Escape goes back to the game, whose clock
# runs on; the window's close request, answered Yes, ends the program with exit code 0.
#   tech_tree_program.sh GAME_DIR WORK_DIR DATA_SRC [SHORT]
# SHORT 1 (the sanitizer build, too slow for it) leaves out the game clock's checks.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data_src=$(cd "$3" && pwd)
. "$here/../../testing/program_sandbox.sh" "$1" "$2"
"$py" -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }
# A new player: a player file another test left in the built folder is not this run's.
rm -f player.nfx

cat >"$work/run.sh" <<'EOS'
. "$TESTING/program_run.sh"
start_game_as_new_player Tess
# The game clock (F11) shows that the game runs.
if [ "$SHORT" = 1 ]; then show_clock shown; else show_clock; fi

# The technology button, top right: the tree covers the screen (the mini-map goes).
MINIMAP="604 432 796 596"
map=$(digest $MINIMAP)
opened=1
for _ in 1 2 3 4 5; do
  xdotool mousemove 694 11 click 1
  if TRIES=15 wait_changed "$map" $MINIMAP; then opened=0; break; fi
done
[ $opened = 0 ] || stop "the technology button opened nothing"
TREE="200 60 600 420"
xdotool mousemove 400 300
sleep 0.3
# Held, the right arrow moves the tree's pictures.
before=$(digest $TREE)
xdotool keydown Right
TRIES=50 wait_changed "$before" $TREE || { xdotool keyup Right; stop "the right arrow did not scroll the tree"; }
xdotool keyup Right
sleep 0.3
# The pointer at the left edge scrolls it back.
before=$(digest $TREE)
xdotool mousemove 0 300
TRIES=50 wait_changed "$before" $TREE || stop "the screen's edge did not scroll the tree"
xdotool mousemove 400 300
sleep 0.5
# A picture: a tile's label strip is a run of its dark stone colour at least 40 pixels long
# (palette entry 209 or 208); the pointer rests on the tile above it.
shot tree
spot=$("$PY" - "$WORK/tree.pnm" "$DATA_SRC" <<'EOP'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
entries = {}
for line in open(sys.argv[2] + "/palette/palette.txt"):
    f = line.split()
    if not f or f[0].startswith("#"): continue
    if f[0] == "color": entries[int(f[1])] = tuple(map(int, f[2:5]))
    elif f[0] == "ramp":
        a, b = int(f[1]), int(f[2]); c0 = list(map(int, f[3:6])); c1 = list(map(int, f[6:9]))
        for i in range(a, b + 1):
            t = (i - a) / (b - a)
            entries[i] = tuple(round(c0[k] + (c1[k] - c0[k]) * t) for k in range(3))
strip = {entries[208], entries[209]}
w, h = im.size
px = im.load()
for y in range(120, h - 40, 2):
    run = 0
    for x in range(200, w - 20):
        if px[x, y] in strip:
            run += 1
            if run >= 40:
                print(x - 20, y - 22)
                sys.exit(0)
        else:
            run = 0
sys.exit(1)
EOP
) || stop "no picture found on the tree"
read -r hx hy <<<"$spot"
xdotool mousemove "$hx" "$hy"
# The pop-up (340 pixels wide) beside the picture: far more changes than the pointer.
shown=1
for _ in $(seq 1 50); do
  shot hover
  if "$PY" - "$WORK/tree.pnm" "$WORK/hover.pnm" <<'EOP'; then shown=0; break; fi
import sys
from PIL import Image, ImageChops
a = Image.open(sys.argv[1]).convert("RGB")
b = Image.open(sys.argv[2]).convert("RGB")
d = ImageChops.difference(a, b).convert("L").point(lambda v: 255 if v else 0)
sys.exit(0 if sum(1 for v in d.getdata() if v) > 8000 else 1)
EOP
  sleep 0.2
done
[ $shown = 0 ] || stop "resting on the picture at $hx,$hy showed no pop-up"
# Escape: back on the Game Screen, whose clock runs again.
xdotool key Escape
TRIES=50 wait_for some not_dark $MINIMAP || stop "Escape did not go back to the game"
if [ "$SHORT" != 1 ]; then
  for _ in $(seq 1 50); do clock_on && break; sleep 0.2; done
  clock_on || stop "the game's clock is gone"
  TRIES=50 wait_changed "$(digest $CLOCK)" $CLOCK || stop "the game did not go on after the tree"
fi
quit_game_by_close_request
EOS
TESTING="$here/../../testing" PY="$py" WORK="$work" DATA_SRC="$data_src" SHORT="${4:-0}" \
  bash "$here/../../platform/smoke/with_xvfb.sh" -s "-screen 0 800x600x24" bash "$work/run.sh" ||
  { echo "FAIL: exit code $? (files in $work)" >&2; exit 1; }
rm -rf "$work"
echo "ok: the technology button opened the tree; the right arrow and the screen's edge scrolled it; a resting pointer showed a picture's pop-up; Escape went back to the running game; the close request's Yes ended the program with exit code 0"
