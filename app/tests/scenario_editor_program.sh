#!/usr/bin/env bash
# The Scenario Editor in the real program on a virtual X display with real input: Editors,
# New Scenario opens the editor on a blank map with its view, mini-map and tabs, and the view
# stays drawn after a click on a tab button; the Map tab
# makes a Small map of water from its lists and button; in the Terrain tab (Ctrl+T) a drag
# paints dark forest (drawn as forest) with the largest brush; Ctrl+U shows
# the Units tab; Menu, Save As saves the scenario under a typed name, which the game's own
# loader (skarn-tool scenario dump) reads back; Menu, Quit goes back to the Main Menu, and
# Edit a Scenario lists the saved scenario and opens it again; Test plays it and quitting the
# game comes back to the editor; the close request ends the program with exit code 0.
#   scenario_editor_program.sh GAME_DIR WORK_DIR SKARN_TOOL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
. "$here/../../testing/program_sandbox.sh" "$1" "$2"
"$py" -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }
rm -f player.nfx scenario/mymap.sc?
mkdir -p scenario

cat >"$work/run.sh" <<'EOS'
. "$TESTING/program_run.sh"
. "$TESTING/newcomer_steps.sh"
MENU="68 438 72 442"
enter_as_new_player "Wren"
open_editors_page
# The editor: the tab buttons across the top, the map view drawn, the mini-map's diamond.
TABS="10 4 100 20"
MINI="650 520 670 530"
click_until 603 111 some bright $TABS || stop "the Scenario Editor never opened"
TRIES=100 wait_for some not_dark $MINI || stop "the editor's mini-map was never drawn"
TRIES=100 wait_for some not_dark 100 150 500 300 || stop "the editor's map view was never drawn"
shot editor
# A click on a tab button redraws the screen behind the view: the view draws itself again
# (the pointer rests on the tool panel, so nothing of it shows in the view).
drawn=$(digest 50 200 500 400)
page=$(digest 10 450 150 470)
xdotool mousemove 166 12 click 1 mousemove 480 590
TRIES=50 wait_changed "$page" 10 450 150 470 || stop "the Terrain tab button did not change the tab"
same=0
for _ in $(seq 1 50); do [ "$(digest 50 200 500 400)" = "$drawn" ] && { same=1; break; }; sleep 0.2; done
[ $same = 1 ] || { shot view_after_click; stop "a click on a tab button left the map view undrawn"; }
page=$(digest 10 450 150 470)
xdotool key ctrl+m
TRIES=50 wait_changed "$page" 10 450 150 470 || stop "Ctrl+M did not change the tab back"
# The Map tab, shown first: the size and terrain lists each open above their box on a click
# of the arrow and take the clicked line; Make the map covers a Small (144 x 144) map with water.
pick_line() {
  local y=$1 line_y=$2 chosen before
  xdotool mousemove 423 "$y"
  chosen=$(digest 190 $((y - 6)) 400 $((y + 6)))
  before=$(digest 182 340 432 512)
  xdotool click 1
  TRIES=50 wait_changed "$before" 182 340 432 512 || stop "the list at $y did not open"
  shot open_$y
  xdotool mousemove 300 "$line_y" click 1
  xdotool mousemove 480 590
  TRIES=50 wait_changed "$chosen" 190 $((y - 6)) 400 $((y + 6)) || stop "the list at $y took no line"
}
pick_line 481 372
shot map_size
pick_line 525 479
shot map_terrain
VIEW="100 150 500 300"
before=$(digest $VIEW)
xdotool mousemove 302 563 click 1
TRIES=100 wait_changed "$before" $VIEW || stop "Make the map changed nothing in the view"
shot new_map
# Ctrl+T, the Terrain tab: its second line, Dark Forest (21, drawn as forest), and the 9-tile brush
# chosen, a drag on the map paints dark forest into the water.
paint_dark_forest 250 200 400 230 $VIEW
# Ctrl+U: the Units tab's page in the tool panel.
PAGE="10 452 500 474"
before=$(digest $PAGE)
xdotool key ctrl+u
TRIES=50 wait_changed "$before" $PAGE || stop "Ctrl+U did not change the tab"
shot units
# Menu, Save As: the Save Game Screen takes the name.
DIALOG="200 120 600 160"
click_until 768 24 some bright $DIALOG || stop "Menu opened no Scenario Menu"
shot menu
before=$(digest 0 0 800 600)
xdotool mousemove 400 239 click 1
TRIES=50 wait_changed "$before" 0 0 800 600 || stop "Save As showed nothing"
shot save_as
xdotool type --delay 50 "mymap"
xdotool key Return
for _ in $(seq 1 100); do [ -f scenario/mymap.scx ] && break; sleep 0.1; done
[ -f scenario/mymap.scx ] || stop "Save As wrote no scenario"
TRIES=100 wait_for some bright $TABS || stop "the editor did not come back after the save"
# Menu, Quit: the Main Menu, as nothing changed since the save.
click_until 768 24 some bright $DIALOG || stop "Menu opened no Scenario Menu again"
click_until 400 139 all bright $MENU || stop "Quit did not go back to the Main Menu"
# Editors (the menu may show its page still), Edit a Scenario: the Open screen lists mymap;
# Open edits it again.
click_until 300 554 some bright 441 150 765 190 || stop "the Editors page never showed again"
LINE="90 90 300 105"
click_until 603 169 some bright $LINE || stop "the Open screen lists nothing"
shot open
# The game's own campaign scenarios come first (First Steps, Hold the Hill): mymap is the
# third line.
xdotool mousemove 150 134 click 1
click_until 200 568 some bright $TABS || stop "Open did not open the editor"
TRIES=100 wait_for some not_dark $MINI || stop "the reopened editor's mini-map was never drawn"
shot reopened
# Menu, Test: the game plays the test copy; quitting it brings the editor back.
click_until 768 24 some bright $DIALOG || stop "Menu opened no Scenario Menu for the test"
xdotool mousemove 400 389 click 1
wait_for_game_screen "Test the Scenario"
[ -f scenario/default0.scx ] || stop "the test wrote no copy"
shot test_game
before=$(digest 260 137 576 463)
xdotool mousemove 778 11 click 1
TRIES=50 wait_changed "$before" 260 137 576 463 || stop "the game's menu button opened no Menu Dialog"
click_until 408 177 some bright 200 270 600 300 || stop "Quit Game asked nothing"
click_until 305 327 some bright $TABS || stop "the end of the test game did not bring the editor back"
TRIES=100 wait_for some not_dark $MINI || stop "the editor after the test has no mini-map"
shot after_test
click_until 768 24 some bright $DIALOG || stop "Menu opened no Scenario Menu in the reopened editor"
click_until 400 139 all bright $MENU || stop "Quit did not leave the reopened editor"
close_window
EOS
TESTING="$here/../../testing" PY="$py" WORK="$work" \
  bash "$here/../../platform/smoke/with_xvfb.sh" -s "-screen 0 800x600x24" bash "$work/run.sh" ||
  { echo "FAIL: exit code $? (files in $work)" >&2; exit 1; }
