#!/usr/bin/env bash
# The screen with every control, run by panel-demo on the sdl backend inside a virtual X
# display of 1280x1024: full screen at 640x480 it is scaled by 2 and centred (32 pixels
# down), so logical (x, y) is screen (2x, 2y + 32). Its first picture must equal the golden
# one; then real clicks and keys from xdotool must give the controls' notifications.
set -u
demo=$1
golden=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/out.txt
SKARN_BACKEND=sdl "$demo" --popup --snapshot "$work/shot.bmp" >"$out" 2>&1 &
pid=$!
fail() { echo "$1"; echo "--- output:"; cat "$out"; kill $pid 2>/dev/null; exit 1; }
for _ in $(seq 1 200); do grep -q "^snapshot" "$out" && break; sleep 0.05; done
grep -q "^snapshot" "$out" || fail "the screen was never painted"
cmp -s "$work/shot.bmp" "$golden" || fail "the screen differs from its golden picture"
at() { echo $(($1 * 2)) $(($2 * 2 + 32)); }
click() { xdotool mousemove $(at "$1" "$2"); sleep 0.1; xdotool click 1; sleep 0.15; }
wait_for() {
  for _ in $(seq 1 100); do grep -qF "$1" "$out" && return 0; sleep 0.05; done
  fail "missing: $1"
}
# Until the window is mapped moves are lost: move and click the OK button until it answers.
for _ in $(seq 1 40); do
  click 80 65
  grep -qF "action ok 1 1 0" "$out" && break
done
wait_for "action ok 1 1 0"
click 30 110
wait_for "action check 1 1 0"
click 380 231
wait_for "action input 1 0 0"
xdotool type x; sleep 0.1
xdotool key Return; sleep 0.1
wait_for "action input 0 0 0"
click 380 261
wait_for "action edit 3 0 0"
xdotool type ab; sleep 0.1
xdotool key Tab; sleep 0.15
wait_for "action edit 4 0 0"
click 471 191
wait_for "action drop 1 0 0"
# The open list lies below the text row: its third line.
click 360 246
wait_for "action drop 0 0 0"
click 560 445
wait_for "action quit 1 99 0"
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
kill -0 $pid 2>/dev/null && fail "the demo did not close"
wait $pid || fail "the demo failed"
echo "panel demo under a virtual display ok"
