#!/usr/bin/env bash
# The game program on a virtual X display: its own pointer follows a real mouse move and
# leaves no trail. X screen dumps hold no X cursor, so whatever pointer they show is the
# game's: moved from A to B the picture changes only around A and B (with the pointer's
# tip at B), and moved back to A the screen is exactly as it was.
#   pointer_program.sh GAME_DIR WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../testing/program_sandbox.sh" "$1" "$2"

# Two places over the Main Menu's plain right-hand board, away from any control.
cat >"$work/run.sh" <<'EOS'
set -u
SKARN_BACKEND=sdl SDL_AUDIODRIVER=dummy SKARN_CLOSE_AFTER_MS=120000 ./skarnhold &
pid=$!
stop() { kill $pid 2>/dev/null; wait $pid 2>/dev/null; }
seen=0
for _ in $(seq 1 300); do
  if xdotool search --onlyvisible --name "Thalorix Vesk" >/dev/null 2>&1; then seen=1; break; fi
  sleep 0.1
done
[ $seen = 1 ] || { echo "window never appeared" >&2; stop; exit 3; }
dump() { xwd -root -silent >"$WORK/$1.xwd"; }
# The set-up's black picture first: wait for the menu's picture (its middle row holds more
# than one colour).
menu=0
for _ in $(seq 1 150); do
  dump a0
  if xwdtopnm "$WORK/a0.xwd" 2>/dev/null | "$PY" -c "
import sys
from PIL import Image
im = Image.open(sys.stdin.buffer).convert('RGB')
sys.exit(0 if len(set(im.crop((0, 300, 800, 301)).getdata())) > 1 else 1)"; then menu=1; break; fi
  sleep 0.2
done
[ $menu = 1 ] || { echo "the menu never showed" >&2; stop; exit 4; }
# A: wait until the picture holds still for a second (the pointer is at A).
xdotool mousemove 600 150
dump a0
still=0
for _ in $(seq 1 100); do
  sleep 0.25
  dump a1
  if cmp -s "$WORK/a0.xwd" "$WORK/a1.xwd"; then
    still=$((still + 1))
    [ $still -ge 4 ] && break
  else
    still=0
    mv "$WORK/a1.xwd" "$WORK/a0.xwd"
  fi
done
[ $still -ge 4 ] || { echo "the picture never held still" >&2; stop; exit 4; }
# B: the picture changes once the pointer has followed.
xdotool mousemove 700 420
for _ in $(seq 1 50); do
  sleep 0.1
  dump b
  cmp -s "$WORK/a0.xwd" "$WORK/b.xwd" || break
done
sleep 0.3
dump b
# Back to A.
xdotool mousemove 600 150
for _ in $(seq 1 50); do
  sleep 0.1
  dump back
  cmp -s "$WORK/a0.xwd" "$WORK/back.xwd" && break
done
stop
exit 0
EOS
WORK="$work" bash "$here/../../platform/smoke/with_xvfb.sh" -s "-screen 0 800x600x24" env WORK="$work" PY="$py" bash "$work/run.sh"

for d in a0 b back; do xwdtopnm "$work/$d.xwd" >"$work/$d.ppm" 2>/dev/null; done
"$py" - "$work/a0.ppm" "$work/b.ppm" "$work/back.ppm" <<'EOP'
import sys
from PIL import Image, ImageChops
a, b, back = (Image.open(p).convert('RGB') for p in sys.argv[1:4])
assert ImageChops.difference(a, back).getbbox() is None, 'a trail: the screen differs after the pointer came back'
box = ImageChops.difference(a, b).getbbox()
assert box is not None, 'the pointer did not follow the mouse'
# Every change lies within a pointer's reach (64 x 64 cells) of A or of B.
diff = ImageChops.difference(a, b).convert('L').point(lambda v: 255 if v else 0)
def near(x, y, px, py):
    return px - 64 <= x <= px + 64 and py - 64 <= y <= py + 64
changed = [(x, y) for y in range(box[1], box[3]) for x in range(box[0], box[2]) if diff.getpixel((x, y))]
far = [p for p in changed if not near(*p, 600, 150) and not near(*p, 700, 420)]
assert not far, 'changes away from the pointer, e.g. at %s' % (far[:3],)
assert any(near(*p, 600, 150) for p in changed), 'the pointer was not taken away from A'
assert any(near(*p, 700, 420) for p in changed), 'the pointer was not drawn at B'
assert a.getpixel((700, 420)) != b.getpixel((700, 420)), 'the pointer\'s tip is not at the mouse position'
print('ok: the game pointer follows the mouse and leaves no trail')
EOP
