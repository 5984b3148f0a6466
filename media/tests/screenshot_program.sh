#!/usr/bin/env bash
# The game program on a virtual X display of the program's own size: its window shows the
# start picture, the Print Screen key writes Screenshots\scr000.BMP, and that file (read by
# Pillow) holds exactly the colours on the screen (read from an X screen dump by netpbm).
#   screenshot_program.sh GAME_DIR WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../testing/program_sandbox.sh" "$1" "$2"

cat >"$work/run.sh" <<'EOS'
set -u
# The program closes itself long after the checks; it is stopped as soon as they are done.
SKARN_BACKEND=sdl SDL_AUDIODRIVER=dummy SKARN_CLOSE_AFTER_MS=120000 ./skarnhold &
pid=$!
seen=0
for _ in $(seq 1 300); do
  if xdotool search --onlyvisible --name "Thalorix Vesk" >/dev/null 2>&1; then seen=1; break; fi
  sleep 0.1
done
[ $seen = 1 ] || { echo "window never appeared" >&2; kill $pid; exit 3; }
# The key is pressed again until the program has written the file (it may still be busy
# starting when the window first shows).
for _ in $(seq 1 60); do
  xdotool key Print
  for _ in $(seq 1 10); do
    [ -s Screenshots/scr000.BMP ] && break 2
    sleep 0.1
  done
done
[ -s Screenshots/scr000.BMP ] || { echo "no screenshot after pressing Print" >&2; kill $pid; exit 4; }
# The file is whole once it has its declared size (800 x 600 + 1078 bytes).
for _ in $(seq 1 100); do
  [ "$(stat -c %s Screenshots/scr000.BMP)" = 481078 ] && break
  sleep 0.1
done
xwd -root -silent >"$WORK/screen.xwd"
kill $pid 2>/dev/null
wait $pid 2>/dev/null
exit 0
EOS
WORK="$work" bash "$here/../../platform/smoke/with_xvfb.sh" -s "-screen 0 800x600x24" env WORK="$work" bash "$work/run.sh"

[ -s Screenshots/scr000.BMP ] || { echo "FAIL: no screenshot written" >&2; exit 1; }
xwdtopnm "$work/screen.xwd" >"$work/screen.ppm" 2>/dev/null
"$py" - Screenshots/scr000.BMP "$work/screen.ppm" <<'EOP'
import sys
from PIL import Image
shot = Image.open(sys.argv[1])
screen = Image.open(sys.argv[2]).convert('RGB')
assert shot.mode == 'P', shot.mode
assert shot.size == (800, 600), shot.size
assert screen.size == (800, 600), screen.size
with open(sys.argv[1], 'rb') as f:
    head = f.read(30)
assert head[:2] == b'BM' and head[28] == 8, 'not an 8-bit bitmap'
rgb = shot.convert('RGB')
bad = sum(1 for a, b in zip(rgb.getdata(), screen.getdata()) if a != b)
assert bad == 0, '%d pixels differ from the screen' % bad
print('ok: screenshot equals the screen')
EOP
