#!/usr/bin/env bash
# A game alone in the real program on a virtual X display, driven with real input as a
# player would: Main Menu, Single Player (a new player gives a name), Random Map Game, Start;
# on the Game Screen the game is played by mouse: saved through the Menu Dialog, a unit
# clicked and sent away by a right click, the command centre clicked and its train button
# pressed, a house placed from a builder's build page, saved again; a market placed from the
# second build page, a research begun from the centre's button, ore sold from the finished
# market's button, the units boxed and sent to a resource, then (the map revealed by a word
# in the chat line) sent from the mini-map's view onto an enemy's object;
# the view scrolls by the arrow keys and at the window's edges; the game is left for the Main
# Menu, loaded from the Load Saved Game Screen and saved once more;
# the window is closed the way a window manager's close box does. Exit code 0. The outcomes
# are read from the saved games by the game's own loader (the app tests' summary of a saved
# game), which also tells where on the window the unit and the buttons are.
# With SHORT 1 the game is only started, scrolled and closed.
#   game_alone_program.sh GAME_DIR WORK_DIR APP_TESTS [SHORT]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../testing/program_sandbox.sh" "$1" "$2"
"$py" -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }

cat >"$work/run.sh" <<'EOS'
set -u
SKARN_BACKEND=sdl SDL_AUDIODRIVER=dummy SKARN_CLOSE_AFTER_MS=400000 ./skarnhold 2>"$WORK/stderr.txt" &
pid=$!
shot() { xwd -root -silent | xwdtopnm 2>/dev/null >"$WORK/$1.pnm" || true; }
# The Game Screen asks before it closes: a program that has not ended a moment later is killed.
stop() {
  echo "$1" >&2; shot failed; kill $pid 2>/dev/null
  for _ in $(seq 1 30); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -9 $pid 2>/dev/null; wait $pid 2>/dev/null; exit 3
}
. "$TESTING/screen_probe.sh"
# The Game Screen is up: its menu button stands at the top right (dark on the other screens),
# and the mini-map's frame below (where the Load Saved Game Screen has its Cancel button).
game_screen_up() {
  TRIES=${1:-300} wait_for some bright 762 3 794 19 && TRIES=${1:-300} wait_for some not_dark 604 432 796 596
}
wait_for all bright 68 438 72 442 || stop "the Main Menu never showed"
click_until 347 250 all dark 298 328 302 332 || stop "the name dialog never opened"
xdotool type --delay 50 "Xena"
xdotool key Return
wait_for all not_dark 298 328 302 332 || stop "the name dialog did not close"
click_until 603 170 all dark 10 290 30 310 || stop "the setup screen never showed"
# Start: the civilisation theme plays (about three seconds, the setup screen stays), then
# the world is made and the Game Screen comes up: the top edge of its menu button is bright
# where the setup screen's close box leaves the row dark.
xdotool mousemove 119 568 click 1
TRIES=300 wait_for all bright 766 4 790 5 || stop "Start did not leave the setup screen"
game_screen_up || stop "Start did not reach the Game Screen"
sleep 2
shot game
# Scrolling by keys and by resting the pointer at the window's edge moves the view (and
# back again).
scroll_checks() {
  MAP="0 60 800 420"
  before=$(digest $MAP)
  xdotool mousemove 400 240 keydown Right sleep 1.5 keyup Right
  TRIES=50 wait_changed "$before" $MAP || stop "the arrow key did not scroll the view"
  xdotool keydown Left sleep 1.5 keyup Left
  before=$(digest $MAP)
  xdotool mousemove 799 240 sleep 1.5 mousemove 400 240
  TRIES=50 wait_changed "$before" $MAP || stop "the right edge did not scroll the view"
  xdotool mousemove 0 240 sleep 1.5 mousemove 400 240
  shot scrolled
}
# The short form (the sanitizer build, where the program runs too slowly to be played by
# mouse in time): the Game Screen scrolls, and the window closes.
if [ "${SHORT:-0}" = 1 ]; then
  scroll_checks
  close_window
  exit 0
fi

