#!/usr/bin/env bash
# The Scenario Editor's Triggers tab in the real program on a virtual X display with real
# input: Editors, New Scenario, Ctrl+R; New makes a trigger, New Condition and two New Effects
# and lines of the drop-down lists (each opened by its arrow) make "seconds passed" (20, typed
# into its field), "display instructions" (its message typed) and "declare victory" for
# player 1, and Apply keeps them. Save As writes mymap.scx, whose trigger the game's own
# reader (skarn-tool scenario dump) lists as made. Test plays the copy: after 20 s the trigger
# fires, the player wins and the test game comes back to the editor; Open
# reopens mymap, whose Triggers tab lists the trigger again; the close request ends the
# program with exit code 0.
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
make_timed_victory_trigger "Gather wood"
save_scenario_as mymap
# Menu, Test: the copy plays; the trigger fires, the player wins and the game's end brings
# the editor back (its tab buttons as they were when it opened).
test_until_victory "$editor_tabs"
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
. "$here/../../testing/scenario_dump_checks.sh"
expect_timed_victory_trigger "$work/dump.txt" "Gather wood"
echo "ok: a trigger made in the Triggers tab (an instruction and a victory for player 1) was saved in mymap.scx as made, its test game ended in the victory and came back to the editor, and mymap reopened with the trigger listed"
