#!/usr/bin/env bash
# The victory video in the real program on a virtual X display: a saved game whose trigger
# makes the player win at once, naming the game's own "victory" video, is loaded from the
# Main Menu by mouse. When the game ends the video shows full-size (doubled, centred): two
# grabs a second apart differ, and each equals a frame that the ffmpeg program decodes from
# the same file; at its end the Achievements Screen follows. Restart wins the game again, the
# video plays again, and Escape skips it at once. The window closes through the window
# manager's close request. Exit code 0.
#   video_program.sh GAME_DIR WORK_DIR SCENARIO_TESTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../testing/program_sandbox.sh" "$1" "$2"
"$py" -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }
command -v ffmpeg >/dev/null || { echo "ffmpeg not installed"; exit 77; }
[ -s avi/victory.avi ] || { echo "the game folder has no victory video" >&2; exit 1; }
mkdir -p savegame
env -u DISPLAY SKARN_BACKEND=null SKARN_TRIGGER_WIN_SAVE="$PWD/savegame/win.gax" SKARN_TRIGGER_WIN_VIDEO=victory "$3" \
  --gtest_filter=Trigger_Game.AWinTriggerEndsTheGameInItsFirstSecond >"$work/helper.txt" 2>&1 ||
  { echo "the saved game could not be written: $(tail -5 "$work/helper.txt")" >&2; exit 1; }
"$py" -c 'import numpy' 2>/dev/null || { echo "python3-numpy not installed"; exit 77; }
# Every frame of the video as the second decoder gives it, 320 x 240 in 24-bit colour.
ffmpeg -v error -i avi/victory.avi -f rawvideo -pix_fmt rgb24 "$work/frames.rgb"
[ "$(stat -c %s "$work/frames.rgb")" -gt $((10 * 320 * 240 * 3)) ] || { echo "ffmpeg decoded no frames" >&2; exit 1; }

cat >"$work/run.sh" <<'EOS'
. "$TESTING/program_run.sh" SKARN_CLOSE_AFTER_MS=120000
# The video's place: 320 x 240 doubled, centred in the 800 x 600 window.
VIDEO="80 60 720 540"
# The number of the decoded frame that the video's place shows (each of its pixels a square
# of four on the screen, every colour within 2 of the decoded one), else nothing.
video_frame() {
  xwd -root -silent | xwdtopnm 2>/dev/null | "$PY" -c '
import sys
import numpy as np
from PIL import Image
x0, y0, x1, y1 = map(int, sys.argv[2:6])
im = np.asarray(Image.open(sys.stdin.buffer).convert("RGB"), dtype=np.int16)[y0:y1, x0:x1]
if (im[0::2, 0::2] != im[1::2, 1::2]).any(): sys.exit(0)
grab = im[0::2, 0::2]
frames = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(-1, grab.shape[0], grab.shape[1], 3)
for n, f in enumerate(frames):
    if np.abs(f.astype(np.int16) - grab).max() <= 2:
        print(n)
        break' "$WORK/frames.rgb" $VIDEO
}
# Waits for a decoded frame on the screen other than the one given; prints its number.
wait_video_frame() {
  for _ in $(seq 1 "${TRIES:-150}"); do
    f=$(video_frame)
    if [ -n "$f" ] && [ "$f" != "${1:-}" ]; then echo "$f"; return 0; fi
    sleep 0.2
  done
  return 1
}
load_saved_game_as_new_player Xena
# The game is won in its first second; its victory video follows.
first=$(wait_video_frame) || stop "the victory video never showed a frame of its own"
shot video
TRIES=50 wait_video_frame "$first" >/dev/null || stop "the victory video stood still"
achievements_up() { wait_for all dark 200 200 700 450 && wait_for all bright 660 500 760 504; }
TRIES=100 achievements_up || stop "the victory video's end never showed the Achievements Screen"
shot achievements
# Restart: the game is won again and its video plays again; Escape skips it, and the
# Achievements Screen is up long before the six seconds of the video are over.
xdotool mousemove 569 515 click 1
TRIES=200 wait_video_frame >/dev/null || stop "the restarted game's victory video never showed"
xdotool key Escape
TRIES=15 achievements_up || stop "Escape did not skip the victory video"
close_window || stop "the program did not end with exit code 0"
grep -q "^video:" "$WORK/stderr.txt" && stop "the video was reported as not playable: $(grep '^video:' "$WORK/stderr.txt")"
exit 0
EOS
TESTING="$here/../../testing" PY="$py" WORK="$work" bash "$here/../../platform/smoke/with_xvfb.sh" \
  -s "-screen 0 800x600x24" env TESTING="$here/../../testing" PY="$py" WORK="$work" bash "$work/run.sh" ||
  { echo "FAIL: exit code $? (files in $work)" >&2; exit 1; }
rm -rf "$work"
echo "ok: a won game showed its victory video frame by frame as ffmpeg decodes it, then the Achievements Screen; played again, Escape skipped it; the window closed"