# ---- by mouse ----
SAVES="$PWD/savegame"
# The menu button at the top right, then a button of the Menu Dialog (centred on the screen).
menu() {
  before=$(digest 260 137 576 463)
  xdotool mousemove 778 11 click 1
  TRIES=50 wait_changed "$before" 260 137 576 463 || stop "the menu button opened no Menu Dialog"
  sleep 0.3
  xdotool mousemove 408 "$1" click 1
}
# Saves through the Menu Dialog and the Save Game Screen; waits for the file and the game.
save_as() {
  # A busy program may miss the click on Save (the dialog stays: Escape closes it) or the
  # typed name (the Save Game Screen stays): each is made again.
  local try
  for try in 1 2 3; do
    menu 218
    # The Save Game Screen, which has no menu button at the top right.
    TRIES=50 wait_for none bright 762 3 794 19 && break
    [ "$try" = 3 ] && stop "Save opened no Save Game Screen"
    echo "try $try: Save opened no Save Game Screen" >&2
    xdotool key Escape
    game_screen_up 50 || true
  done
  for try in 1 2; do
    sleep 0.3
    # The box holds the game's last name: cleared first.
    xdotool key --delay 30 End $(printf 'BackSpace %.0s' $(seq 1 20))
    xdotool type --delay 50 "$1"
    xdotool key Return
    for _ in $(seq 1 100); do [ -s "$SAVES/$1.gax" ] && break; sleep 0.2; done
    [ -s "$SAVES/$1.gax" ] && break
    TRIES=1 wait_for none bright 762 3 794 19 || break
    echo "try $try: the typed name saved nothing" >&2
  done
  [ -s "$SAVES/$1.gax" ] || stop "no saved game $1"
  game_screen_up 100 || stop "the save did not go back to the game"
  sleep 0.5
}
summary() {
  env -u DISPLAY SKARN_BACKEND=null SKARN_SAVED_GAME_SUMMARY="$SAVES/$1.gax" "$APP_TESTS" --gtest_filter=Game_By_Mouse.SummaryOfASavedGame \
    >"$WORK/$1.txt" 2>&1 || stop "the summary of $1 failed: $(tail -5 "$WORK/$1.txt")"
}
field() { awk -v k="$2" '$1 == "click" && $2 == k { print $3, $4, $5, $6 }' "$WORK/$1.txt"; }
# "prototype x y queued target state" of an object of the player.
object() { awk -v id="$2" '$1 == "object" && $2 == id { print $3, $4, $5, $6, $7, $8 }' "$WORK/$1.txt"; }
stock() { awk '$1 == "stock" { print $2, $3, $4, $5 }' "$WORK/$1.txt"; }
gathered() { awk '$1 == "gathered" { print $2, $3, $4, $5 }' "$WORK/$1.txt"; }
research_state() { awk -v r="$2" '$1 == "research" && $2 == r { print $3 }' "$WORK/$1.txt"; }

# The keypad's plus makes the game run faster (1.5 to 2.0): the waits for training,
# research and building below are shorter.
xdotool mousemove 400 240 key KP_Add
sleep 0.3
save_as before
summary before
echo "game speed $(awk '$1 == "speed" { print $2 }' "$WORK/before.txt")" >&2
read -r unit ux uy <<<"$(field before unit)"
read -r gx gy <<<"$(field before ground)"
read -r centre cx cy <<<"$(field before centre)"
read -r tx ty <<<"$(field before train)"
[ -n "$unit" ] && [ -n "$gx" ] && [ -n "$centre" ] && [ -n "$tx" ] || stop "the summary shows no unit, centre or train button"
# Select the unit, send it beside itself, select the command centre and press its train button;
# the unit has begun to walk when the next save is made (it stood still before).
xdotool mousemove "$ux" "$uy" click 1 sleep 0.5 mousemove "$gx" "$gy" click 3 sleep 0.5
xdotool mousemove "$cx" "$cy" click 1 sleep 0.5 mousemove "$tx" "$ty" click 1 sleep 0.5
# A builder, its build page, the house, and a click on free ground places the house. Each
# click waits for the command area to answer; a try that placed nothing (a busy program took
# a click before its panel had changed, or the builder had walked) is made again with the
# points of the game as it was then saved, and its saved game is removed.
panel_click() {
  local before; before=$(digest 0 432 600 600)
  xdotool mousemove "$1" "$2" click 1
  TRIES=25 wait_changed "$before" 0 432 600 600 || true
}
points=before
for try in 1 2 3; do
  read -r builder bx by <<<"$(field $points builder)"
  read -r px py _ <<<"$(field $points build)"
  read -r hx hy _ <<<"$(field $points house)"
  read -r sx sy _ <<<"$(field $points site)"
  [ -n "$builder" ] && [ -n "$px" ] && [ -n "$hx" ] && [ -n "$sx" ] || stop "the summary shows no builder, build page, house or site"
  panel_click "$bx" "$by"
  panel_click "$px" "$py"
  xdotool mousemove "$hx" "$hy" click 1 sleep 0.5 mousemove "$sx" "$sy" click 1 sleep 0.5
  sleep 1
  save_as "after$try"
  summary "after$try"
  houses() { awk '$1 == "object" && $3 == 70' "$WORK/$1.txt" | wc -l; }
  if [ "$(houses "after$try")" -gt "$(houses before)" ] || [ "$try" = 3 ]; then break; fi
  echo "try $try placed no house" >&2
  rm -f "$SAVES/after$try.gax"
  points="after$try"
  xdotool key Escape
  sleep 0.5
