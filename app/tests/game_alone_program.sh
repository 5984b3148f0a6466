#!/usr/bin/env bash
# A game alone in the real program on a virtual X display, driven with real input as a
# player would: Main Menu, Single Player (a new player gives a name), Random Map Game, Start;
# on the Game Screen the view scrolls by the arrow keys and at the window's edges, and the
# window is closed the way a window manager's close box does. Exit code 0. (Saving and
# loading are tested on the headless backend: the Game Screen takes no mouse clicks yet.)
#   game_alone_program.sh GAME_DIR WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../testing/program_sandbox.sh" "$1" "$2"
"$py" -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }

cat >"$work/run.sh" <<'EOS'
set -u
SKARN_BACKEND=sdl SDL_AUDIODRIVER=dummy SKARN_CLOSE_AFTER_MS=400000 ./skarnhold &
pid=$!
shot() { xwd -root -silent | xwdtopnm 2>/dev/null >"$WORK/$1.pnm" || true; }
stop() { echo "$1" >&2; shot failed; kill $pid 2>/dev/null; wait $pid 2>/dev/null; exit 3; }
# How many pixels of a rectangle (x0 y0 x1 y1) are bright, dark or in between.
count() {
  xwd -root -silent | xwdtopnm 2>/dev/null | "$PY" -c '
import sys
from PIL import Image
im = Image.open(sys.stdin.buffer).convert("RGB")
x0, y0, x1, y1 = map(int, sys.argv[2:6])
s = [sum(p) for p in im.crop((x0, y0, x1, y1)).getdata()]
kind = sys.argv[1]
print(sum(1 for v in s if (v > 400 if kind == "bright" else v < 150 if kind == "dark" else v >= 200)))' "$@"
}
# A digest of a rectangle of the screen, to tell whether it changed.
digest() {
  xwd -root -silent | xwdtopnm 2>/dev/null | "$PY" -c '
import sys, hashlib
from PIL import Image
im = Image.open(sys.stdin.buffer).convert("RGB")
print(hashlib.md5(im.crop(tuple(map(int, sys.argv[1:5]))).tobytes()).hexdigest())' "$@"
}
wait_for() {
  local need=$1; shift
  local total=$(( ($4 - $2) * ($5 - $3) ))
  for _ in $(seq 1 "${TRIES:-150}"); do
    n=$(count "$@")
    if [ "$need" = all ] && [ "$n" -ge "$total" ]; then return 0; fi
    if [ "$need" = some ] && [ "$n" -gt 0 ]; then return 0; fi
    if [ "$need" = none ] && [ "$n" = 0 ]; then return 0; fi
    sleep 0.2
  done
  return 1
}
click_until() {
  local x=$1 y=$2; shift 2
  for _ in 1 2 3 4 5 6; do
    xdotool mousemove "$x" "$y" click 1
    if TRIES=15 wait_for "$@" 2>/dev/null; then return 0; fi
  done
  return 1
}
# Waits until a rectangle's digest differs from the one given.
wait_changed() {
  local before=$1; shift
  for _ in $(seq 1 "${TRIES:-100}"); do
    [ "$(digest "$@")" != "$before" ] && return 0
    sleep 0.2
  done
  return 1
}
# The Game Screen is up: its menu button stands at the top right, above the mini-map's frame.
game_screen_up() { TRIES=${1:-300} wait_for some not_dark 604 432 796 596; }
wait_for all bright 68 438 72 442 || stop "the Main Menu never showed"
click_until 347 250 all dark 298 328 302 332 || stop "the name dialog never opened"
xdotool type --delay 50 "Xena"
xdotool key Return
wait_for all not_dark 298 328 302 332 || stop "the name dialog did not close"
click_until 603 170 all dark 10 290 30 310 || stop "the setup screen never showed"
# Start: the world is made and the Game Screen comes up.
xdotool mousemove 119 568 click 1
game_screen_up || stop "Start did not reach the Game Screen"
sleep 2
shot game
# Scrolling by keys and by resting the pointer at the window's edge moves the view (and
# back again, so that the command centre is where the view opened).
MAP="0 60 800 420"
before=$(digest $MAP)
xdotool mousemove 400 240 keydown Right sleep 1.5 keyup Right
TRIES=50 wait_changed "$before" $MAP || stop "the arrow key did not scroll the view"
xdotool keydown Left sleep 1.5 keyup Left
before=$(digest $MAP)
xdotool mousemove 799 240 sleep 1.5 mousemove 400 240
TRIES=50 wait_changed "$before" $MAP || stop "the right edge did not scroll the view"
xdotool mousemove 0 240 sleep 1.5 mousemove 400 240
shot scrolled
win=$(xdotool search --name "Thalorix Vesk" | head -1)
[ -n "$win" ] || stop "no window to close"
for _ in 1 2 3 4 5; do
  "$PY" "$TESTING/wm_close.py" "$win"
  for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break 2; sleep 0.1; done
done
kill -0 $pid 2>/dev/null && stop "the close request did not end the program"
wait $pid
EOS
TESTING="$here/../../testing" PY="$py" WORK="$work" bash "$here/../../platform/smoke/with_xvfb.sh" \
  -s "-screen 0 800x600x24" env TESTING="$here/../../testing" PY="$py" WORK="$work" bash "$work/run.sh" ||
  { echo "FAIL: exit code $? (files in $work)" >&2; exit 1; }
rm -rf "$work"
echo "ok: a game alone started from the Main Menu and its view scrolled; the window closed"
