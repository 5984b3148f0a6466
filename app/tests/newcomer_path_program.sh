#!/usr/bin/env bash
# A newcomer's whole path in the real programs on a virtual X display with real input only:
# the launcher's first button starts the game; a first name at the name dialog, Single
# Player, Campaigns, the first mission and the difficulty question; the beginning scene,
# the game and its objectives; food from the chat line's resource word, a house placed and
# two workers trained by clicks (their points read from the games F12 saves by the game's own
# loader); the victory, the end scene, the Achievements Screen, the second mission offered.
# Then Editors, New Scenario: a blank map, painted terrain, two players, units for player 1,
# a trigger (an instruction at 20 s, then player 1 wins); Save As "mytest"; Test plays it to
# the victory and comes back to the editor; Quit; Ctrl+C shows the credits, Escape the Main
# Menu again, and its Exit ends the game. Both programs end with exit code 0; the saved
# scenario is read back by the game's own reader, the profile's campaign progress by a
# reader of its own here. The screenshots of the steps are kept beside WORK_DIR.
#   newcomer_path_program.sh LAUNCHER DATA_DIR GAME_DIR WORK_DIR APP_TESTS SKARN_TOOL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
launcher=$1 data=$2
app_tests=$(cd "$(dirname "$5")" && pwd)/$(basename "$5")
tool=$(cd "$(dirname "$6")" && pwd)/$(basename "$6")
. "$here/../../testing/program_sandbox.sh" "$3" "$4"
"$py" -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }
[ -f campaign/xcam1.cpx ] || { echo "FAIL: the campaign is not installed"; exit 1; }
. "$here/../../testing/launcher_folder.sh"
launcher_folder "$data"
# A new player, and no scenario of an earlier run.
rm -f player.nfx scenario/mytest.sc? scenario/default0.sc?
mkdir -p scenario savegame

# The screenshots of the steps stay beside the run's folder as pictures (the CI's artefacts),
# also when a step failed.
keep_shots() {
  local shots="$work/../newcomer_path_shots"
  rm -rf "$shots" && mkdir -p "$shots"
  "$py" -c '
import sys, pathlib
from PIL import Image
for p in pathlib.Path(sys.argv[1]).glob("*.pnm"):
    Image.open(p).save(pathlib.Path(sys.argv[2]) / (p.stem + ".png"))' "$work" "$shots" || true
}

cat >"$work/run.sh" <<'EOS'
set -u
cd "$WORK"
pid=
shot() { xwd -root -silent | xwdtopnm 2>/dev/null >"$WORK/$1.pnm" || true; }
stop() {
  echo "$1" >&2; shot failed
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  exit 3
}
. "$TESTING/screen_probe.sh"
. "$TESTING/launcher_folder.sh"
. "$TESTING/newcomer_steps.sh"
# 1. The launcher's first button starts the game.
start_game_by_launcher
cd "$WORK/game"
. "$TESTING/game_by_mouse.sh"
shot main_menu
# 2. A first name, Single Player, Campaigns, the first mission, the difficulty.
enter_as_new_player "Wren"
open_mission_map
first1=$(digest $MISSION_BUTTON1) first2=$(digest $MISSION_BUTTON2)
shot mission_map
# 3. The beginning scene, the game and its objectives.
play_first_mission_start
# Faster, as a player makes it (the keypad's plus).
xdotool mousemove 400 240 key KP_Add sleep 0.3 key KP_Add
# Food from the chat line's resource word (its 1000 food): the first objective is met.
for try in 1 2 3; do
  xdotool key Return
  sleep 0.5
  xdotool type --delay 60 "food for me"
  xdotool key Return
  sleep 0.5
  look "food$try"
  [ "$(stock "$seen" 0 | cut -d. -f1)" -ge 100 ] && break
  [ "$try" = 3 ] && stop "the resource word gave no food ($(stock "$seen" 0))"
  xdotool key Escape
done
# A house from a builder's build page on free ground, and two workers from the command
# centre's train button; each order made again until the saved game shows it taken.
HOUSE=70 WORKER=83
workers0=$(objects_of "$seen" $WORKER | wc -l)
housed=0 training=0
for round in 1 2 3; do
  at=$seen
  if [ $housed = 0 ]; then
    read -r builder hbx hby <<<"$(field "$at" builder)"
    read -r px py <<<"$(field "$at" build)"
    read -r hx hy <<<"$(field "$at" house)"
    read -r sx sy <<<"$(field "$at" site)"
    [ -n "${sx:-}" ] || stop "the summary shows no builder, build page, house or site"
    panel_click "$hbx" "$hby"
    panel_click "$px" "$py"
    xdotool mousemove "$hx" "$hy" click 1 sleep 0.5 mousemove "$sx" "$sy" click 1 sleep 0.3
  fi
  if [ $training = 0 ]; then
    read -r _ cx cy <<<"$(field "$at" centre)"
    read -r tx ty <<<"$(field "$at" train)"
    [ -n "${ty:-}" ] || stop "the command centre shows no train button"
    panel_click "$cx" "$cy"
    panel_click "$tx" "$ty"
    xdotool click 1
  fi
  xdotool key Escape
  look "orders$round"
  [ -n "$(objects_of "$seen" $HOUSE)" ] && housed=1
  read -r centre _ <<<"$(field "$seen" centre)"
  read -r _ _ _ queued _ <<<"$(object "$seen" "$centre")"
  [ $(( ${queued:-0} + $(objects_of "$seen" $WORKER | wc -l) - workers0 )) -ge 2 ] && training=1
  [ $housed$training = 11 ] && break
  echo "round $round: house $housed, training $training" >&2