done
cp "$WORK/after$try.txt" "$WORK/after.txt"
read -r _ ux0 uy0 _ <<<"$(object before "$unit")"
read -r _ ux1 uy1 _ <<<"$(object after "$unit")"
"$PY" -c 'import sys; a = list(map(float, sys.argv[1:])); sys.exit(0 if abs(a[2] - a[0]) + abs(a[3] - a[1]) > 0.05 else 1)' \
  "$ux0" "$uy0" "$ux1" "$uy1" || stop "the unit did not move ($ux0 $uy0 to $ux1 $uy1)"
# The train button's click queued a unit in the command centre (or it has already come out).
# Houses (prototype 70) are left out of the count: the house placed below is one more object.
read -r _ _ _ queued0 _ <<<"$(object before "$centre")"
read -r _ _ _ queued1 _ <<<"$(object after "$centre")"
others() { awk '$1 == "object" && $3 != 70' "$WORK/$1.txt" | wc -l; }
[ "$(others after)" -gt "$(others before)" ] ||
  [ "${queued1:-0}" -gt "${queued0:-0}" ] || stop "the train button queued nothing ($queued0 to $queued1)"
[ "$(houses after)" -gt "$(houses before)" ] || stop "the house was not placed ($(houses before) to $(houses after) houses)"

# Saves and reads the game under a name until the summary offers a click ($2), at most $3
# times; the games that offered none are removed. The name is left in `seen`.
until_offered() {
  local look   # (the screen probe's helpers set `n`)
  for look in $(seq 1 "$3"); do
    # The game stands still behind the Save Game Screen, so it runs a while between looks.
    [ "$look" = 1 ] || sleep 2
    save_as "$1$look"
    summary "$1$look"
    seen="$1$look"
    [ -n "$(field "$seen" "$2")" ] && return 0
    rm -f "$SAVES/$1$look.gax"
  done
  return 1
}
drag() {
  xdotool mousemove "$1" "$2" mousedown 1 sleep 0.2 mousemove $((($1 + $3) / 2)) $((($2 + $4) / 2)) sleep 0.2 \
    mousemove "$3" "$4" sleep 0.2 mouseup 1
}
# A market from a builder's second build page, placed on free ground; its builder builds it
# (a foundation lies flat on the ground, where no click picks it).
markets() { awk '$1 == "object" && $3 == 84' "$WORK/$1.txt" | wc -l; }
points=after
for try in 1 2 3; do
  read -r _ mbx mby _ <<<"$(field $points mbuilder)"
  read -r mpx mpy _ <<<"$(field $points mpage)"
  read -r mmx mmy _ <<<"$(field $points mbutton)"
  read -r msx msy _ <<<"$(field $points msite)"
  [ -n "$msx" ] || stop "the summary shows no builder, build page, market or ground for it"
  panel_click "$mbx" "$mby"
  panel_click "$mpx" "$mpy"
  xdotool mousemove "$mmx" "$mmy" click 1 sleep 0.5 mousemove "$msx" "$msy" click 1 sleep 0.5
  save_as "site$try"
  summary "site$try"
  [ "$(markets "site$try")" -gt 0 ] && break
  [ "$try" = 3 ] && stop "the market was not placed"
  echo "try $try placed no market" >&2
  rm -f "$SAVES/site$try.gax"
  points="site$try"
  xdotool key Escape
  sleep 0.5
done
market=$(awk '$1 == "object" && $3 == 84 { print $2 }' "$WORK/site$try.txt")
# The command centre offers its research once the unit it trained has come out: selected,
# its research button begins one that the player can pay for.
seen="site$try"
[ -n "$(field "$seen" research)" ] || until_offered wait research 8 ||
  stop "the command centre offered no research the player could pay for"
