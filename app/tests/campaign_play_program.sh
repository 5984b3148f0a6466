#!/usr/bin/env bash
# Our own campaign as a newcomer plays it, in the real program on a virtual X display with
# real input: Main Menu, Single Player, Campaigns, the campaign map's one button, the mission
# map's first mission, the difficulty question; the beginning scene plays (its narration
# opened, its picture and texts drawn over the backdrop) until a click ends it; the game
# shows its objectives; the victory code wins it; the end scene plays; the Aftermath Screen
# shows the scenario's victory text; the Achievements Screen leads back to the menus, and the
# mission map then offers the second mission beside the first, done; the window manager's
# close ends the program with exit code 0.
#   campaign_play_program.sh GAME_DIR WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../testing/program_sandbox.sh" "$1" "$2"
"$py" -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }
[ -f campaign/xcam1.cpx ] && [ -f campaign/media/xc1s1_beg.mm ] || { echo "FAIL: the campaign is not installed"; exit 1; }

cat >"$work/run.sh" <<'EOS'
. "$TESTING/program_run.sh"
. "$TESTING/newcomer_steps.sh"
enter_as_new_player "Wren"
open_mission_map
TRIES=25 wait_for none bright $MISSION2 || stop "the mission map offers a second mission before the first is done"
first1=$(digest $MISSION_BUTTON1) first2=$(digest $MISSION_BUTTON2)
shot mission_map
play_first_mission_start
# The victory code on the chat line wins the game; the end scene follows.
for try in 1 2 3; do
  xdotool key Return
  sleep 0.5
  xdotool type --delay 60 "open skies"
  xdotool key Return
  said "^scene: end of campaign 1, scenario 1" 50 && break
  echo "try $try of the victory code did not end the game" >&2
  xdotool key Escape
done
finish_first_mission
second_mission_offered
close_window || stop "the program did not end with exit code 0"
EOS
TESTING="$here/../../testing" PY="$py" WORK="$work" \
  bash "$here/../../platform/smoke/with_xvfb.sh" -s "-screen 0 800x600x24" bash "$work/run.sh" ||
  { echo "FAIL: exit code $? (files in $work)" >&2; exit 1; }
cp "$work"/*.pnm "$work/.." 2>/dev/null || true
rm -rf "$work"
echo "ok: from the Main Menu the campaign map, the mission map and the difficulty question led to the first mission's beginning scene (narration, picture, texts); a press ended it, the game showed its objectives, the victory code won it, the end scene and the Aftermath Screen followed, and the mission map offered the second mission beside the first, done; the window closed"
