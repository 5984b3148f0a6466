#!/usr/bin/env bash
# A newcomer's whole path headless, in the real program, by the program's scripted input
# (SKARN_TEST_CLICKS: each step waits for its screen or dialog on top): a first name, Single
# Player, Campaigns, the first mission, the difficulty; the beginning scene, the objectives;
# food from the chat line's resource word, a house placed and two workers trained by clicks;
# the victory, the end scene, the Aftermath and Achievements Screens; Editors, New Scenario: a
# Small blank map, painted terrain, two players, two workers for player 1, a trigger (an
# instruction at 20 s, then player 1 wins); Save As "mytest"; Test plays it to the victory
# and comes back to the editor; Quit; Ctrl+C, the credits; Escape; Exit, with exit code 0.
# The screens come in the path's order, both games end in the player's victory (the Game
# Screen's end text, which the scripted input has printed); the saved scenario and the profile's campaign
# progress are read back as the path on a virtual display reads them.
#   newcomer_path_headless.sh GAME_DIR WORK_DIR SKARN_TOOL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
work=$2
rm -rf "$work" && mkdir -p "$work"
. "$here/../../testing/copy_game_folder.sh"
copy_game_folder "$1" "$work/game"
export SKARN_CONFIG_DIR="$work/config" SKARN_DATA_DIR="$work/data" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$SKARN_CONFIG_DIR" "$SKARN_DATA_DIR" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cd "$work/game"
rm -f player.nfx scenario/mytest.sc? scenario/default0.sc?
mkdir -p scenario
py=/usr/bin/python3
[ -x "$py" ] || py=python3

# The points are those of the game's 800 x 600 window, as the path on a virtual display
# finds them (the first mission's start view is the scenario's own).
E="Scenario Editor Screen"
steps=(
  "Main Menu@347,250" "PlayerName Dialog=Wren" "Main Menu@603,111"
  "Campaign Game Screen@400,230" "Game Mission Dialog@170,200" "Scenario Difficulty Dialog@319,480"
  "Multimedia Screen@400,560" "Objective Dialog@589,502"
  # The resource word; a worker, its build page, the house, free ground; the command centre
  # and its train button twice.
  "Game Screen#13" "Send Quick Message Dialog=food for me"
  "Game Screen@480,272" "Game Screen@26,452" "Game Screen@26,452" "Game Screen@40,62"
  "Game Screen@386,142" "Game Screen@26,452" "Game Screen@26,452"
  # Won: the end scene (Space), the Aftermath Screen, the Achievements Screen's Next.
  "Multimedia Screen#32" "Aftermath Screen@400,567" "Achievements Screen@709,515"
  # Editors, New Scenario; the Map tab's size list, Small, Make the map.
  "Main Menu@300,554" "Main Menu@603,111"
  "$E@423,481" "$E^" "$E@300,372" "$E@302,563"
  # The Terrain tab: Dark Forest, the largest brush, two clicks on the map.
  "$E@166,12" "$E@210,496" "$E@377,558" "$E@350,200" "$E@450,220"
  # The Players tab: two players. The Units tab: the Worker line, two on the map.
  "$E@278,12" "$E@146,513" "$E^" "$E@80,357"
  "$E@389,12" "$E@100,193" "$E@520,250" "$E@580,290"
  # The Triggers tab: New; a condition of 20 s; an instruction with its message; a victory
  # for player 1; Apply. A field is clicked twice (the first click after a list's line only
  # ends the list's hold on the keys), and a click on the tool panel's bare foot after typing
  # takes the keys back from it; the Enter that ends the typing is a new line in the
  # message, taken back by Backspace.
  "$E@500,36" "$E@112,201" "$E@56,412" "$E@195,480" "$E^" "$E@60,228" "$E@270,480" "$E@270,480" "$E=20"
  "$E@480,590" "$E@168,412" "$E@195,480" "$E^" "$E@60,438" "$E@300,540" "$E@300,540" "$E=Welcome to mytest" "$E#8"
  "$E@480,590" "$E@168,412" "$E@195,480" "$E^" "$E@60,291" "$E@372,480" "$E^" "$E@300,312" "$E@187,201"
  # Menu, Save As "mytest"; Menu, Test; back in the editor, Menu, Quit.
  "$E@768,24" "Scenario Menu Dialog@400,239" "Save Game Screen=mytest"
  "$E@768,24" "Scenario Menu Dialog@400,389" "Game Screen#16"
  "$E@768,24" "Scenario Menu Dialog@400,139"
  # Ctrl+C, the credits; Escape; Exit.
  "Main Menu#17+67" "Credits Screen#27" "Main Menu@40,565"
)
clicks=$(printf '%s;' "${steps[@]}")
rc=0
SKARN_BACKEND=null SKARN_TEST_CLICKS="${clicks%;}" timeout 180 ./skarnhold >"$work/out.txt" 2>"$work/err.txt" || rc=$?
cat "$work/out.txt"
[ "$rc" = 0 ] || { tail -20 "$work/err.txt"; echo "FAIL: exit code $rc"; exit 1; }
grep -qx 'clicked Main Menu at 40 565' "$work/out.txt" || { echo "FAIL: the path stopped before Exit"; exit 1; }
grep -q '^scene: end of campaign 1, scenario 1' "$work/err.txt" || { echo "FAIL: no end scene"; exit 1; }
# The player won both games, the mission and the test of the scenario.
[ "$(grep -c '^game over "You are victorious!"' "$work/out.txt")" = 2 ] || { echo "FAIL: the games did not end in victories"; exit 1; }
shown=$(sed -n 's/^on //p' "$work/out.txt" | grep -vx 'Blank Screen\|Status Screen' | paste -sd '|')
expected="Main Menu|PlayerName Dialog|Main Menu|Campaign Game Screen|Game Mission Dialog|Scenario Difficulty Dialog"
expected="$expected|Multimedia Screen|Objective Dialog|Game Screen|Send Quick Message Dialog|Game Screen"
expected="$expected|Multimedia Screen|Aftermath Screen|Achievements Screen|Main Menu|$E|Scenario Menu Dialog"
expected="$expected|Save Game Screen|$E|Scenario Menu Dialog|Game Screen|$E|Scenario Menu Dialog|Main Menu"
expected="$expected|Credits Screen|Main Menu"
[ "$shown" = "$expected" ] || { echo "FAIL: the screens came in the order $shown"; exit 1; }
. "$here/../../testing/newcomer_path_checks.sh"
check_newcomer_path_files "$tool" "$work"
rm -rf "$work"
echo "ok: headless, a new player played the campaign's first mission to its end, made, saved and tested a scenario in the editor, saw the credits and left by Exit with exit code 0"
