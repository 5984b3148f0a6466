# Sourced by the run scripts of the program tests on a virtual X display, after they started
# the program as `pid` and defined `stop MESSAGE`: looks at the screen and closes the window
# as a player and a window manager would. Needs PY (a python with Pillow) and TESTING.

# How many pixels of a rectangle (x0 y0 x1 y1) are bright, dark or in between.
count() {
  xwd -root -silent | xwdtopnm 2>/dev/null | "$PY" -c '
import sys
from PIL import Image
im = Image.open(sys.stdin.buffer).convert("RGB")
x0, y0, x1, y1 = map(int, sys.argv[2:6])
s = [sum(p) for p in im.crop((x0, y0, x1, y1)).getdata()]
kind = sys.argv[1]
print(sum(1 for v in s if (v > 400 if kind == "bright" else v < 150 if kind == "dark" else v >= 200)))' "$@"
}
# Waits (TRIES looks, a fifth of a second apart) until all of the rectangle is of a kind, or
# (with "some") any of it, or (with "none") none of it.
wait_for() {
  local need=$1; shift
  local total=$(( ($4 - $2) * ($5 - $3) ))
  for _ in $(seq 1 "${TRIES:-150}"); do
    n=$(count "$@")
    if [ "$need" = all ] && [ "$n" -ge "$total" ]; then return 0; fi
    if [ "$need" = some ] && [ "$n" -gt 0 ]; then return 0; fi
    if [ "$need" = none ] && [ "$n" = 0 ]; then return 0; fi
    sleep 0.2
  done
  return 1
}
# A digest of a rectangle of the screen (x0 y0 x1 y1), to tell whether it changed.
digest() {
  xwd -root -silent | xwdtopnm 2>/dev/null | "$PY" -c '
import sys, hashlib
from PIL import Image
im = Image.open(sys.stdin.buffer).convert("RGB")
print(hashlib.md5(im.crop(tuple(map(int, sys.argv[1:5]))).tobytes()).hexdigest())' "$@"
}
# Waits (TRIES looks) until a rectangle's digest differs from the one given.
wait_changed() {
  local before=$1; shift
  for _ in $(seq 1 "${TRIES:-100}"); do
    [ "$(digest "$@")" != "$before" ] && return 0
    sleep 0.2
  done
  return 1
}
# Clicks at x y until the screen answers as wait_for's arguments say (a click made while the
# window was still being mapped, or while the program was busy, is made again).
click_until() {
  local x=$1 y=$2; shift 2
  for _ in 1 2 3 4 5 6; do
    xdotool mousemove "$x" "$y" click 1
    if TRIES=15 wait_for "$@" 2>/dev/null; then return 0; fi
  done
  return 1
}
# The close box of a window manager: the program must end with exit code 0.
close_window() {
  local win
  win=$(xdotool search --name "Thalorix Vesk" | head -1)
  [ -n "$win" ] || stop "no window to close"
  for _ in 1 2 3 4 5; do
    "$PY" "$TESTING/wm_close.py" "$win"
    for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break 2; sleep 0.1; done
  done
  kill -0 $pid 2>/dev/null && stop "the close request did not end the program"
  wait $pid
}
# At 800 x 600, from the Main Menu to the Single Player page as a new player: the name typed
# in its dialog.
enter_as_new_player() {
  wait_for all bright 68 438 72 442 || stop "the Main Menu never showed"
  click_until 347 250 all dark 298 328 302 332 || stop "the name dialog never opened"
  xdotool type --delay 50 "$1"
  xdotool key Return
  wait_for all not_dark 298 328 302 332 || stop "the name dialog did not close"
  # The name leads to the Single Player page; a program that came back to the menu is asked again.
  TRIES=25 wait_for some bright 540 164 660 176 ||
    click_until 347 250 some bright 540 164 660 176 || stop "the Single Player page never showed"
}
# From a page of the Main Menu at 800 x 600, its Editors page (the page's third button drawn
# anew).
open_editors_page() {
  local before
  before=$(digest 441 208 765 248)
  xdotool mousemove 300 554 click 1
  TRIES=50 wait_changed "$before" 441 208 765 248 || stop "the Editors page never showed"
}
# At 800 x 600, from the Main Menu to a game alone as a new player starts one: the name
# typed in its dialog, the Single Player page, the setup screen's Start, the mini-map drawn.
start_game_as_new_player() {
  enter_as_new_player "$1"
  click_until 603 170 all dark 10 290 30 310 || stop "the setup screen never showed"
  xdotool mousemove 119 568 click 1
  # (the setup screen's close box is bright where the Game Screen has its menu button, and
  # it stays a few seconds while the civilisation's theme plays)
  wait_for_game_screen Start
}
# At 800 x 600, from the Main Menu into the one saved game of the saved-game folder as a new
# player loads it: the name typed in its dialog, Single Player's Load Saved Game, OK, the
# Game Screen's top bar.
load_saved_game_as_new_player() {
  wait_for all bright 68 438 72 442 || stop "the Main Menu never showed"
  click_until 347 250 all dark 298 328 302 332 || stop "the name dialog never opened"
  xdotool type --delay 50 "$1"
  xdotool key Return
  wait_for all not_dark 298 328 302 332 || stop "the name dialog did not close"
  # Single Player's Load Saved Game (the Load Saved Game Screen has nothing bright where the
  # Single Player screen has its buttons), then OK on the one saved game.
  click_until 603 286 none bright 641 496 777 535 || stop "the Load Saved Game Screen never showed"
  click_until 178 568 some bright 762 3 794 19 || stop "OK on the Load Saved Game Screen loaded nothing"
}
# At 800 x 600 in a game: F12 opens the Save Game Screen (the Game Screen's top bar goes), the
# name typed replaces the one it proposes, Enter saves the game as savegame/NAME.gax, and the
# Game Screen comes back.
save_game_by_f12() {
  local saves="$PWD/savegame"
  xdotool key F12
  TRIES=50 wait_for none bright 762 3 794 19 || stop "F12 opened no Save Game Screen"
  sleep 0.3
  xdotool type --delay 50 "$1"
  xdotool key Return
  for _ in $(seq 1 100); do [ -s "$saves/$1.gax" ] && break; sleep 0.2; done
  [ -s "$saves/$1.gax" ] || stop "no saved game $1 (the folder holds: $(ls "$saves"))"
  TRIES=100 wait_for some bright 762 3 794 19 || stop "the save did not go back to the game"
}
# At 800 x 600 in a game: the window manager's close request asks "Quit this game?", and Yes
# ends the program, with exit code 0.
quit_game_by_close_request() {
  local win
  win=$(xdotool search --name "Thalorix Vesk" | head -1)
  [ -n "$win" ] || stop "no window to close"
  "$PY" "$TESTING/wm_close.py" "$win"
  TRIES=50 wait_for some bright 200 270 600 300 || stop "the close request asked nothing"
  sleep 0.3
  xdotool mousemove 305 327 click 1
  for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && stop "Yes did not end the program"
  wait $pid || stop "the program ended with exit code $?"
}
# After a click that starts a game at 800 x 600 (named in the messages): the screen it came
# from left, the Game Screen's top bar and its mini-map drawn.
wait_for_game_screen() {
  TRIES=300 wait_for all bright 766 4 790 5 || stop "$1 did not leave its screen"
  TRIES=300 wait_for some bright 762 3 794 19 || stop "$1 did not reach the Game Screen"
  TRIES=100 wait_for some not_dark 604 432 796 596 || stop "the mini-map never showed after $1"
}
# At 800 x 600 in a game: F11 turns on the game clock at the top left (CLOCK), its white
# letters on top of what the map shows there (`clock_on` tells whether they show); unless
# asked for it only "shown", the clock is seen to run. F11 is pressed only while the clock is
# off: a key the screen was slow to take may come on later and turn a lit clock off again,
# and then it is pressed once more.
CLOCK="4 28 240 46"
clock_on() { [ "$(count bright $CLOCK)" -gt $((clock_plain + 60)) ]; }
show_clock() {
  xdotool mousemove 400 240
  clock_plain=$(count bright $CLOCK)
  for _ in 1 2 3; do
    for _ in 1 2 3 4 5; do
      clock_on && break
      xdotool key F11
      for _ in $(seq 1 40); do clock_on && break; sleep 0.2; done
    done
    clock_on || stop "F11 showed no clock"
    [ "${1:-}" = shown ] && return 0
    if TRIES=50 wait_changed "$(digest $CLOCK)" $CLOCK && clock_on; then return 0; fi
  done
  stop "the game's clock does not run"
}
