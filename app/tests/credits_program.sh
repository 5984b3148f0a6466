#!/usr/bin/env bash
# The credits in the real program on a virtual X display with real input: Ctrl+C at the Main
# Menu shows the Credits Screen, whose text rises over its backdrop; Escape brings a new Main
# Menu; the window manager's close request ends the program with exit code 0.
#   credits_program.sh GAME_DIR WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../testing/program_sandbox.sh" "$1" "$2"
"$py" -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }

cat >"$work/run.sh" <<'EOS'
set -u
SKARN_BACKEND=sdl SDL_AUDIODRIVER=dummy ./skarnhold 2>"$WORK/stderr.txt" &
pid=$!
shot() { xwd -root -silent | xwdtopnm 2>/dev/null >"$WORK/$1.pnm" || true; }
stop() {
  echo "$1" >&2; shot failed; kill $pid 2>/dev/null
  for _ in $(seq 1 30); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -9 $pid 2>/dev/null; wait $pid 2>/dev/null; exit 3
}
. "$TESTING/screen_probe.sh"
MENU="68 438 72 442"
# The text window of the credits (300, 131, 500 x 310) on its light board.
WINDOW="300 131 800 441"
wait_for all bright $MENU || stop "the Main Menu never showed"
xdotool mousemove 400 300 key ctrl+c
TRIES=50 wait_for none bright $MENU || stop "Ctrl+C did not leave the Main Menu"
TRIES=50 wait_for some bright 310 140 790 430 || stop "the credits show no light board"
before=$(digest $WINDOW)
TRIES=100 wait_changed "$before" $WINDOW || stop "the credits text does not rise"
sleep 2
shot credits
[ "$(count dark $WINDOW)" -gt 100 ] || stop "no dark letters in the credits window"
xdotool key Escape
TRIES=50 wait_for all bright $MENU || stop "Escape did not bring the Main Menu back"
close_window
EOS
TESTING="$here/../../testing" PY="$py" WORK="$work" \
  bash "$here/../../platform/smoke/with_xvfb.sh" -s "-screen 0 800x600x24" bash "$work/run.sh" ||
  { echo "FAIL: exit code $? (files in $work)" >&2; exit 1; }
cp "$work"/*.pnm "$work/.." 2>/dev/null
rm -rf "$work"
echo "ok: Ctrl+C showed the credits rising over their backdrop, Escape went back to the Main Menu, and the close request ended the program"
