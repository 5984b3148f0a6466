#!/usr/bin/env bash
# Talking and dealing in a game alone, in the real program on a virtual X display with real
# input: the chat button opens the Send Message Dialog, a typed line and Enter show in its
# history, Escape goes back to the game; the diplomacy button opens the Diplomacy Dialog,
# where the player makes the computer player an ally and OKs; opened again it shows the
# alliance. A close request and Yes end the program with exit code 0.
#   chat_program.sh GAME_DIR WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../testing/program_sandbox.sh" "$1" "$2"
"$py" -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }
# A new player: a player file another test left in the built folder is not this run's.
rm -f player.nfx

cat >"$work/run.sh" <<'EOS'
. "$TESTING/program_run.sh"
start_game_as_new_player Xena
# The chat button (590, 1): the small Send Message Dialog, 595 x 548, in the middle; its
# history from 185 to 341 below the dialog's top.
HISTORY="142 213 638 365"
before=$(digest $HISTORY)
xdotool mousemove 610 11 click 1
TRIES=50 wait_changed "$before" $HISTORY || stop "the chat button opened nothing"
sleep 0.5
empty=$(count bright $HISTORY)
xdotool type --delay 50 "hello there"
xdotool key Return
n=0
for _ in $(seq 1 50); do n=$(count bright $HISTORY); [ "$n" -gt $((empty + 30)) ] && break; sleep 0.2; done
[ "$n" -gt $((empty + 30)) ] || stop "the typed line did not show in the history ($empty, then $n bright pixels)"
shot chat
chatting=$(digest $HISTORY)
xdotool key Escape
TRIES=50 wait_changed "$chatting" $HISTORY || stop "Escape did not close the chat dialog"
# The diplomacy button (632, 1): the dialog at (22, 63); the computer player's row at
# 136 + 30 in it, its ally radio at 352 and OK at (42, 423).
ALLY="376 231 402 257"
before=$(digest $ALLY)
xdotool mousemove 652 11 click 1
TRIES=50 wait_changed "$before" $ALLY || stop "the diplomacy button opened nothing"
sleep 0.5
neutral=$(digest $ALLY)
xdotool mousemove 389 244 click 1
TRIES=25 wait_changed "$neutral" $ALLY || stop "the ally radio did not take the click"
# Away from the radio, so that no rollover look counts.
xdotool mousemove 652 11
sleep 0.5
allied=$(digest $ALLY)
shot diplomacy
xdotool mousemove 172 501 click 1
TRIES=50 wait_changed "$allied" $ALLY || stop "OK did not close the dialog"
sleep 1
closed=$(digest $ALLY)
xdotool mousemove 652 11 click 1
TRIES=50 wait_changed "$closed" $ALLY || stop "the diplomacy button did not open the dialog again"
sleep 0.5
[ "$(digest $ALLY)" = "$allied" ] || stop "the reopened dialog does not show the alliance"
xdotool key Escape
TRIES=50 wait_changed "$allied" $ALLY || stop "Escape did not close the diplomacy dialog"
# The window manager's close request asks; Yes ends the program.
quit_game_by_close_request
EOS
TESTING="$here/../../testing" PY="$py" WORK="$work" \
  bash "$here/../../platform/smoke/with_xvfb.sh" -s "-screen 0 800x600x24" bash "$work/run.sh" ||
  { echo "FAIL: exit code $? (files in $work)" >&2; exit 1; }
cp "$work"/*.pnm "$work/.." 2>/dev/null; rm -rf "$work"
echo "ok: the chat dialog showed the typed line and closed on Escape; the diplomacy dialog made the computer player an ally and showed it when opened again; the close request and Yes ended the program"
