#!/usr/bin/env bash
# The Scenario Editor's Triggers tab in the real program on a virtual X display with real
# input: Editors, New Scenario (a blank map of grass); the Terrain tab paints
# water and forest, the Players tab makes two players (the second a computer's) and the
# Units tab places a command centre and two workers for player 1. Ctrl+R; New makes a
# trigger, New Condition and New Effect and lines of the drop-down lists (each opened by its
# arrow) make "seconds passed" (20, typed into its field) and "display instructions" (its
# message typed), and Apply keeps them; a second trigger declares victory for player 1 after
# 25 s; a third is made an objective described "build a house", its condition player 1
# owning one house. Save As writes mymap.scx, whose triggers, objects and terrain the game's
# own reader (skarn-tool scenario dump) lists as made. Test plays the copy: its objectives
# list the house, after 20 s the instruction shows, after 25 s the player wins and the test
# game comes back to the editor; Open reopens mymap, whose Triggers tab lists the first
# trigger again; the close request
# ends the program with exit code 0.
#   scenario_editor_triggers_program.sh GAME_DIR WORK_DIR SKARN_TOOL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
. "$here/../../testing/program_sandbox.sh" "$1" "$2"
"$py" -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }
rm -f player.nfx scenario/mymap.sc? scenario/default0.sc?
mkdir -p scenario

