#!/usr/bin/env bash
# The hotkey editor and the credits in the real program on a virtual X display with real
# input: the Main Menu's settings page, its Options button, a command chosen and given the key
# K by Assign, back to the menu; Ctrl+C at the Main Menu shows the Credits Screen, whose text
# rises over its backdrop; Escape brings a new Main Menu; the window manager's close request
# ends the program with exit code 0, and the profile's hotkey file holds the new key.
#   options_credits_program.sh GAME_DIR WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../testing/program_sandbox.sh" "$1" "$2"
"$py" -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }
# A new player: a player file another test left in the built folder is not this run's.
rm -f player.nfx

cat >"$work/run.sh" <<'EOS'
. "$TESTING/program_run.sh"
MENU="68 438 72 442"
# The text window of the credits (300, 131, 500 x 310) on its light board.
WINDOW="300 131 800 441"
wait_for all bright $MENU || stop "the Main Menu never showed"
# The settings page (a new player names himself first), then its Options button.
WALL="20 60 70 300"
click_until 70 440 all dark 298 328 302 332 || stop "the settings button asked no name"
xdotool type --delay 50 "Xena"
xdotool key Return
wait_for all not_dark 298 328 302 332 || stop "the name dialog did not close"
sleep 0.5
shot settings
before=$(digest $WALL)
click_until 717 189 some not_dark $WALL || stop "the Options button opened nothing"
TRIES=50 wait_changed "$before" $WALL || stop "the Options button opened nothing"
shot options
# The first command of the first group, Assign, then K: its key column changes.
LIST="386 95 746 400"
xdotool mousemove 500 106 click 1
sleep 0.3
listed=$(digest $LIST)
xdotool mousemove 566 422 click 1
sleep 0.3
xdotool key k
TRIES=50 wait_changed "$listed" $LIST || stop "the assigned key did not show in the list"
shot assigned
xdotool mousemove 222 560 click 1
TRIES=50 wait_for all bright $MENU || stop "Back did not return to the Main Menu"
xdotool mousemove 400 300 key ctrl+c
TRIES=50 wait_for none bright $MENU || stop "Ctrl+C did not leave the Main Menu"
TRIES=50 wait_for some bright 310 140 790 430 || stop "the credits show no light board"
before=$(digest $WINDOW)
TRIES=100 wait_changed "$before" $WINDOW || stop "the credits text does not rise"
sleep 2
shot credits
[ "$(count dark $WINDOW)" -gt 100 ] || stop "no dark letters in the credits window"
xdotool key Escape
TRIES=50 wait_for all bright $MENU || stop "Escape did not bring the Main Menu back"
close_window
# The profile's hotkey file (raw deflate: version, groups, then per group its entries of key,
# text id and three modifier bytes) gives the first listed command of the first group K.
"$PY" - "$PWD/player1.hki" <<'EOP' || stop "the hotkey file does not hold the assigned key"
import struct, sys, zlib
data = zlib.decompress(open(sys.argv[1], "rb").read(), -15)
groups = struct.unpack_from("<i", data, 4)[0]
at, keys = 8, []
for g in range(groups):
    n = struct.unpack_from("<i", data, at)[0]
    at += 4
    for e in range(n):
        key, text, ctrl, alt, shift, _ = struct.unpack_from("<iiBBBB", data, at)
        at += 12
        if g == 0:
            keys.append(key)
sys.exit(0 if keys[2] == ord("K") else 1)
EOP
EOS
TESTING="$here/../../testing" PY="$py" WORK="$work" \
  bash "$here/../../platform/smoke/with_xvfb.sh" -s "-screen 0 800x600x24" bash "$work/run.sh" ||
  { echo "FAIL: exit code $? (files in $work)" >&2; exit 1; }
cp "$work"/*.pnm "$work/.." 2>/dev/null
rm -rf "$work"
echo "ok: the hotkey editor gave a command the key K, kept in the profile's file; Ctrl+C showed the credits rising over their backdrop, Escape went back to the Main Menu, and the close request ended the program"
