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
said() {
  for _ in $(seq 1 "${2:-150}"); do
    grep -q "$1" "$WORK/stderr.txt" && return 0
    kill -0 $pid 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}
MENU="68 438 72 442"
enter_as_new_player "Wren"
# Campaigns: the campaign map, its one campaign's caption in light letters under the button.
CAPTION="320 298 480 316"
click_until 603 111 some bright $CAPTION || stop "the campaign map shows no campaign"
shot campaign_map
# The campaign's button: the mission map, the first mission's caption under its button.
MISSION1="100 256 240 270"
click_until 400 230 some bright $MISSION1 || stop "the campaign's button opened no mission map"
TRIES=25 wait_for none bright 300 256 440 270 || stop "the mission map offers a second mission before the first is done"
BUTTON1="100 150 240 250" BUTTON2="330 150 470 250"
first1=$(digest $BUTTON1) first2=$(digest $BUTTON2)
shot mission_map
# The first mission asks the difficulty once; OK starts it, with its beginning scene.
DIALOG="300 120 500 140"
click_until 170 200 some bright $DIALOG || stop "the first mission asked no difficulty"
xdotool mousemove 319 480 click 1
said "^scene: beginning of campaign 1, scenario 1" || stop "no beginning scene"
said "^scene: 1 s-snd" || stop "the narration never started"
said "^scene: 4 s-txt" || stop "the scene's story text never came"
# The picture and both texts are drawn over the backdrop: the board's dark inside, the
# title's and the story's letters.
TRIES=50 wait_for some dark 300 140 500 250 || stop "the scene's picture was not drawn"
TRIES=50 wait_for some bright 100 372 700 420 || stop "the scene's text was not drawn"
shot scene
grep "^scene: .*cannot\|^scene: .*not a plain" "$WORK/stderr.txt" && stop "the scene reported a problem"
# A press ends the scene; the game starts with its objectives.
xdotool mousemove 400 560 click 1
wait_for_game_screen "the end of the beginning scene"
TRIES=50 wait_for some bright 140 120 530 135 || stop "the game showed no objectives"
shot objectives
before=$(digest 100 40 700 560)
xdotool mousemove 589 502 click 1
TRIES=50 wait_changed "$before" 100 40 700 560 || stop "OK did not close the objectives"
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
said "^scene: end of campaign 1, scenario 1" 5 || stop "the won game showed no end scene"
said "^scene: 3 s-txt" || stop "the end scene's title never came"
TRIES=50 wait_for some bright 100 372 700 420 || stop "the end scene's text was not drawn"
shot end_scene
# Space ends it: the Aftermath Screen with the scenario's victory text.
xdotool key space
TRIES=100 wait_for some bright 100 100 700 500 || stop "nothing followed the end scene"
shot aftermath
# Its button leads to the Achievements Screen, whose Next goes back to the menus.
before=$(digest 0 0 800 600)
xdotool mousemove 400 567 click 1
TRIES=50 wait_changed "$before" 0 0 800 600 || stop "the Aftermath Screen led nowhere"
shot achievements
click_until 709 515 all bright $MENU || stop "Next of the Achievements Screen did not lead to the menus"
# The mission map again: the first mission shows its done picture, the second is offered.
click_until 347 250 some bright 540 164 660 176 || stop "the Single Player page never showed again"
click_until 603 111 some bright $CAPTION || stop "the campaign map did not show again"
click_until 400 230 some bright $MISSION1 || stop "the mission map did not show again"
TRIES=50 wait_for some bright 300 256 440 270 || stop "the mission map offers no second mission"
TRIES=25 wait_changed "$first2" $BUTTON2 || stop "the second mission has no button"
TRIES=25 wait_changed "$first1" $BUTTON1 || stop "the first mission does not show it is done"
shot missions_after
close_window || stop "the program did not end with exit code 0"
EOS
TESTING="$here/../../testing" PY="$py" WORK="$work" \
  bash "$here/../../platform/smoke/with_xvfb.sh" -s "-screen 0 800x600x24" bash "$work/run.sh" ||
  { echo "FAIL: exit code $? (files in $work)" >&2; exit 1; }
cp "$work"/*.pnm "$work/.." 2>/dev/null || true
rm -rf "$work"
echo "ok: from the Main Menu the campaign map, the mission map and the difficulty question led to the first mission's beginning scene (narration, picture, texts); a press ended it, the game showed its objectives, the victory code won it, the end scene and the Aftermath Screen followed, and the mission map offered the second mission beside the first, done; the window closed"
