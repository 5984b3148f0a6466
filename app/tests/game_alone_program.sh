#!/usr/bin/env bash
# A game alone in the real program on a virtual X display, driven with real input as a
# player would: Main Menu, Single Player (a new player gives a name), Random Map Game, Start;
# on the Game Screen the view scrolls by keys and at the window's edge, a click selects the
# command centre and its first command trains a unit, a box selects, right clicks order
# moves and gathering; the menu saves the game under a typed name and quits to the Main
# Menu, whose Saved Game page loads it again; on the loaded game the menu saves it once more
# and quits, and the window is closed the way a window manager's close box does. Exit code
# 0, and the two saved games hold the same units (read back by skarn-tool, a second program).
#   game_alone_program.sh GAME_DIR WORK_DIR SKARN_TOOL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=$3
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
MAP="0 60 800 420"
# The menu, its Save (a name typed and OK), and its Quit with the question's Yes.
save_as() {
  click_until 778 11 some bright 300 160 520 380 || stop "the menu did not open"
  shot menu
  xdotool mousemove 408 218 click 1
  wait_for some bright 100 110 700 530 || stop "the save screen did not open"
  sleep 0.5
  xdotool key End
  for _ in $(seq 1 12); do xdotool key BackSpace; done
  xdotool type --delay 50 "$1"
  xdotool mousemove 178 568 click 1
  game_screen_up || stop "saving did not go back to the game"
  for _ in $(seq 1 100); do [ -s "savegame/$1.gax" ] && break; sleep 0.2; done
  [ -s "savegame/$1.gax" ] || stop "no saved game $1.gax"
}
quit_to_menu() {
  click_until 778 11 some bright 300 160 520 380 || stop "the menu did not open to quit"
  xdotool mousemove 408 178 click 1
  sleep 1
  shot question
  # The question's Yes is the left of its two buttons.
  for _ in 1 2 3 4 5; do
    xdotool mousemove 330 327 click 1
    if TRIES=25 wait_for all bright 68 438 72 442 2>/dev/null; then return 0; fi
  done
  stop "quitting did not reach the Main Menu"
}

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
# Scrolling by keys and by resting the pointer at the right edge moves the view.
before=$(digest $MAP)
xdotool mousemove 400 240 keydown Right sleep 1.5 keyup Right
TRIES=50 wait_changed "$before" $MAP || stop "the arrow key did not scroll the view"
xdotool keydown Left sleep 1.5 keyup Left
before=$(digest $MAP)
xdotool mousemove 799 240 sleep 1.5 mousemove 400 240
TRIES=50 wait_changed "$before" $MAP || stop "the right edge did not scroll the view"
xdotool mousemove 0 240 sleep 1.5 mousemove 400 240
shot scrolled
# The command centre stands where the view opened: a click selects it and its first
# command trains a worker.
before=$(digest 176 432 516 596)
xdotool mousemove 400 225 click 1
TRIES=50 wait_changed "$before" 176 432 516 596 || stop "a click on the command centre selected nothing"
shot selected
xdotool mousemove 26 452 click 1
sleep 0.5
# A box round the workers beside it, a right click to move them and one to send them to
# gather what lies there; then an attack order on the far side.
xdotool mousemove 300 150 mousedown 1 mousemove 350 200 mousemove 500 320 mouseup 1
sleep 0.3
xdotool mousemove 460 330 click 3
sleep 0.3
xdotool mousemove 250 300 click 3
sleep 0.3
xdotool mousemove 650 120 click 3
sleep 2
shot ordered
save_as first
quit_to_menu
# The Single Player page's Saved Game: the list holds the game; OK loads it.
click_until 347 250 some bright 441 266 765 306 || stop "the single-player page never showed"
click_until 603 286 some bright 100 110 700 530 || stop "the load screen never showed"
xdotool mousemove 300 121 click 1
sleep 0.3
xdotool mousemove 178 568 click 1
game_screen_up || stop "loading did not reach the Game Screen"
sleep 1
shot loaded
save_as second
quit_to_menu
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
# The game saved before quitting and the one saved right after loading it hold the same
# units of the player (a worker may have been trained in between, never one lost).
for n in first second; do
  "$tool" world run --world data/kelvor.dat --load "savegame/$n.gax" --steps 0 --report "$work/$n.txt" >/dev/null ||
    { echo "FAIL: skarn-tool cannot read savegame/$n.gax" >&2; exit 1; }
done
"$py" - "$work/first.txt" "$work/second.txt" <<'EOF' || { echo "FAIL: the loaded game lost units" >&2; exit 1; }
import sys
def units(path):
    player, out = None, {}
    for line in open(path):
        w = line.split()
        if w[0] == "player": player = int(w[1])
        elif w[0] == "most" and player == 1: out[int(w[1])] = int(w[2])
    return out
a, b = units(sys.argv[1]), units(sys.argv[2])
print("first:", a, "second:", b)
sys.exit(0 if a and all(b.get(k, 0) >= v for k, v in a.items()) else 1)
EOF
rm -rf "$work"
echo "ok: a game alone started, played, saved, loaded and saved again from the Main Menu"
