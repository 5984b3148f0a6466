#!/usr/bin/env bash
# The Scenario Editor's tabs in the real program on a virtual X display with real input: a new
# scenario's Players, Units, Diplomacy, Victory, Options, Messages and Cinematics tabs are
# clicked in turn and each shows its page; in the Units tab the side column's Worker line is
# chosen, the tool panel's preview shows it, and a click on the map places a worker for
# player 1, which Ctrl+A frames and Ctrl+A
# again unframes; the Victory tab's Score kind
# is chosen, the Options tab makes a unit not allowed for player 1 and the Messages tab takes
# typed instructions; Save As writes the scenario, whose worker, victory kind, disabled unit
# and instructions the game's own reader (skarn-tool scenario dump) finds; the close request ends the program with exit code 0.
#   scenario_editor_tabs_program.sh GAME_DIR WORK_DIR SKARN_TOOL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
. "$here/../../testing/program_sandbox.sh" "$1" "$2"
"$py" -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }
rm -f player.nfx scenario/tabmap.sc?
mkdir -p scenario

cat >"$work/run.sh" <<'EOS'
. "$TESTING/program_run.sh"
. "$TESTING/newcomer_steps.sh"
MENU="68 438 72 442"
enter_as_new_player "Wren"
open_editors_page
TABS="10 4 100 20"
MINI="650 520 670 530"
VIEW="300 100 700 400"
click_until 603 111 some bright $TABS || stop "the Scenario Editor never opened"
TRIES=100 wait_for some not_dark $MINI || stop "the editor's mini-map was never drawn"
TRIES=100 wait_for some not_dark $MINI || stop "the editor's map view was never drawn"
# The Map tab's Make the map: a blank map of grass the view looks at the middle of.
before=$(digest $VIEW)
xdotool mousemove 302 563 click 1
xdotool mousemove 540 590
TRIES=100 wait_changed "$before" $VIEW || stop "Make the map changed nothing in the view"
editor_tab 278 12 players
# The Units tab: its side column of masters left of the view; the Worker line chosen, a click
# on the map places one for player 1.
before=$(digest 5 60 200 380)
editor_tab 389 12 units
TRIES=50 wait_changed "$before" 5 60 200 380 || stop "the Units tab showed no list of masters"
line=$(digest 5 186 200 200)
PREVIEW="8 500 148 594"
preview=$(digest $PREVIEW)
xdotool mousemove 100 193 click 1
xdotool mousemove 540 590
TRIES=50 wait_changed "$line" 5 186 200 200 || stop "the Worker line was not chosen"
TRIES=50 wait_changed "$preview" $PREVIEW || stop "the unit preview did not show the worker"
shot preview
before=$(digest 470 220 570 280)
xdotool mousemove 520 250 click 1
xdotool mousemove 540 590
TRIES=100 wait_changed "$before" 470 220 570 280 || stop "the click on the map placed nothing to see"
shot placed
# Ctrl+A frames every object where it stands, the worker too; again, and the frames go.
plain=$(digest 470 220 570 280)
xdotool key ctrl+a
TRIES=50 wait_changed "$plain" 470 220 570 280 || stop "Ctrl+A framed nothing"
shot overlay
xdotool key ctrl+a
unframed=0
for _ in $(seq 1 50); do [ "$(digest 470 220 570 280)" = "$plain" ] && { unframed=1; break; }; sleep 0.1; done
[ $unframed = 1 ] || stop "a second Ctrl+A left the frames drawn"
editor_tab 500 12 diplomacy
editor_tab 56 36 victory
# The Score kind: its list of scores appears beside the kinds.
before=$(digest 190 466 330 512)
xdotool mousemove 26 515 click 1
xdotool mousemove 540 590
TRIES=50 wait_changed "$before" 190 466 330 512 || stop "the Score kind showed no score list"
editor_tab 167 36 options
# The Units kind lists the allowed units; the first of them, moved left, is not allowed.
before=$(digest 552 498 790 596)
xdotool mousemove 272 459 click 1
xdotool mousemove 400 590
TRIES=50 wait_changed "$before" 552 498 790 596 || stop "the Options tab's Units kind listed no units"
xdotool mousemove 600 506 click 1
before=$(digest 262 498 500 596)
xdotool mousemove 527 508 click 1
xdotool mousemove 400 590
TRIES=50 wait_changed "$before" 262 498 500 596 || stop "the chosen unit was not made not allowed"
shot disabled
editor_tab 278 36 messages
# The instructions typed into the message field (a click gives it the keys; the first click
# after a tab's change may only take the focus, so it is made again while nothing shows).
typed=0
for _ in 1 2 3; do
  before=$(digest 250 476 700 500)
  xdotool mousemove 400 490 click 1
  xdotool type --delay 30 "Cross the ford."
  TRIES=15 wait_changed "$before" 250 476 700 500 && { typed=1; break; }
done
[ $typed = 1 ] || stop "the message field took no keys"
editor_tab 389 36 cinematics
# Menu, Save As under a typed name.
DIALOG=$SCENARIO_MENU
save_scenario_as tabmap
click_until 768 24 some bright $DIALOG || stop "Menu opened no Scenario Menu again"
click_until 400 139 all bright $MENU || stop "Quit did not go back to the Main Menu"
close_window
EOS
TESTING="$here/../../testing" PY="$py" WORK="$work" \
  bash "$here/../../platform/smoke/with_xvfb.sh" -s "-screen 0 800x600x24" bash "$work/run.sh" ||
  { echo "FAIL: exit code $? (files in $work)" >&2; exit 1; }
"$tool" scenario dump scenario/tabmap.scx --world data/kelvor.dat >"$work/dump.txt" || { echo "FAIL: the saved scenario does not load"; exit 1; }
grep -q '^player 1 objects 83: 1$' "$work/dump.txt" ||
  { echo "FAIL: the saved scenario lacks player 1's worker"; grep '^player' "$work/dump.txt"; exit 1; }
grep -q '^victory: type 2,' "$work/dump.txt" ||
  { echo "FAIL: the saved scenario lacks the Score victory"; grep '^victory' "$work/dump.txt"; exit 1; }
grep -q '^slot 0 disabled units: [0-9]' "$work/dump.txt" ||
  { echo "FAIL: the saved scenario lacks player 1's disabled unit"; grep 'disabled units' "$work/dump.txt"; exit 1; }
grep -q '^message 0 (id -1): "Cross the ford."$' "$work/dump.txt" ||
  { echo "FAIL: the saved scenario lacks the typed instructions"; grep '^message' "$work/dump.txt"; exit 1; }
echo "ok: the editor's tabs 3 to 9 each showed their page on a click, the Units tab placed a worker for player 1, the Victory tab chose Score, the Options tab disallowed a unit and the Messages tab took the instructions, all in the saved scenario"