cat >"$work/run.sh" <<'EOS'
. "$TESTING/program_run.sh"
. "$TESTING/newcomer_steps.sh"
MENU="68 438 72 442"
TABS=$EDITOR_TABS MINI=$EDITOR_MINI DIALOG=$SCENARIO_MENU COLUMN="0 60 224 440"
enter_as_new_player "Wren"
open_editors_page
open_new_scenario
editor_tabs=$(digest 10 4 400 50)
VIEW="300 100 700 400"
# Ctrl+T: water and forest painted by drags with the 3-tile brush. The list shows four of its
# lines: a click on the first gives it the keys, End goes to Water (the last line) and Home
# with eight Downs to Forest.
page=$(digest 10 450 150 470)
xdotool key ctrl+t
TRIES=50 wait_changed "$page" 10 450 150 470 || stop "Ctrl+T did not change the tab"
xdotool mousemove 377 496 click 1
LIST="160 470 336 558"
# A click on the list's top line gives it the keys (a drag on the map takes them back).
keys_change() {
  local what=$1 before
  shift
  xdotool mousemove 210 477 click 1 mousemove 540 590
  before=$(digest $LIST)
  xdotool key "$@"
  TRIES=50 wait_changed "$before" $LIST || stop "the terrain list did not go to $what"
}
# The forest's trees keep clear of where the units go (right of the middle).
paint() {
  local x=$1 y=$2 what=$3 before
  before=$(digest $VIEW)
  xdotool mousemove "$x" "$y" mousedown 1 mousemove $((x + 50)) $((y + 10)) mousemove $((x + 100)) $((y + 20)) mousemove $((x + 150)) $((y + 30)) mouseup 1
  xdotool mousemove 540 590
  TRIES=100 wait_changed "$before" $VIEW || stop "the drag painted no $what"
}
keys_change Water End
paint 350 150 water
keys_change Forest Home Down Down Down Down Down Down Down Down
paint 300 380 forest
shot painted
# Ctrl+P: two players, the second a computer's as a new scenario has it.
xdotool key ctrl+p
before=$(digest 6 500 156 522)
opened=$(digest 6 330 156 495)
xdotool mousemove 146 511 click 1
TRIES=50 wait_changed "$opened" 6 330 156 495 || stop "the number of players did not open"
xdotool mousemove 60 360 click 1
xdotool mousemove 480 300
TRIES=50 wait_changed "$before" 6 500 156 522 || stop "the number of players took no line"
shot players
# Ctrl+U: a command centre (the Buildings kind's second line) and two workers (the Units
# kind's Worker line) for player 1, each placed by a click on the map.
place() {
  local x=$1 y=$2 what=$3 before
  before=$(digest $((x - 40)) $((y - 40)) $((x + 40)) $((y + 30)))
  xdotool mousemove "$x" "$y" click 1
  xdotool mousemove 540 590
  TRIES=100 wait_changed "$before" $((x - 40)) $((y - 40)) $((x + 40)) $((y + 30)) || stop "the click placed no $what"
}
choose_master() {
  local kind_x=$1 line_y=$2 what=$3 before
  before=$(digest 5 60 200 380)
  xdotool mousemove "$kind_x" 410 click 1
  xdotool mousemove 540 590
  TRIES=50 wait_changed "$before" 5 60 200 380 || [ "$kind_x" = 57 ] || stop "the kind of $what listed nothing new"
  before=$(digest 5 $((line_y - 7)) 200 $((line_y + 7)))
  xdotool mousemove 100 "$line_y" click 1
  xdotool mousemove 540 590
  TRIES=50 wait_changed "$before" 5 $((line_y - 7)) 200 $((line_y + 7)) || stop "the $what line was not chosen"
}
before=$(digest 5 60 200 380)
xdotool key ctrl+u
TRIES=50 wait_changed "$before" 5 60 200 380 || stop "Ctrl+U showed no list of masters"
choose_master 172 79 "Command Centre"
place 300 250 "command centre"
choose_master 57 193 Worker
place 620 320 worker
place 700 330 "second worker"
shot units
# Ctrl+R: a trigger after 20 s showing an instruction, and a second after 25 s declaring
# player 1's victory, so that the instruction has its five seconds on the screen before the
# game ends.
open_triggers_tab
new_timed_trigger 20 "trigger"
add_instruction_effect "Gather wood"
shot effects
click_changes 187 201 "Apply" $TRIGGERS
shot applied
trigger_line=$(digest 0 77 179 95)
new_timed_trigger 25 "the victory"
add_victory_effect
click_changes 187 201 "Apply (the victory)" $TRIGGERS
# The objective: a second trigger, an objective described "build a house", whose condition
# (player owns objects: 1 house of player 1) comes from its lists and fields.
click_changes 112 201 "New (the objective)" $TRIGGERS
click_changes 420 485 "the objective's Yes" 392 474 512 496
type_into 280 520 "build a house" "the description field" 182 472 382 572
click_changes 56 412 "New Condition (the objective's)" $RECORDS
choose_line 195 480 60 81 "the condition type list (the objective's)" $TYPE
OPEN_AREA="2 300 534 598" choose_line 372 538 300 472 "the object class list" 232 528 362 548
OPEN_AREA="2 300 534 598" choose_line 196 580 60 452 "the object type list" 6 571 186 591
type_into 432 574 "1" "the amount field" 387 564 477 584
OPEN_AREA="2 300 534 598" choose_line 372 480 300 312 "the objective's player list" 232 470 381 489
shot objective
click_changes 187 201 "Apply (the objective)" $TRIGGERS
save_scenario_as mymap
# Menu, Test: the copy plays; the trigger fires, the player wins and the game's end brings
# the editor back (its tab buttons as they were when it opened).
click_until 768 24 some bright $DIALOG || stop "Menu opened no Scenario Menu for the test"
xdotool mousemove 400 389 click 1
wait_for_game_screen "Test the Scenario"
[ -f scenario/default0.scx ] || stop "the test wrote no copy"
shot test_game
# The objectives button (the fourth at the top right) lists the objective's description; the
# dialog's Escape goes back to the game.
OBJECTIVES="100 40 700 560"
before=$(digest $OBJECTIVES)
xdotool mousemove 737 12 click 1
xdotool mousemove 400 400
TRIES=50 wait_changed "$before" $OBJECTIVES || stop "the objectives button showed no objectives"
TRIES=50 wait_for some bright 130 115 400 140 || stop "the objectives list no objective"
shot objectives
shown=$(digest $OBJECTIVES)
xdotool key Escape
TRIES=50 wait_changed "$shown" $OBJECTIVES || stop "Escape did not close the objectives"
# After 20 s the instruction shows at the top left of the map, over the unexplored dark.
TRIES=300 wait_for some bright 12 80 200 100 || stop "the trigger's instruction never showed"
shot instruction
back=0
for i in $(seq 1 300); do
  [ "$(digest 10 4 400 50)" = "$editor_tabs" ] && { back=1; break; }
  sleep 0.2
