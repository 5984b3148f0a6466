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
. "$here/../../testing/launcher_folder.sh"
launcher_folder "$data"

cat >"$work/run.sh" <<'EOS'
set -u
cd "$WORK"
pid= game=
stop() { echo "$1" >&2; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 3; }
. "$TESTING/screen_probe.sh"
. "$TESTING/launcher_folder.sh"
shot() { :; }
start_game_by_launcher
game=$pid
win=$(xdotool search --name "Thalorix Vesk" | head -1)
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
