#!/usr/bin/env bash
# The launcher's window on a virtual X display, driven with real input: in a launcher folder
# of its own (the built data folder as Install/, a stand-in game in game/ that records where
# and how it was started), the skinned window appears centred, shaped by its outline and titled with the product name, with its first button, a click
# on that button starts the game and ends the launcher with 0; in a second run dragging the
# title bar moves the window at every step, and the window manager's close request ends it
# with 0 and no game started; in a third, Tab, the arrows and the pointer move the highlight,
# Shift+Ctrl+double-click shows the version text, Enter and Escape open and leave pages.
#   launcher_window_program.sh LAUNCHER DATA_DIR WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && command -v xwdtopnm >/dev/null ||
  { echo "xvfb-run, xdotool or netpbm missing"; exit 77; }
py=/usr/bin/python3
[ -x "$py" ] || py=python3
"$py" -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }
launcher=$1 data=$2 work=$3
rm -rf "$work"
mkdir -p "$work/game" "$work/run"
chmod 700 "$work/run"
cp -r "$data" "$work/Install"
rm -f "$work/Install/machine-registry.txt"
printf '[Software\\Quorvane\\Thalorix Vesk\\1.0]\n"Installed"=dword:00000002\n"Install Path"="%s"\n"Source Dir"="%s"\n' \
  "$work" "$work" >"$work/game/machine-registry.txt"
cat >"$work/game/skarnhold" <<'EOS'
#!/bin/sh
{ pwd; for a in "$@"; do printf '[%s]\n' "$a"; done; } > "$(dirname "$0")/started.txt"
EOS
chmod +x "$work/game/skarnhold"
printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"

cat >"$work/run.sh" <<'EOS'
set -u
cd "$WORK"
start() {
  SKARN_BACKEND=sdl SDL_AUDIODRIVER=dummy "$LAUNCHER" -DISABLEMUTEX "-DEBUG=$WORK" &
  pid=$!
}
stop() { echo "$1" >&2; kill $pid 2>/dev/null; wait $pid 2>/dev/null; exit 3; }
. "$TESTING/screen_probe.sh"
# On a 1024 x 768 desktop the 500 x 460 window lies at (262, 154); its first 240 x 60 button
# at (392, 324) of the screen. Before the launcher runs the screen is black.
empty=$(digest 392 324 632 384)