read -r research resx resy _ <<<"$(field "$seen" research)"
read -r _ cx cy _ <<<"$(field "$seen" centre)"
stock0=$(stock "$seen")
gathered0=$(gathered "$seen")
for try in 1 2; do
  panel_click "$cx" "$cy"
  panel_click "$resx" "$resy"
  sleep 0.5
  save_as "research$try"
  summary "research$try"
  [ "$(research_state "research$try" "$research")" -ge 2 ] && break
  [ "$try" = 2 ] && stop "the research button did not begin research $research (state $(research_state "research$try" "$research"))"
  echo "try $try began no research" >&2
  rm -f "$SAVES/research$try.gax"
  xdotool key Escape
  sleep 0.5
done
# Its price, 100 food and 50 carbon, was taken: what the stock lost, less what a worker
# going on with its work after training brought in between the two looks.
"$PY" -c 'import sys; a, b, g, h = [list(map(float, x.split())) for x in sys.argv[1:5]]; spent = [a[i] - b[i] + h[i] - g[i] for i in range(4)]; sys.exit(0 if spent == [100, 50, 0, 0] else 1)' \
  "$stock0" "$(stock "research$try")" "$gathered0" "$(gathered "research$try")" ||
  stop "the research did not take its price ($stock0 to $(stock "research$try"), gathered $gathered0 to $(gathered "research$try"))"
# Finished, the market sells 100 ore from its button: at its starting price of 130 nova less
# the commission of 30 %, 91 nova.
seen="research$try"
[ -n "$(field "$seen" sell)" ] || until_offered built sell 15 || stop "the market $market was never finished"
read -r _ mx my _ <<<"$(field "$seen" market)"
read -r sx sy _ <<<"$(field "$seen" sell)"
stock0=$(stock "$seen")
for try in 1 2; do
  panel_click "$mx" "$my"
  panel_click "$sx" "$sy"
  sleep 0.5
  save_as "traded$try"
  summary "traded$try"
  "$PY" -c 'import sys; a, b = [list(map(float, x.split())) for x in sys.argv[1:3]]; sys.exit(0 if b[2] == a[2] - 100 and b[3] == a[3] + 91 else 1)' \
    "$stock0" "$(stock "traded$try")" && break
  [ "$try" = 2 ] && stop "the sell button did not trade ore for nova ($stock0 to $(stock "traded$try"))"
  echo "try $try traded nothing" >&2
  stock0=$(stock "traded$try")
  rm -f "$SAVES/traded$try.gax"
  xdotool key Escape
  sleep 0.5
done
echo "research $research: state $(research_state "traded$try" "$research") when the ore was sold" >&2

# Last (their harvest would change the stock that the checks above compare), a box dragged
# round the units on the view selects them all; a right click on a resource of nature's sets
# every one of them to work on it. A try in which a unit walked out of its box is made again
# from fresh points.
points="traded$try"
for try in 1 2 3; do
  read -r x0 y0 x1 y1 <<<"$(field $points box)"
  read -r resource rx ry _ <<<"$(field $points resource)"
  [ -n "$x1" ] && [ -n "$resource" ] || stop "the summary shows no box round the units or no resource"
  before=$(digest 0 432 600 600)
  drag "$x0" "$y0" "$x1" "$y1"
  TRIES=25 wait_changed "$before" 0 432 600 600 || true
  xdotool mousemove "$rx" "$ry" click 3
  sleep 1
  save_as "work$try"
  summary "work$try"
  idle=""
  for u in $(awk '$1 == "boxed" { print $2 }' "$WORK/$points.txt"); do
    read -r _ _ _ _ target _ <<<"$(object "work$try" "$u")"
    [ "$target" = "$resource" ] || idle="$idle $u"
  done
  [ -z "$idle" ] && break
  [ "$try" = 3 ] && stop "the box and the right click on resource $resource left units$idle on other work"
  echo "try $try left units$idle on other work" >&2
  rm -f "$SAVES/work$try.gax"
  points="work$try"
done
cp "$WORK/work$try.txt" "$WORK/work.txt"
boxed=$(awk '$1 == "boxed" { printf " %s", $2 }' "$WORK/$points.txt")

