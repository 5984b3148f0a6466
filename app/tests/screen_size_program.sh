#!/usr/bin/env bash
# The screen size a player chooses, in the real program on a 1280 x 1024 virtual display with
# real input: chosen on the Settings page, the Main Menu is drawn at 1280 x 1024 with each
# button's own lit picture and every caption on its plate (History's picture and caption
# grey, out of use); a game started from there has the
# top bar of 1280 x 1024; its hints name the top bar's menu button and give the price of the
# worker the Command Centre trains; Game Settings' 1024 x 768 applies at once, and opened again
# it says 1024 x 768; the window manager's close request asks first, and Yes ends the program
# with exit code 0.
#   screen_size_program.sh GAME_DIR WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../testing/program_sandbox.sh" "$1" "$2"
"$py" -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }

# A new player: a player file another test left in the built folder is not this run's.
rm -f player.nfx

cat >"$work/run.sh" <<'EOS'
. "$TESTING/program_run.sh"
# The 800 x 600 menu fills this display at 1.6 below a 32-pixel band; at 1280 x 1024 the
# design's points are scaled to the whole display.
small() { echo $(( $1 * 16 / 10 )) $(( $2 * 16 / 10 + 32 )); }
large() { echo $(( $1 * 1280 / 800 )) $(( $2 * 1024 / 600 )); }
TRIES=150 wait_for all bright $(small 68 438) $(small 72 442) || stop "the Main Menu never showed"
# Settings asks a new player's name first, then shows its page.
read -r x y < <(small 70 440)
click_until "$x" "$y" all dark $(small 298 328) $(small 302 332) || stop "the name dialog never opened"
xdotool type --delay 50 "Xena"
xdotool key Return
TRIES=50 wait_for some bright $(small 470 405) $(small 560 425) || stop "the Settings page never showed"
# 1280 x 1024: the menu is built again at that size; its quit box stands at the display's corner.
read -r x y < <(small 454 444)
xdotool mousemove "$x" "$y" click 1
TRIES=100 wait_for some bright 1263 4 1276 20 || stop "the Main Menu did not follow the size chosen"
# Away from the buttons, so that none shows its pointed-at look.
xdotool mousemove 1100 1000
sleep 0.5
shot menu
"$PY" - "$WORK/menu.pnm" <<'EOP' || stop "the Main Menu's pictures are wrong"
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
# The nine buttons' places in the menu's 800 x 600 design, and whether each has a caption.
buttons = {0: (0, 0, 142, 61, 0), 1: (278, 210, 138, 80, 1), 2: (217, 356, 177, 147, 1),
           3: (152, 517, 214, 74, 1), 4: (58, 196, 174, 153, 1), 5: (316, 71, 100, 124, 1),
           6: (0, 541, 93, 50, 1), 7: (0, 356, 141, 169, 1), 8: (70, 84, 185, 90, 1)}