done
[ $housed = 1 ] || stop "the house was not placed"
[ $training = 1 ] || stop "the train button did not queue two workers"
shot ordered
# The house stands, the workers come out: the mission is won and its end scene plays.
said "^scene: end of campaign 1, scenario 1" 1500 || stop "the house and the workers did not win the mission"
finish_first_mission
second_mission_offered
# Escape goes back from the mission map and the campaign map to the Main Menu (a key the
# menu's wait cursor held back is pressed again).
for _ in $(seq 1 8); do
  xdotool key Escape
  TRIES=15 wait_for all bright 68 438 72 442 2>/dev/null && break
done
wait_for all bright 68 438 72 442 || stop "Escape did not lead back to the Main Menu"
# 4. Editors, New Scenario: the Map tab's Make the map, a blank Small map of grass (the
# mini-map's frame of the view shrinks).
open_editors_page
open_new_scenario
editor_tabs=$(digest 10 4 400 50)
VIEW="300 100 700 400" MINI_MAP="530 460 800 600"
choose_line 423 481 300 372 "the map size list" 190 475 400 487
before=$(digest $MINI_MAP)
xdotool mousemove 302 563 click 1
xdotool mousemove 540 590
TRIES=100 wait_changed "$before" $MINI_MAP || stop "Make the map changed nothing in the mini-map"
shot blank_map
# Dark forest painted across the map.
paint_dark_forest 350 200 500 230 $VIEW
# The Players tab: two players, chosen from the number list.
editor_tab 278 12 players
# (the list opens above its box; the part of it below the view's bottom edge is seen)
OPEN_AREA="6 440 160 500" choose_line 146 513 80 357 "the number of players list" 4 500 160 522
shot two_players
# The Units tab: its Worker line, then two clicks on the map place two workers for player 1.
editor_tab 389 12 units
line=$(digest 5 186 200 200)
xdotool mousemove 100 193 click 1
xdotool mousemove 540 590
TRIES=50 wait_changed "$line" 5 186 200 200 || stop "the Worker line was not chosen"
for at in "520 250" "580 290"; do
  read -r ux uy <<<"$at"
  before=$(digest $((ux - 50)) $((uy - 30)) $((ux + 50)) $((uy + 30)))
  xdotool mousemove "$ux" "$uy" click 1
  xdotool mousemove 540 590
  TRIES=100 wait_changed "$before" $((ux - 50)) $((uy - 30)) $((ux + 50)) $((uy + 30)) || stop "the click at $at placed nothing to see"
done
shot units
# The trigger: an instruction at 20 s, then player 1 wins.
make_timed_victory_trigger "Welcome to mytest"
# 5. Save As "mytest"; Test plays it to the victory and comes back to the editor; Quit.
save_scenario_as mytest
test_until_victory "$editor_tabs"
click_until 768 24 some bright $SCENARIO_MENU || stop "Menu opened no Scenario Menu after the test"
click_until 400 139 all bright 68 438 72 442 || stop "Quit did not go back to the Main Menu"
# 6. Ctrl+C, the credits rising over their board; Escape, the Main Menu; Exit.
xdotool mousemove 400 300 key ctrl+c
TRIES=50 wait_for none bright 68 438 72 442 || stop "Ctrl+C did not leave the Main Menu"
TRIES=50 wait_for some bright 310 140 790 430 || stop "the credits show no light board"
before=$(digest 300 131 800 441)
TRIES=100 wait_changed "$before" 300 131 800 441 || stop "the credits text does not rise"
shot credits
xdotool key Escape
TRIES=50 wait_for all bright 68 438 72 442 || stop "Escape did not bring the Main Menu back"
xdotool mousemove 40 565 click 1
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && stop "Exit did not end the game"
exit 0
EOS
TESTING="$here/../../testing" PY="$py" WORK="$work" LAUNCHER="$launcher" APP_TESTS="$app_tests" \
  bash "$here/../../platform/smoke/with_xvfb.sh" -s "-screen 0 800x600x24" \
  "$py" "$here/../../testing/reaper.py" "$work/ended.txt" bash "$work/run.sh" ||
  { rc=$?; keep_shots; echo "FAIL: exit code $rc (files in $work)" >&2; cat "$work/ended.txt" >&2; exit 1; }
keep_shots
# The game ended by itself with exit code 0 (after the launcher, whose own 0 the run
# checked; the game outlived its parent, so the reaper took its code).
grep -q '^skarnhold [0-9]* 0$' "$work/ended.txt" ||
  { echo "FAIL: the game did not end with exit code 0"; cat "$work/ended.txt"; exit 1; }
. "$here/../../testing/newcomer_path_checks.sh"
check_newcomer_path_files "$tool" "$work"
rm -rf "$work"
echo "ok: the launcher started the game; a new player played the campaign's first mission (food by the resource word, a house and two workers by clicks) to its end scene and the Achievements Screen, and the second mission was offered; a scenario made in the editor (map, terrain, two players, workers, a timed trigger) was saved as mytest, its test won and came back to the editor; the credits showed and Exit ended the game with exit code 0"