done
[ $back = 1 ] || stop "the trigger's victory did not end the test game and bring the editor back"
TRIES=100 wait_for some not_dark $MINI || stop "the editor after the test has no mini-map"
shot after_test
# Menu, Open: the Open screen lists default0, the game's First Steps and Hold the Hill, then
# mymap; Open edits it, and its Triggers tab lists the trigger as it was applied.
click_until 768 24 some bright $DIALOG || stop "Menu opened no Scenario Menu after the test"
LINE="90 90 300 105"
click_until 400 289 some bright $LINE || stop "Open showed no Open screen"
shot open
xdotool mousemove 150 154 click 1
click_until 200 568 some bright $TABS || stop "Open did not open the editor"
TRIES=100 wait_for some not_dark $MINI || stop "the reopened editor's mini-map was never drawn"
before=$(digest $COLUMN)
xdotool key ctrl+r
TRIES=50 wait_changed "$before" $COLUMN || stop "Ctrl+R showed no trigger column in the reopened editor"
listed=0
for _ in $(seq 1 50); do
  [ "$(digest 0 77 179 95)" = "$trigger_line" ] && { listed=1; break; }
  sleep 0.2
done
shot reopened
[ $listed = 1 ] || stop "the reopened scenario does not list the trigger as it was made"
close_window
EOS
TESTING="$here/../../testing" PY="$py" WORK="$work" \
  bash "$here/../../platform/smoke/with_xvfb.sh" -s "-screen 0 800x600x24" bash "$work/run.sh" ||
  { echo "FAIL: exit code $? (files in $work)" >&2; exit 1; }
# The game's reader lists the trigger as made: its two effects.
"$tool" scenario dump scenario/mymap.scx --world data/kelvor.dat >"$work/dump.txt" || { echo "FAIL: mymap does not load"; exit 1; }
expect() {
  grep -q "$1" "$work/dump.txt" || { echo "FAIL: the dump lacks: $2"; grep '^trigger' "$work/dump.txt"; exit 1; }
}
expect '^triggers: 3$' "three triggers"
expect '^trigger 0: .*name "Trigger 0", .*valid$' "the trigger named Trigger 0, valid"
expect '^trigger 0 condition 0: .*(type 10), .*=20.* valid$' "its condition of 20 s"
expect '^trigger 0 effect 0: .*(type 20), fields 12=10 22=0, objects none, message "Gather wood", sound "", valid$' "its instruction of 10 s"
expect '^trigger 1 condition 0: .*(type 10), .*=25.* valid$' "the victory's condition of 25 s"
expect '^trigger 1 effect 0: .*(type 13), fields 7=1, .* valid$' "the victory for player 1"
expect '^trigger 2: .*objective 1 .*name "Trigger 2", description "build a house" .*valid$' "the objective described build a house"
expect '^trigger 2 condition 0: .*(type 3), fields 0=1 4=70 5=1, valid$' "its condition: player 1 owns a house"
expect '^player 1 objects 109: 1$' "player 1's command centre"
expect '^player 1 objects 83: 2$' "player 1's two workers"
expect '^map terrain 1: ' "the painted water"
expect '^map terrain 10: ' "the painted forest"
for t in 0 1 2; do
  [ "$(grep -c "^trigger $t \(condition\|effect\)" "$work/dump.txt")" = $((t == 2 ? 1 : 2)) ] ||
    { echo "FAIL: trigger $t has other records"; grep '^trigger' "$work/dump.txt"; exit 1; }
done
echo "ok: on a blank map painted with water and forest, with two players and a command centre and two workers for player 1, a trigger (an instruction after 20 s), a second (a victory for player 1 after 25 s) and an objective (build a house) made in the Triggers tab were saved in mymap.scx as made; the test game listed the objective, showed the instruction, ended in the victory and came back to the editor, and mymap reopened with the trigger listed"