def rect(b):
    x, y, w, h, _ = b
    return (x * 1280 // 800, y * 1024 // 600, (x + w) * 1280 // 800, (y + h) * 1024 // 600)
plates = {v: rect(b) for v, b in buttons.items()}
white = (255, 255, 255)
problems = []
# Every caption is on its plate: no letters on the wall between the plates.
for y in range(0, 1024, 2):
    for x in range(0, 640, 2):
        if im.getpixel((x, y)) == white and not any(l <= x < r and t <= y < b for l, t, r, b in plates.values()):
            problems.append("caption letters off the plates at %d,%d" % (x, y)); break
    if problems: break
# Each plate holds a picture of its own: beside the stone of the plate and the caption's
# white, a picture lit in several shades (a flat disc would add one or two colours), its
# colours and its shape unlike every other button's.
def stone(p):
    return any(all(abs(p[i] - (a + (b - a) * t / 15)) <= 3 for i, (a, b) in enumerate(((52, 184), (48, 176), (44, 160))))
               for t in range(16))
# History is not part of the game: its plate shows no colour and no white caption.
HISTORY = 4
looks = {}
for v, (l, t, r, b) in plates.items():
    crop = im.crop((l + 4, t + 4, r - 4, b - 4))
    pixels = list(crop.getdata())
    if v == HISTORY:
        if any(max(p) - min(p) > 24 for p in pixels) or white in pixels:
            problems.append("the History button is not grey")
        continue
    counts = {}
    for p in pixels:
        counts[p] = counts.get(p, 0) + 1
    shades = {p for p, n in counts.items() if n >= 4 and p != white and not stone(p)}
    if len(shades) < 4:
        problems.append("button %d shows %d shades of a picture" % (v, len(shades)))
    if buttons[v][4] and counts.get(white, 0) < 20:
        problems.append("button %d has no caption on its plate" % v)
    mask = Image.new("L", crop.size)
    mask.putdata([255 if p in shades else 0 for p in pixels])
    box = mask.getbbox() or (0, 0, 1, 1)
    looks[v] = (shades, mask.crop(box).resize((16, 16)).tobytes())
for a in looks:
    for b in looks:
        if a < b and (looks[a][0] == looks[b][0] or sum(abs(p - q) for p, q in zip(looks[a][1], looks[b][1])) < 16 * 16 * 20):
            problems.append("buttons %d and %d look alike" % (a, b))
if problems:
    print("; ".join(problems)); sys.exit(1)
EOP
# Single Player, Random Map Game, Start.
read -r x y < <(large 347 250)
click_until "$x" "$y" some bright $(large 540 164) $(large 660 176) || stop "the Single Player page never showed"
read -r x y < <(large 603 170)
click_until "$x" "$y" all dark 16 495 48 529 || stop "the setup screen never showed"
xdotool mousemove 190 968 click 1
# The Game Screen at 1280 x 1024: its menu button at the top right of the display (the
# 800 x 600 bar would be drawn below a black band), the mini-map's place lower right.
TRIES=300 wait_for some bright 1222 4 1272 24 || stop "the game's top bar is not the one of 1280 x 1024"
TRIES=100 wait_for some not_dark 900 800 1270 1010 || stop "the mini-map never showed"
# Hints, with the game paused: the menu button names itself ("Menu (F10)", some 70 pixels
# long); the Command Centre's worker gives its price, which makes its hint twice as long as
# its name alone. The hint line stands over the map's lower left.
HINT="8 600 640 780"
hint_width() {
  "$PY" -c '
import subprocess, sys, io
from PIL import Image
shot = subprocess.run("xwd -root -silent | xwdtopnm 2>/dev/null", shell=True, capture_output=True).stdout
im = Image.open(io.BytesIO(shot)).convert("RGB")
x0, y0, x1, y1 = map(int, sys.argv[1:5])
xs = [x for y in range(y0, y1) for x in range(x0, x1) if im.getpixel((x, y)) == (255, 255, 255)]
print(max(xs) - min(xs) if len(xs) > 30 else 0)' $HINT
}
wait_hint() {
  for _ in $(seq 1 50); do w=$(hint_width); [ "$w" -gt 0 ] && return 0; sleep 0.2; done
  return 1
}
xdotool mousemove 700 14 key Pause
sleep 0.5
[ "$(hint_width)" = 0 ] || stop "letters in the hint line before any hint"
xdotool mousemove 1240 14
wait_hint || stop "the menu button gave no hint"
xdotool mousemove 700 14 key h
xdotool mousemove 30 815
wait_hint || stop "the worker's button gave no hint"
sleep 0.5
w=$(hint_width)
[ "$w" -ge 110 ] || stop "the worker's hint is $w pixels long: no price in it"
xdotool key Pause
# Game Settings (the menu's Options): 1024 x 768, OK. The game is at once 1024 x 768, shown
# at 1.25 between bands of 32 pixels: its menu button moves down into the picture.
before=$(digest 500 349 816 675)
xdotool mousemove 700 200 key F10
TRIES=50 wait_changed "$before" 500 349 816 675 || stop "F10 opened no menu"
sleep 0.3
xdotool mousemove 648 529 click 1
TRIES=50 wait_for some bright 450 300 830 330 || stop "the menu's Options opened no Game Settings"
xdotool mousemove 375 567 click 1
sleep 0.3
xdotool mousemove 545 667 click 1
TRIES=100 wait_for none bright 1222 4 1272 24 || stop "the new size did not apply at once"
TRIES=100 wait_for some bright 1215 38 1270 56 || stop "the game's top bar is not the one of 1024 x 768"
# Opened again, Game Settings has 1024 x 768 chosen: a gold dot in its second radio.
gold() {
  "$PY" -c '
import subprocess, sys, io
from PIL import Image
shot = subprocess.run("xwd -root -silent | xwdtopnm 2>/dev/null", shell=True, capture_output=True).stdout
im = Image.open(io.BytesIO(shot)).convert("RGB")
x0, y0, x1, y1 = map(int, sys.argv[1:5])
print(sum(1 for p in im.crop((x0, y0, x1, y1)).getdata() if p[0] > 170 and p[1] > 130 and p[2] < 110))' "$@"
}
before=$(digest 465 308 860 640)
xdotool mousemove 700 200 key F10
TRIES=50 wait_changed "$before" 465 308 860 640 || stop "F10 opened no menu at 1024 x 768"
sleep 0.3
# The menu at 1024 x 768: (372, 221) in the game's pixels, its Options 180 below.
xdotool mousemove $(( 520 * 125 / 100 )) $(( 401 * 125 / 100 + 32 )) click 1
for _ in $(seq 1 50); do [ "$(gold 295 570 325 595)" -gt 3 ] && break; sleep 0.2; done
[ "$(gold 295 570 325 595)" -gt 3 ] || stop "Game Settings does not show 1024 x 768 chosen"
[ "$(gold 295 527 325 552)" = 0 ] || stop "Game Settings still shows 800 x 600 chosen"
xdotool key Escape
sleep 0.5
# The close request asks first; Yes ends the program.
win=$(xdotool search --name "Thalorix Vesk" | head -1)
[ -n "$win" ] || stop "no window to close"
"$PY" "$TESTING/wm_close.py" "$win"
TRIES=50 wait_for some bright $(( 312 * 125 / 100 )) $(( 354 * 125 / 100 + 32 )) $(( 712 * 125 / 100 )) $(( 384 * 125 / 100 + 32 )) ||
  stop "the close request asked nothing"
sleep 0.3
xdotool mousemove $(( 417 * 125 / 100 )) $(( 411 * 125 / 100 + 32 )) click 1
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && stop "Yes did not end the program"
wait $pid || stop "the program ended with exit code $?"
EOS
TESTING="$here/../../testing" PY="$py" WORK="$work" \
  bash "$here/../../platform/smoke/with_xvfb.sh" -s "-screen 0 1280x1024x24" bash "$work/run.sh" ||
  { echo "FAIL: exit code $? (pictures in $work)" >&2; exit 1; }
rm -rf "$work"
echo "ok: the size chosen drew the Main Menu and the game at 1280 x 1024, the hints named the menu button and the worker's price, Game Settings' 1024 x 768 applied at once and was shown again, and the close asked first"