# The game's own scenario reader takes the file: the eight players the editor made, the
# first a human.
"$tool" scenario dump scenario/mymap.scx --world data/kelvor.dat >"$work/dump.txt" || { echo "FAIL: the saved scenario does not load"; exit 1; }
grep -q '^file name: "mymap.scx"' "$work/dump.txt" && grep -q '^slot 0: name "[^"]*", human 1,' "$work/dump.txt" &&
  grep -q '^slot 7: name "[^"]*", human 0,' "$work/dump.txt" ||
  { echo "FAIL: the saved scenario lacks its players"; cat "$work/dump.txt"; exit 1; }
# The Map tab's map, Small and water, with the dark forest painted in the Terrain tab: the
# 9-tile brush along the drag paints a broad band; the rest stays water.
grep -q '^map: 144 x 144$' "$work/dump.txt" || { echo "FAIL: the saved map is not Small"; grep '^map' "$work/dump.txt"; exit 1; }
tiles() { sed -n "s/^map terrain $1: \\([0-9]*\\) tiles$/\\1/p" "$work/dump.txt"; }
# Land painted against water leaves a shore between them.
water=$(tiles 1) forest=$(tiles 21) shore=$(tiles 2)
[ "$(grep -c '^map terrain' "$work/dump.txt")" = 3 ] && [ -n "$water" ] && [ -n "$forest" ] && [ -n "$shore" ] &&
  [ "$forest" -ge 40 ] && [ $((water + forest + shore)) = 20736 ] ||
  { echo "FAIL: the saved map lacks the water and the painted dark forest"; grep '^map' "$work/dump.txt"; exit 1; }
echo "ok: the Scenario Editor opened from the Main Menu on a new scenario, its Map tab made a Small map of water, its Terrain tab painted dark forest on it, Ctrl+U changed the tab, Save As wrote mymap.scx, which the game's reader loads, Edit a Scenario reopened it, its test game came back to the editor and Quit went back to the menus"