start
wait_changed "$empty" 392 324 632 384 || stop "the window never showed its first button"
win=$(xdotool search --name "Thalorix Vesk" | head -1)
[ -n "$win" ] || stop "no window titled with the product name"
geometry=$(xwininfo -id "$win" | "$PY" -c '
import sys
v = {}
for line in sys.stdin:
    k, _, rest = line.strip().partition(":")
    v[k] = rest.strip()
print(v["Absolute upper-left X"], v["Absolute upper-left Y"], v["Width"], v["Height"])')
[ "$geometry" = "262 154 500 460" ] || stop "the window is not centred at its picture's size: $geometry"
# Shaped by the outline file: the shape's extents are its rectangles' union, as read here.
want=$("$PY" -c '
import struct, sys
d = open(sys.argv[1], "rb").read()
size, kind, n = struct.unpack_from("<3I", d, 0)
rects = [struct.unpack_from("<4i", d, 32 + 16 * i) for i in range(n)]
l, t = min(r[0] for r in rects), min(r[1] for r in rects)
r, b = max(r[2] for r in rects), max(r[3] for r in rects)
print("%dx%d+%d+%d" % (r - l, b - t, l, t))' "$WORK/Install/product.rgn")
shape=$(xwininfo -shape -id "$win" | sed -n 's/^ *Window shape extents: *//p')
[ "$shape" = "$want" ] || stop "the window is not shaped by its outline: '$shape', not '$want'"
xprop -id "$win" WM_NAME | grep -q '"Thalorix Vesk"' || stop "the window's title is not the product name"
# The button's plate over the background: the skin's own pixels, not a blank window.
[ "$(count not_dark 392 324 632 384)" -gt 0 ] || stop "the first button is not drawn"
for _ in 1 2 3 4 5; do
  xdotool mousemove 512 354 click 1
  for _ in $(seq 1 30); do [ -s "$WORK/game/started.txt" ] && break 2; sleep 0.1; done
done
[ -s "$WORK/game/started.txt" ] || stop "the click on the first button started no game"
for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && stop "the launcher stayed open after starting the game"
wait $pid || { echo "the launcher ended with $? after starting the game" >&2; exit 3; }
[ "$(cat "$WORK/game/started.txt")" = "$WORK/game" ] || stop "the game started elsewhere or with parameters"
rm "$WORK/game/started.txt"

# Dragging the title bar by 50, 50 moves the window as far; then the close request ends the
# launcher with 0, and no game starts.
wait_for all dark 392 324 632 384 || stop "the first window did not go"
start
wait_changed "$(digest 392 324 632 384)" 392 324 632 384 || stop "the second window never showed"
win=$(xdotool search --name "Thalorix Vesk" | head -1)
place() { xwininfo -id "$win" | sed -n 's/^ *Absolute upper-left [XY]: *//p' | tr '\n' ' '; }
# Steps of one pace: each brings the pointer to the same place in the moved window, and each
# moves it on.
xdotool mousemove 400 165 mousedown 1 mousemove 450 215
for _ in $(seq 1 50); do [ "$(place)" = "312 204 " ] && break; sleep 0.1; done
[ "$(place)" = "312 204 " ] || stop "dragging the title bar left the window at $(place)"
for step in "500 265 362 254" "550 315 412 304"; do
  set -- $step
  xdotool mousemove "$1" "$2"
  for _ in $(seq 1 50); do [ "$(place)" = "$3 $4 " ] && break; sleep 0.1; done
  [ "$(place)" = "$3 $4 " ] || stop "a further drag step to $1 $2 left the window at $(place)"
done
xdotool mouseup 1
close_window
[ -e "$WORK/game/started.txt" ] && { echo "closing the window started the game" >&2; exit 3; }

# Keys, with the pointer resting off the buttons: Tab moves the highlight to the second
# button, Enter opens its page (its buttons replace the first page's), Escape is the last
# button: back to the first page, and from there out of the launcher with 0.
start
wait_changed "$(digest 392 324 632 384)" 392 324 632 384 || stop "the third window never showed"
xdotool mousemove 300 250
second=$(digest 392 389 632 449)
for _ in 1 2 3 4 5; do
  xdotool key Tab
  TRIES=15 wait_changed "$second" 392 389 632 449 && break
done
[ "$(digest 392 389 632 449)" != "$second" ] || stop "Tab did not move the highlight"
# Down moves it on to the third, Up back to the second; the pointer takes it to the fourth.
third=$(digest 392 454 632 514)
xdotool key Down
wait_changed "$third" 392 454 632 514 || stop "Down did not move the highlight"
lit=$(digest 392 454 632 514)
xdotool key Up
wait_changed "$lit" 392 454 632 514 || stop "Up did not move the highlight back"
fourth=$(digest 392 519 632 579)
xdotool mousemove 512 549
wait_changed "$fourth" 392 519 632 579 || stop "the pointer did not take the highlight"
xdotool mousemove 300 250
TRIES=3 wait_changed "$(digest 392 519 632 579)" 392 519 632 579 && stop "the highlight left with the pointer"
xdotool mousemove 512 420
# Shift+Ctrl+double-click shows the version text in a box of its own, titled like the window.
win=$(xdotool search --name "Thalorix Vesk" | head -1)
xdotool mousemove 300 560 keydown shift keydown ctrl click --repeat 2 --delay 60 1 keyup ctrl keyup shift
box=
for _ in $(seq 1 50); do
  box=$(xdotool search --name "Thalorix Vesk" | grep -vx "$win" | head -1)
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || stop "Shift+Ctrl+double-click showed no version box"
"$PY" "$TESTING/wm_close.py" "$box"
for _ in $(seq 1 50); do xdotool search --name "Thalorix Vesk" | grep -qx "$box" || break; sleep 0.1; done
xdotool search --name "Thalorix Vesk" | grep -qx "$box" && stop "the version box did not close"
# The keyboard goes back to the launcher, as a window manager gives it back.
xdotool windowfocus --sync "$win"
xdotool mousemove 300 250
xdotool key Up key Down
# The first button's look once both keys are taken (a slow build takes them a while after).
first=$(digest 392 324 632 384)
for _ in $(seq 1 50); do
  sleep 0.2
  now=$(digest 392 324 632 384)
  [ "$now" = "$first" ] && break
  first=$now
done
xdotool key Return
wait_changed "$first" 392 324 632 384 || stop "Enter did not open the second button's page"
xdotool key Escape
for _ in $(seq 1 50); do [ "$(digest 392 324 632 384)" = "$first" ] && break; sleep 0.1; done
[ "$(digest 392 324 632 384)" = "$first" ] || stop "Escape did not go back to the first page"
xdotool key Escape
for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && stop "Escape on the first page did not end the launcher"
wait $pid || { echo "the launcher ended with $? after Escape" >&2; exit 3; }
[ -e "$WORK/game/started.txt" ] && { echo "the keys started the game" >&2; exit 3; }
exit 0
EOS
LSAN_OPTIONS="suppressions=$work/lsan.supp" XDG_RUNTIME_DIR="$work/run" \
  bash "$here/../../platform/smoke/with_xvfb.sh" -s "-screen 0 1024x768x24" \
  env TESTING="$here/../../testing" PY="$py" WORK="$work" LAUNCHER="$launcher" bash "$work/run.sh" ||
  { echo "FAIL: exit code $? (files in $work)" >&2; exit 1; }
echo "ok: the launcher's window starts the game from its first button and closes on request"
