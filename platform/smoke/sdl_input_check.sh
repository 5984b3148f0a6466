#!/usr/bin/env bash
# Real input through the sdl backend, run inside xvfb-run on a 1280x1024 screen: the smoke
# program full screen at 640x480 is scaled by 2 and centred (32 pixels down), so screen point
# (640, 544) is logical (320, 256). Moves, a double click, typing and Escape come from xdotool.
set -u
smoke=$1
shift  # the rest goes to the smoke program
out=$(mktemp)
trap 'rm -f "$out"' EXIT
SKARN_BACKEND=sdl "$smoke" --popup --echo-input --ticks 0 "$@" >"$out" 2>&1 &
pid=$!
# Until the window is up and mapped, moves are lost: move back and forth until one arrives
# (a sanitizer build on a loaded machine can take half a minute to map its window).
seen=0
for _ in $(seq 1 600); do
  xdotool mousemove 100 100; sleep 0.05
  xdotool mousemove 640 544; sleep 0.05
  if grep -q "^move 0 320,256$" "$out"; then seen=1; break; fi
done
if [ $seen = 0 ]; then echo "no mouse move arrived"; cat "$out"; kill $pid; exit 1; fi
xdotool click --repeat 2 --delay 120 1
xdotool type a
xdotool key Escape
for _ in $(seq 1 200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
if kill -0 $pid 2>/dev/null; then echo "did not close"; cat "$out"; kill $pid; exit 1; fi
wait $pid; rc=$?
want="down 1 320,256
up 1 320,256
dbl 1 320,256
up 1 320,256
key 65 0,0
char 97 0,0
key 27 0,0
char 27 0,0"
got=$(grep -E "^(down|up|dbl|key|char) " "$out")
if [ "$got" != "$want" ] || [ $rc != 0 ]; then
  echo "exit $rc; got:"; echo "$got"; echo "want:"; echo "$want"; cat "$out"; exit 1
fi
echo "sdl input ok"
