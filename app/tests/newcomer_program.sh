#!/usr/bin/env bash
# What a new player meets first, in the real program on a virtual X display with real input:
# the Editors page opens (History and Tutorial have a test of their own), and Campaigns opens the campaign map; the Load Saved Game Screen does not try to load a
# saved game that is cut short; a game alone started from the menu draws its own
# objects in its player's colours (and no other player's) from the first frame; a selected
# building shows its selection box; a drag on the map draws the selection rectangle while
# the button is held; F12 saves under a new name typed over the proposed one and says so;
# Pause and F3 stop the world and its clock, a second press lets them go on; the in-game
# menu, Game Settings, Diplomacy and chat dialogs stand on a board of their own; a window close
# asks first ("Quit this game?") with the game standing still behind the question, No goes
# back to the running game, and Yes ends the program with exit code 0.
#   newcomer_program.sh GAME_DIR WORK_DIR DATA_SRC
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data_src=$(cd "$3" && pwd)
. "$here/../../testing/program_sandbox.sh" "$1" "$2"
"$py" -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }

# A saved game that is not whole (its file cut short): the Load Saved Game Screen must not
# try to load it.
mkdir -p savegame
"$py" -c '
import sys, zlib
c = zlib.compressobj(6, zlib.DEFLATED, -15)
data = c.compress(b"KPW 9.4\0" + bytes(range(256)) * 64) + c.flush()
open(sys.argv[1], "wb").write(data[: len(data) // 2])' savegame/broken.gax

cat >"$work/run.sh" <<'EOS'
set -u
SKARN_BACKEND=sdl SDL_AUDIODRIVER=dummy ./skarnhold 2>"$WORK/stderr.txt" &
pid=$!
shot() { xwd -root -silent | xwdtopnm 2>/dev/null >"$WORK/$1.pnm" || true; }
stop() {
  echo "$1" >&2; shot failed; kill $pid 2>/dev/null
  for _ in $(seq 1 30); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -9 $pid 2>/dev/null; wait $pid 2>/dev/null; exit 3
}
. "$TESTING/screen_probe.sh"
# Where the Main Menu's message box (450 x 100, centred) has its light letters over the
# menu's dark right-hand panel.
TEXT="446 272 540 298"
wait_for all bright 68 438 72 442 || stop "the Main Menu never showed"
TRIES=50 wait_for none bright $TEXT || stop "the Main Menu shows text where its boxes speak"
# The Editors page (its editors have a program test of their own).
before=$(digest 441 92 765 132)
xdotool mousemove 300 554 click 1
TRIES=50 wait_changed "$before" 441 92 765 132 || stop "the Editors page never showed"
# Single Player asks a new player's name, then shows its page.
click_until 347 250 all dark 298 328 302 332 || stop "the name dialog never opened"
xdotool type --delay 50 "Xena"
xdotool key Return
wait_for all not_dark 298 328 302 332 || stop "the name dialog did not close"
click_until 347 250 some bright 540 164 660 176 || stop "the Single Player page never showed"
# The campaigns' map opens (with the button of our own campaign); Escape
# is its Back.
click_until 603 111 none bright 68 438 72 442 || stop "Campaigns opened nothing"
# (a key pressed while the menu's wait cursor still holds input back is pressed again)
left_map=0
for _ in 1 2 3 4 5 6; do
  xdotool key Escape
  if TRIES=15 wait_for all bright 68 438 72 442 2>/dev/null; then left_map=1; break; fi
done
[ $left_map = 1 ] || stop "Escape did not leave the campaign map"
click_until 347 250 some bright 540 164 660 176 || stop "the Single Player page never showed again"
# Load Saved Game lists the cut game, chosen as the only one, with OK switched off: a
# click on OK tries nothing (the screen stays as it is); Cancel goes back.
click_until 603 286 none bright 641 496 777 535 || stop "the Load Saved Game Screen never showed"
xdotool mousemove 178 568
sleep 0.5
LOADSCREEN="0 40 800 540"
listed=$(digest $LOADSCREEN)
xdotool click 1
TRIES=15 wait_changed "$listed" $LOADSCREEN && stop "OK tried to load the damaged saved game"
xdotool mousemove 631 568 click 1
click_until 347 250 some bright 540 164 660 176 || stop "the Single Player page never showed after Cancel"
click_until 603 170 all dark 10 290 30 310 || stop "the setup screen never showed"
xdotool mousemove 119 568 click 1
TRIES=300 wait_for all bright 766 4 790 5 || stop "Start did not leave the setup screen"
TRIES=300 wait_for some bright 762 3 794 19 || stop "Start did not reach the Game Screen"
TRIES=100 wait_for some not_dark 604 432 796 596 || stop "the mini-map never showed"
xdotool mousemove 400 240
sleep 1
shot start
# The player's colour number is 0 (the first free one): its table's base in the colour
# file, its sixteen shades in the palette source. Every player pixel on the map view is
# of that range, and none of another player's range.
"$PY" - "$WORK/start.pnm" "$DATA_SRC" <<'EOP' || stop "the start's objects are not in the player's colours"
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
src = sys.argv[2]
entries = {}
for line in open(src + "/palette/palette.txt"):
    f = line.split()
    if not f or f[0].startswith("#"): continue
    if f[0] == "color": entries[int(f[1])] = tuple(map(int, f[2:5]))
    elif f[0] == "ramp":
        a, b = int(f[1]), int(f[2]); c0 = list(map(int, f[3:6])); c1 = list(map(int, f[6:9]))
        for i in range(a, b + 1):
            t = (i - a) / (b - a)
            entries[i] = tuple(round(c0[k] + (c1[k] - c0[k]) * t) for k in range(3))
base = None
for line in open(src + "/world/vk_colr.txt"):
    f = line.split()
    if len(f) >= 2 and f[0] == "0": base = int(f[1])
own_range = range(base, base + 16)
def near(p, q): return all(abs(p[k] - q[k]) <= 2 for k in range(3))
own = [entries[i] for i in own_range]
others = [entries[i] for i in range(32, 160) if i not in own_range]
rest = [entries[i] for i in entries if i < 16 or i >= 160]
counts = {}
for p in im.crop((0, 24, 800, 428)).getdata():
    counts[p] = counts.get(p, 0) + 1
mine = theirs = 0
for p, n in counts.items():
    if any(near(p, q) for q in rest): continue
    # A neutral grey names no player: one player's range is a grey ramp, and the world's
    # shading gives stone and shadow the same greys.
    if p[0] == p[1] == p[2]: continue
    if any(near(p, q) for q in own): mine += n
    elif any(near(p, q) for q in others): theirs += n
print("own colour pixels %d, other players' colour pixels %d" % (mine, theirs))
sys.exit(0 if mine > 300 and theirs == 0 else 1)
EOP
# H selects the command centre (and centres the view on it): its selection box, white
# lines round its footprint, is drawn on the map.
white() {
  xwd -root -silent | xwdtopnm 2>/dev/null | "$PY" -c '
import sys
from PIL import Image
im = Image.open(sys.stdin.buffer).convert("RGB")
print(sum(1 for p in im.crop((0, 50, 800, 428)).getdata() if p == (255, 255, 255)))'
}
unmarked=$(white)
xdotool key h
marked=0
for _ in $(seq 1 50); do marked=$(white); [ "$marked" -gt $((unmarked + 300)) ] && break; sleep 0.2; done
[ "$marked" -gt $((unmarked + 300)) ] || stop "the selected command centre shows no selection mark ($unmarked, then $marked white pixels)"
# A left drag on the map draws the selection box while the button is held: the box's top
# and left edges are white lines from the press point toward the pointer.
edges() {
  xwd -root -silent | xwdtopnm 2>/dev/null | "$PY" -c '
import sys
from PIL import Image
im = Image.open(sys.stdin.buffer).convert("RGB")
top = sum(1 for x in range(130, 330) if im.getpixel((x, 150)) == (255, 255, 255))
left = sum(1 for y in range(160, 250) if im.getpixel((120, y)) == (255, 255, 255))
print(top, left)'
}
xdotool mousemove 120 150 mousedown 1
xdotool mousemove 200 200
xdotool mousemove 340 260
boxed=
for _ in $(seq 1 50); do
  read -r top left < <(edges)
  [ "$top" -ge 195 ] && [ "$left" -ge 88 ] && { boxed=1; break; }
  sleep 0.2
done
xdotool mouseup 1
[ -n "$boxed" ] || stop "no selection box while dragging ($top of 200 top and $left of 90 left edge pixels white)"
read -r top left < <(edges)
for _ in $(seq 1 50); do read -r top left < <(edges); [ "$top" -lt 100 ] && break; sleep 0.2; done
[ "$top" -lt 100 ] || stop "the selection box stayed after the release"
# The game clock (F11) shows the world's time at the top left; it runs.
CLOCK="4 28 240 46"
PAUSED="330 280 470 336"
xdotool key F11
TRIES=50 wait_for some bright $CLOCK || stop "F11 showed no clock"
before=$(digest $CLOCK)
TRIES=50 wait_changed "$before" $CLOCK || stop "the clock does not run"
# A pause key shows "Paused" and the clock stands while it is up (three seconds are three
# ticks of a running clock); the second press lets it run on.
pause_checks() {
  # The label's white letters in the middle of the map (where it stands depends on the
  # lines above it): counted with what else is bright there.
  local plain; plain=$(count bright $PAUSED)
  xdotool key "$1"
  local n
  for _ in $(seq 1 50); do n=$(count bright $PAUSED); [ "$n" -gt $((plain + 60)) ] && break; sleep 0.2; done
  [ "$n" -gt $((plain + 60)) ] || stop "$1 showed no pause"
  sleep 0.3
  local held; held=$(digest $CLOCK)
  TRIES=15 wait_changed "$held" $CLOCK && stop "the clock ran on under the pause of $1"
  xdotool key "$1"
  local m
  for _ in $(seq 1 50); do m=$(count bright $PAUSED); [ "$m" -lt $((n - 50)) ] && break; sleep 0.2; done
  [ "$m" -lt $((n - 50)) ] || stop "a second $1 left the pause up"
  TRIES=50 wait_changed "$held" $CLOCK || stop "the clock stood still after a second $1"
}
pause_checks F3
pause_checks Pause
# The in-game dialogs stand on a board of their own: a margin inside each is wholly the
# board's colour (palette entry 237 of the palette source), where the map showed through
# before. The menu (F10) and its Options (Game Settings), Diplomacy and chat by their
# buttons on the top bar; Escape closes each. Game Settings' slider headings
# and Diplomacy's stance headings keep apart.
BOARD=$("$PY" -c '
import sys
for line in open(sys.argv[1]):
    f = line.split()
    if len(f) >= 5 and f[0] == "color" and f[1] == "237": print(" ".join(f[2:5]))' "$DATA_SRC/palette/palette.txt")
on_board() {
  "$PY" -c '
import subprocess, sys
from PIL import Image
shot = subprocess.run("xwd -root -silent | xwdtopnm 2>/dev/null", shell=True, capture_output=True).stdout
import io
im = Image.open(io.BytesIO(shot)).convert("RGB")
want = tuple(map(int, sys.argv[1].split()))
sys.exit(0 if set(im.crop(tuple(map(int, sys.argv[2:6]))).getdata()) == {want} else 1)' "$BOARD" "$@"
}
board_behind() {
  local what=$1; shift
  for _ in $(seq 1 50); do on_board "$@" && return 0; sleep 0.2; done
  stop "the $what dialog has no board behind it"
}
MARGIN="270 150 292 450"
xdotool key F10
board_behind menu $MARGIN
xdotool mousemove 408 316 click 1
board_behind "Game Settings" 60 420 110 540
# Its three slider headings (music, sound, scroll speed) each stay over their own slider:
# letters in each heading's column, none in the gaps between the columns.
for col in 265 365 465; do
  [ "$(count bright $col 125 $((col + 80)) 162)" -gt 20 ] || stop "the slider heading at $col is empty"
done
for gap in 347 447 547; do
  [ "$(count bright $gap 125 $((gap + 17)) 162)" = 0 ] || stop "the slider headings run together at $gap"
done
xdotool key Escape
TRIES=50 wait_for some bright 762 3 794 19 || stop "Escape did not close Game Settings"
xdotool mousemove 652 11 click 1
board_behind Diplomacy 30 300 60 420
# Its heading of the other players' stance stays in its column, clear of "Ally".
[ "$(count bright 271 174 321 194)" -gt 20 ] || stop "Diplomacy shows no heading of their stance"
[ "$(count bright 322 174 372 194)" = 0 ] || stop "Diplomacy's stance headings run into each other"
xdotool key Escape
for _ in $(seq 1 50); do on_board 30 300 60 420 || break; sleep 0.2; done
on_board 30 300 60 420 && stop "Escape did not close Diplomacy"
xdotool mousemove 610 11 click 1
board_behind chat 112 230 135 370
xdotool key Escape
for _ in $(seq 1 50); do on_board 112 230 135 370 || break; sleep 0.2; done
on_board 112 230 135 370 && stop "Escape did not close the chat dialog"
# F12 saves: the Save Game Screen proposes the game's last name selected, so a new name
# typed replaces it; back on the game, the hint line says it was saved.
SAVES="$PWD/savegame"
save_by_key() {
  save_game_by_f12 "$1"
  TRIES=50 wait_for some bright 300 306 500 322 || stop "no message says the game $1 was saved"
}
save_by_key first
save_by_key second
[ -e "$SAVES/secondfirst.gax" ] && stop "the typed name went before the proposed one"
# The window manager's close request asks first, and the game stands still behind it.
win=$(xdotool search --name "Thalorix Vesk" | head -1)
[ -n "$win" ] || stop "no window to close"
QUESTION="180 256 620 344"
before=$(digest $QUESTION)
"$PY" "$TESTING/wm_close.py" "$win"
TRIES=50 wait_changed "$before" $QUESTION || stop "the close request asked nothing"
kill -0 $pid 2>/dev/null || stop "the close request ended the program without asking"
[ "$(count bright 200 270 600 300)" -gt 40 ] || stop "the question shows no text"
held=$(digest $CLOCK)
TRIES=15 wait_changed "$held" $CLOCK && stop "the game ran on behind the close question"
kill -0 $pid 2>/dev/null || stop "the program ended while asking"
# No: the question goes, the game runs on.
xdotool mousemove 495 327 click 1
TRIES=50 wait_changed "$held" $CLOCK || stop "the game did not go on after No"
# Asked again, Yes ends the program.
"$PY" "$TESTING/wm_close.py" "$win"
TRIES=50 wait_for some bright 200 270 600 300 || stop "the second close request asked nothing"
sleep 0.3
xdotool mousemove 305 327 click 1
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && stop "Yes did not end the program"
wait $pid || stop "the program ended with exit code $?"
EOS
TESTING="$here/../../testing" PY="$py" WORK="$work" DATA_SRC="$data_src" \
  bash "$here/../../platform/smoke/with_xvfb.sh" -s "-screen 0 800x600x24" bash "$work/run.sh" ||
  { echo "FAIL: exit code $? (files in $work)" >&2; exit 1; }
rm -rf "$work"
echo "ok: the Editors page opened; a damaged saved game was not loaded; the start drew the player's own colours only; the selected centre showed its box; a drag drew the selection rectangle; F12 saved under typed names and said so; Pause and F3 held the clock and let it go; the in-game dialogs stood on their boards; the close request asked, held the game, went back on No and ended on Yes"
