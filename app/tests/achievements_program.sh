#!/usr/bin/env bash
# The Achievements Screen in the real program on a virtual X display, reached as a player
# reaches it: a saved game whose trigger makes the player win at once (written by the
# trigger tests' own helper) is loaded from the Main Menu by mouse; the game ends, and a
# few seconds later the Achievements Screen shows. Its tabs are clicked, Restart plays the
# game again, the window is closed the way a window manager's close box does. Exit code 0.
#   achievements_program.sh GAME_DIR WORK_DIR SCENARIO_TESTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../testing/program_sandbox.sh" "$1" "$2"
"$py" -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }
mkdir -p savegame
env -u DISPLAY SKARN_BACKEND=null SKARN_TRIGGER_WIN_SAVE="$PWD/savegame/win.gax" "$3" \
  --gtest_filter=Trigger_Game.AWinTriggerEndsTheGameInItsFirstSecond >"$work/helper.txt" 2>&1 ||
  { echo "the saved game could not be written: $(tail -5 "$work/helper.txt")" >&2; exit 1; }
[ -s savegame/win.gax ] || { echo "no saved game written" >&2; exit 1; }

cat >"$work/run.sh" <<'EOS'
set -u
SKARN_BACKEND=sdl SDL_AUDIODRIVER=dummy SKARN_CLOSE_AFTER_MS=120000 ./skarnhold 2>"$WORK/stderr.txt" &
pid=$!
shot() { xwd -root -silent | xwdtopnm 2>/dev/null >"$WORK/$1.pnm" || true; }
stop() {
  echo "$1" >&2; shot failed; kill $pid 2>/dev/null
  for _ in $(seq 1 30); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -9 $pid 2>/dev/null; wait $pid 2>/dev/null; exit 3
}
. "$TESTING/screen_probe.sh"
load_saved_game_as_new_player Xena
shot game
# The game is won in its first second; a few seconds later the Achievements Screen: dark
# where the map was, the face of its main button bright at the bottom right (where the Game
# Screen has its mini-map, whose bright view frame and a map not yet drawn once looked alike).
achievements_up() { wait_for all dark 200 200 700 450 && wait_for all bright 660 500 760 504; }
TRIES=150 achievements_up || stop "the game that ended never showed the Achievements Screen"
shot achievements
# The two main buttons stand apart, and their texts (dark-edged) keep off the ends of their
# faces. Each tab's label is drawn on its face: the faces are not bright inside their edges,
# the labels are (tab 1 is current and lighter; the game clock redraws under itself every
# second, which once painted the faces over the labels).
sleep 1.5
TRIES=10 wait_for all dark 637 500 641 518 || stop "the Restart and main buttons overlap"
TRIES=10 wait_for none dark 648 503 660 518 || stop "the main button's text is too wide for its face"
TRIES=10 wait_for none dark 508 503 530 518 || stop "the Restart text is too wide for its face"
for tab in 2 3 4 5 6; do
  x0=$(( 86 + 108 * (tab - 1) + 6 ))
  TRIES=10 wait_for some bright $x0 556 $(( x0 + 80 )) 573 || stop "the label of tab $tab is not drawn"
done
# The second tab shows other headers.
HEADERS="140 40 640 70"
before=$(digest $HEADERS)
xdotool mousemove 240 548 click 1
TRIES=50 wait_changed "$before" $HEADERS || stop "the second tab did not change the headers"
shot tab2
# Restart plays the saved game again: the map shows, the trigger wins it again, and the
# Achievements Screen comes back.
xdotool mousemove 569 515 click 1
TRIES=100 wait_for some not_dark 200 200 700 450 || stop "Restart did not start the game again"
shot restarted
TRIES=150 achievements_up || stop "the restarted game never showed the Achievements Screen"
close_window || stop "the program did not end with exit code 0"
exit 0
EOS
TESTING="$here/../../testing" PY="$py" WORK="$work" bash "$here/../../platform/smoke/with_xvfb.sh" \
  -s "-screen 0 800x600x24" env TESTING="$here/../../testing" PY="$py" WORK="$work" bash "$work/run.sh" ||
  { echo "FAIL: exit code $? (files in $work)" >&2; exit 1; }
rm -rf "$work"
echo "ok: a game that ended at once showed the Achievements Screen with its labels and buttons apart; its tabs answered; Restart played it again; the window closed"
