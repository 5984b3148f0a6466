#!/usr/bin/env bash
# The launcher starts the real game: in a launcher folder of its own (the built data folder as
# Install/, a copy of the built game folder as game/, recorded as installed there), the first
# button of the skinned window starts skarnhold, the launcher ends with 0, the game shows its
# Main Menu and ends on the window manager's close request.
#   launcher_game_program.sh LAUNCHER DATA_DIR GAME_DIR WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
launcher=$1 data=$2
. "$here/../../testing/program_sandbox.sh" "$3" "$4"
"$py" -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }
cp -r "$data" "$work/Install"
rm -f "$work/Install/machine-registry.txt"
printf '[Software\\Quorvane\\Thalorix Vesk\\1.0]\n"Installed"=dword:00000002\n"Install Path"="%s"\n"Source Dir"="%s"\n' \
  "$work" "$work" >"$work/game/machine-registry.txt"

cat >"$work/run.sh" <<'EOS'
set -u
cd "$WORK"
# Other copies of the game may run on this machine: the locks are not asked.
SKARN_BACKEND=sdl SDL_AUDIODRIVER=dummy "$LAUNCHER" -DISABLEMUTEX "-DEBUG=$WORK" 2>"$WORK/launcher.txt" &
pid=$!
stop() { echo "$1" >&2; kill $pid 2>/dev/null; [ -n "${game:-}" ] && kill "$game" 2>/dev/null; exit 3; }
. "$TESTING/screen_probe.sh"
# On the 800 x 600 desktop the 500 x 460 window lies at (150, 70); its first button at
# (280, 240). The game then fills the desktop.
wait_for some not_dark 280 240 520 300 || stop "the launcher's window never showed its first button"
for _ in 1 2 3 4 5; do
  xdotool mousemove 400 270 click 1
  for _ in $(seq 1 30); do kill -0 $pid 2>/dev/null || break 2; sleep 0.1; done
done
kill -0 $pid 2>/dev/null && stop "the first button did not end the launcher"
wait $pid || stop "the launcher ended with $?"
wait_for all bright 68 438 72 442 || stop "the game's Main Menu never showed"
win=$(xdotool search --name "Thalorix Vesk" | head -1)
game=$(xdotool getwindowpid "$win")
[ "$(readlink "/proc/$game/cwd")" = "$WORK/game" ] || stop "the game runs in $(readlink "/proc/$game/cwd")"
for _ in 1 2 3 4 5; do
  "$PY" "$TESTING/wm_close.py" "$win"
  for _ in $(seq 1 50); do kill -0 "$game" 2>/dev/null || break 2; sleep 0.1; done
done
kill -0 "$game" 2>/dev/null && stop "the close request did not end the game"
exit 0
EOS
TESTING="$here/../../testing" PY="$py" WORK="$work" LAUNCHER="$launcher" \
  bash "$here/../../platform/smoke/with_xvfb.sh" -s "-screen 0 800x600x24" bash "$work/run.sh" ||
  { echo "FAIL: exit code $? (files in $work)" >&2; exit 1; }
rm -rf "$work"
echo "ok: the launcher's first button started the game, which showed its Main Menu and closed on request"
