#!/usr/bin/env bash
# The game program on a virtual X display, driven with real input as a player would: the
# Main Menu's Single Player button (a new player is asked for a name first), its Random
# Map Game, then on the setup screen the opponents list opened and four opponents chosen
# (a fifth row appears), Escape back to the Main Menu, and the window closed
# the way a window manager's close box does. Exit code 0, and the profile keeps the name.
#   setup_program.sh GAME_DIR WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../testing/program_sandbox.sh" "$1" "$2"
"$py" -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }

cat >"$work/run.sh" <<'EOS'
set -u
SKARN_BACKEND=sdl SDL_AUDIODRIVER=dummy SKARN_CLOSE_AFTER_MS=170000 ./skarnhold &
pid=$!
stop() { echo "$1" >&2; kill $pid 2>/dev/null; wait $pid 2>/dev/null; exit 3; }
. "$TESTING/screen_probe.sh"
# The Main Menu is up: the Settings emblem is drawn.
wait_for all bright 68 438 72 442 || stop "the Main Menu never showed"
# Single Player asks a new player's name over the wall.
click_until 347 250 all dark 298 328 302 332 || stop "the name dialog never opened"
xdotool type --delay 50 "Xena"
xdotool key Return
wait_for all not_dark 298 328 302 332 || stop "the name dialog did not close"
# Random Map Game: the setup screen's dark board replaces the wall on the left.
click_until 603 170 all dark 10 290 30 310 || stop "the setup screen never showed"
# Three players: the fifth row's civilization list is not there.
wait_for none bright 245 210 360 226 || stop "a fifth row before opponents were chosen"
# The opponents list opens below its arrow; its line "4" chooses four opponents.
click_until 772 212 some bright 618 292 632 306 || stop "the opponents list did not open"
click_until 624 299 some bright 245 210 360 226 || stop "choosing four opponents showed no fifth row"
# Escape is the Cancel button's key: back to the Main Menu.
for _ in 1 2 3 4 5; do
  xdotool key Escape
  if TRIES=15 wait_for all not_dark 10 290 30 310 2>/dev/null; then break; fi
done
wait_for all bright 68 438 72 442 || stop "Escape did not go back to the Main Menu"
close_window
EOS
TESTING="$here/../../testing" PY="$py" bash "$here/../../platform/smoke/with_xvfb.sh" -s "-screen 0 800x600x24" \
  env TESTING="$here/../../testing" PY="$py" bash "$work/run.sh" || { echo "FAIL: exit code $? (files in $work)" >&2; exit 1; }
"$py" -c '
import sys, zlib
names = zlib.decompress(open("player.nfx", "rb").read(), -15)
sys.exit(0 if b"Xena" in names else 1)' || { echo "FAIL: player.nfx does not hold the new name" >&2; exit 1; }
echo "ok: the single-player setup screen from the Main Menu and back"
