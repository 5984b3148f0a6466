#!/usr/bin/env bash
# The Achievements Screen in the real program on a virtual X display, reached as a player
# reaches it: a saved game whose trigger makes the player win at once (written by the
# trigger tests' own helper) is loaded from the Main Menu by mouse; the game ends, and a
# few seconds later the Achievements Screen shows. Its tabs are clicked, the window is closed
# the way a window manager's close box does. Exit code 0.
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
wait_for all bright 68 438 72 442 || stop "the Main Menu never showed"
click_until 347 250 all dark 298 328 302 332 || stop "the name dialog never opened"
xdotool type --delay 50 "Xena"
xdotool key Return
wait_for all not_dark 298 328 302 332 || stop "the name dialog did not close"
# Single Player's Load Saved Game (the Load Saved Game Screen has nothing bright where the
# Single Player screen has its buttons), then OK on the one saved game.
click_until 603 286 none bright 641 496 777 535 || stop "the Load Saved Game Screen never showed"
click_until 178 568 some bright 762 3 794 19 || stop "OK on the Load Saved Game Screen loaded nothing"
shot game
# The game is won in its first second; a few seconds later the Achievements Screen: dark
# where the map was, its main button bright at the bottom right.
achievements_up() { wait_for all dark 200 200 700 450 && wait_for some bright 641 496 777 535; }
TRIES=150 achievements_up || stop "the game that ended never showed the Achievements Screen"
shot achievements
# The second tab shows other headers.
HEADERS="140 40 640 70"
before=$(digest $HEADERS)
xdotool mousemove 240 548 click 1
TRIES=50 wait_changed "$before" $HEADERS || stop "the second tab did not change the headers"
shot tab2
close_window || stop "the program did not end with exit code 0"
exit 0
EOS
TESTING="$here/../../testing" PY="$py" WORK="$work" bash "$here/../../platform/smoke/with_xvfb.sh" \
  -s "-screen 0 800x600x24" env TESTING="$here/../../testing" PY="$py" WORK="$work" bash "$work/run.sh" ||
  { echo "FAIL: exit code $? (files in $work)" >&2; exit 1; }
rm -rf "$work"
echo "ok: a game that ended at once showed the Achievements Screen; its tabs answered; the window closed"
