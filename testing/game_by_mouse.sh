# Sourced by the run scripts of the program tests that play a game by mouse at 800 x 600,
# after program_run.sh (or a `stop` and the screen probe of their own): saves by F12 and
# reads what the saved game holds, and where on the window the player's clicks go, by the
# game's own loader in another process (the app tests' summary of a saved game, APP_TESTS).
SAVES="$PWD/savegame"
MENU_BUTTON="762 3 794 19"
game_up() { TRIES=${1:-100} wait_for some bright $MENU_BUTTON; }
# F12 saves under the name typed (the Save Game Screen proposes the last name selected, so
# the typed one replaces it) and goes back to the game. A key the busy program missed is
# pressed again.
save_by_key() {
  local try
  for try in 1 2 3; do
    xdotool key F12
    TRIES=25 wait_for none bright $MENU_BUTTON && break
    [ "$try" = 3 ] && stop "F12 opened no Save Game Screen"
  done
  sleep 0.3
  xdotool type --delay 30 "$1"
  xdotool key Return
  for _ in $(seq 1 100); do [ -s "$SAVES/$1.gax" ] && break; sleep 0.2; done
  [ -s "$SAVES/$1.gax" ] || stop "no saved game $1 (the folder holds: $(ls "$SAVES"))"
  game_up || stop "the save of $1 did not go back to the game"
}
# What the saved game holds, by the game's loader in another process; WATCH names objects
# to follow.
summary() {
  env -u DISPLAY SKARN_BACKEND=null SKARN_SAVED_GAME_SUMMARY="$SAVES/$1.gax" SKARN_SUMMARY_WATCH="${WATCH:-}" \
    "$APP_TESTS" --gtest_filter=Game_By_Mouse.SummaryOfASavedGame >"$WORK/$1.txt" 2>&1 ||
    stop "the summary of $1 failed: $(tail -5 "$WORK/$1.txt")"
}
look() { save_by_key "$1"; summary "$1"; seen=$1; echo "$1: game time $(value "$1" time) ms" >&2; }
field() { awk -v k="$2" '$1 == "click" && $2 == k { $1 = $2 = ""; print; exit }' "$WORK/$1.txt"; }
gather_point() { awk -v r="$2" '$1 == "click" && $2 == "'"${3:-gather}"'" && $3 == r { $1 = $2 = $3 = ""; print; exit }' "$WORK/$1.txt"; }
# "prototype x y queued target state carried-type carried" of an object of the player.
object() { awk -v id="$2" '$1 == "object" && $2 == id { $1 = $2 = ""; print }' "$WORK/$1.txt"; }
objects_of() { awk -v p="$2" '$1 == "object" && $3 == p { print $2 }' "$WORK/$1.txt"; }
stock() { awk -v i="$2" '$1 == "stock" { print $(i + 2) }' "$WORK/$1.txt"; }
value() { awk -v k="$2" '$1 == k { print $2 }' "$WORK/$1.txt"; }
watched() { awk -v id="$2" '$1 == "watch" && $2 == id { $1 = $2 = ""; print }' "$WORK/$1.txt"; }
research_state() { awk -v r="$2" '$1 == "research" && $2 == r { print $3 }' "$WORK/$1.txt"; }
target_of() { read -r _ _ _ _ t _ <<<"$(object "$1" "$2")"; echo "${t:--2}"; }
# A click in the command area that waits for it to answer.
panel_click() {
  local before; before=$(digest 0 432 600 600)
  xdotool mousemove "$1" "$2" click 1
  TRIES=25 wait_changed "$before" 0 432 600 600 || true
}
# A worker selected by a click on it (its picture comes up in the command area), then a
# right click at a point on a resource.
send_worker() {
  panel_click "$2" "$3"
  xdotool mousemove "$4" "$5" click 3
  sleep 0.3
}
