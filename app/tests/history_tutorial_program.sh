#!/usr/bin/env bash
# The Main Menu's History and Tutorial buttons in the real program on a virtual X display
# with real input: History is drawn grey, its rollover says it is not part of this game,
# and a click on it opens nothing; Tutorial asks a new player's name and then starts the
# scenario "First Steps" as a scenario game, whose objectives show at once; the game saved
# by F12 is that scenario's (its deflated file holds the instructions of its source, and no
# other scenario's); the close request ends the program with exit code 0.
#   history_tutorial_program.sh GAME_DIR WORK_DIR DATA_SRC
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data_src=$(cd "$3" && pwd)
. "$here/../../testing/program_sandbox.sh" "$1" "$2"
"$py" -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }
[ -f "scenario/First Steps.scx" ] || { echo "FAIL: the scenario First Steps is not installed"; exit 1; }
rm -f player.nfx

cat >"$work/run.sh" <<'EOS'
. "$TESTING/program_run.sh"
MENU="68 438 72 442"
ROLLOVER="400 510 765 585"
TEXT="446 272 540 298"
HISTORY="60 198 230 347" TUTORIAL="318 73 414 193"
# Pixels of a rectangle whose colour is not a grey (channels more than 24 apart).
coloured() {
  xwd -root -silent | xwdtopnm 2>/dev/null | "$PY" -c '
import sys
from PIL import Image
im = Image.open(sys.stdin.buffer).convert("RGB")
print(sum(1 for p in im.crop(tuple(map(int, sys.argv[1:5]))).getdata() if max(p) - min(p) > 24))' "$@"
}
wait_for all bright $MENU || stop "the Main Menu never showed"
shot menu
[ "$(coloured $TUTORIAL)" -gt 200 ] || stop "the Tutorial button is not drawn in colour"
[ "$(coloured $HISTORY)" = 0 ] || stop "the History button is not grey ($(coloured $HISTORY) coloured pixels)"
# Each button's rollover has a text of its own.
xdotool mousemove 366 132
TRIES=50 wait_for some bright $ROLLOVER || stop "the Tutorial button has no rollover"
tutorial_says=$(digest $ROLLOVER)
xdotool mousemove 145 300
TRIES=50 wait_changed "$tutorial_says" $ROLLOVER || stop "History's rollover says what Tutorial's says"
TRIES=50 wait_for some bright $ROLLOVER || stop "the History button has no rollover"
shot history_rollover
# A click on History opens no box and no page.
page=$(digest 400 0 800 500)
xdotool click 1
TRIES=15 wait_changed "$page" 400 0 800 500 && stop "a click on the grey History button changed the menu"
[ "$(count bright $TEXT)" = 0 ] || stop "a click on History opened a box"
# Tutorial: a new player names himself first, then the game starts with its objectives.
click_until 366 132 all dark 298 328 302 332 || stop "Tutorial asked no name"
xdotool type --delay 50 "Tam"
xdotool key Return
wait_for_game_screen Tutorial
TRIES=50 wait_for some bright 140 120 530 135 || stop "the tutorial showed no objectives"
shot objectives
before=$(digest 100 40 700 560)
xdotool mousemove 589 502 click 1
TRIES=50 wait_changed "$before" 100 40 700 560 || stop "OK did not close the objectives"
save_game_by_f12 tutorial
"$PY" - "$PWD/savegame/tutorial.gax" "$DATA_SRC/campaign" <<'EOP' || stop "the saved tutorial is not the scenario First Steps"
import glob, os, sys, zlib
data = zlib.decompress(open(sys.argv[1], "rb").read(), -15)
def instructions(source):
    for line in open(source):
        if line.startswith("message 0 "): return line[len("message 0 "):].strip().encode()
found = [os.path.basename(f) for f in sorted(glob.glob(sys.argv[2] + "/*.txt"))
         if instructions(f) and instructions(f) in data]
print("scenarios whose instructions the save holds:", found)
sys.exit(0 if found == ["first_steps.txt"] else 1)
EOP
quit_game_by_close_request
EOS
TESTING="$here/../../testing" PY="$py" WORK="$work" DATA_SRC="$data_src" \
  bash "$here/../../platform/smoke/with_xvfb.sh" -s "-screen 0 800x600x24" bash "$work/run.sh" ||
  { echo "FAIL: exit code $? (files in $work)" >&2; exit 1; }
cp "$work"/*.pnm "$work/.." 2>/dev/null || true
rm -rf "$work"
echo "ok: History was grey with a rollover of its own and opened nothing; Tutorial asked a name and started First Steps as a scenario game with its objectives; its saved game names the scenario; the close request ended the program"