# An attack: the boxed units stay selected; "no secrets" typed in the chat line reveals the
# map, a left click on the mini-map where an enemy's object stands brings it into view, and a
# right click on it there sets every selected unit on it. A try that missed is made again
# with the points of the game as it was then saved.
read -r mx my <<<"$(field work minimap-enemy)"
[ -n "$my" ] || stop "the summary shows no enemy object on the mini-map"
points=work
for try in 1 2 3; do
  before=$(digest 0 0 800 600)
  xdotool mousemove 400 240 key Return
  TRIES=50 wait_changed "$before" 0 0 800 600 || stop "Enter opened no chat line"
  sleep 0.3
  xdotool type --delay 50 "no secrets"
  xdotool key Return
  sleep 0.5
  save_as "secrets$try"
  summary "secrets$try"
  points="secrets$try"
  [ "$(awk '$1 == "revealed" { print $2 }' "$WORK/$points.txt")" = 1 ] && break
  [ "$try" = 3 ] && stop "the chat line's \"no secrets\" did not reveal the map"
  echo "try $try of \"no secrets\" revealed nothing" >&2
  rm -f "$SAVES/secrets$try.gax"
  xdotool key Escape
  sleep 0.5
done
for try in 1 2 3; do
  read -r mx my <<<"$(field $points minimap-enemy)"
  [ -n "$my" ] || stop "the summary shows no enemy object on the mini-map"
  before=$(digest 0 60 800 420)
  xdotool mousemove "$mx" "$my" click 1
  TRIES=25 wait_changed "$before" 0 60 800 420 || true
  sleep 0.3
  save_as "enemy$try"
  summary "enemy$try"
  read -r enemy ex ey <<<"$(field "enemy$try" enemy)"
  if [ -n "$ey" ]; then
    xdotool mousemove "$ex" "$ey" click 3
    sleep 1
    save_as "attack$try"
    summary "attack$try"
    idle=""
    for u in $boxed; do
      read -r _ _ _ _ target _ <<<"$(object "attack$try" "$u")"
      [ "$target" = "$enemy" ] || idle="$idle $u"
    done
    [ -z "$idle" ] && break
    points="attack$try"
    why="left units$idle without enemy $enemy as their target"
  else
    points="enemy$try"
    why="brought no enemy object into view"
  fi
  [ "$try" = 3 ] && stop "the mini-map click and the right click $why"
  echo "try $try $why" >&2
  rm -f "$SAVES/enemy$try.gax" "$SAVES/attack$try.gax"
done
echo "units$boxed set on enemy $enemy" >&2
cp "$WORK/attack$try.txt" "$WORK/last.txt"


scroll_checks

# Back to the Main Menu (Quit, Yes: the Achievements Screen, dark below the players' rows with its
# main button bright at the bottom right; that button), then Single Player, Load Saved Game and
# the game saved last, which the screen marks.
menu 178
sleep 0.5
xdotool mousemove 305 328 click 1
{ TRIES=150 wait_for all dark 200 260 700 450 && wait_for some bright 641 496 777 535; } ||
  stop "quitting did not reach the Achievements Screen"
shot quit_achievements
xdotool mousemove 709 515 click 1
wait_for all bright 68 438 72 442 || stop "the Achievements Screen did not lead to the Main Menu"
xdotool mousemove 347 250 click 1
sleep 1
xdotool mousemove 603 286 click 1
sleep 1
# OK, again while the list is still being read (the menu button then stands at the top right).
click_until 178 568 some bright 762 3 794 19 || stop "OK on the Load Saved Game Screen loaded nothing"
game_screen_up || stop "the load did not reach the Game Screen"
sleep 1
save_as loaded
summary loaded
# The same units (ids and prototypes) as in the game that was saved.
[ "$(awk '$1 == "object" { print $2, $3 }' "$WORK/last.txt")" = "$(awk '$1 == "object" { print $2, $3 }' "$WORK/loaded.txt")" ] ||
  stop "the loaded game has other units"

close_window
EOS
TESTING="$here/../../testing" PY="$py" WORK="$work" bash "$here/../../platform/smoke/with_xvfb.sh" \
  -s "-screen 0 800x600x24" env TESTING="$here/../../testing" PY="$py" WORK="$work" APP_TESTS="$3" SHORT="${4:-0}" \
  bash "$work/run.sh" ||
  { echo "FAIL: exit code $? (files in $work)" >&2; exit 1; }
rm -rf "$work"
if [ "${4:-0}" = 1 ]; then
  echo "ok: a game alone started from the Main Menu and scrolled; the window closed"
else
  echo "ok: a game alone started from the Main Menu, played by mouse, saved, scrolled and loaded; the window closed"
fi
