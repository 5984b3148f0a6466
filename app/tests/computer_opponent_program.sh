#!/usr/bin/env bash
# A game alone against one computer player in the real program on a virtual X display, set
# up with real input as a player would: Main Menu, Single Player (a new player gives a name),
# Random Map Game, one opponent, Moderate, the land map Heartland, Start, the fastest speed
# by the keypad's plus; the map from a fixed seed (test switch SKARN_TEST_MAP_SEED). With the
# test switch SKARN_TEST_AI_LOG=1 the computer players' history log ("C:\kelai.txt", under
# the data folder's drive_c/) is read as the game goes on: the one opponent plays at
# difficulty 2, sends its gatherers to all four resources, begins a House and a Barracks and
# sends a land group at the human; then the map view, centred on the human's command centre,
# shows the opponent's colour (its shades from the palette source and the colour tables).
# The window is closed the way a window manager's close box does; exit code 0.
# With SHORT 1 (CI: the opponent's first attack comes after 660 s of game time, which the
# program on a busy machine plays in over ten minutes) the log is read until it shows the
# difficulty, gatherers sent to food and carbon, the House and the Barracks; then the close.
#   computer_opponent_program.sh GAME_DIR WORK_DIR DATA_SRC [SHORT]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../testing/program_sandbox.sh" "$1" "$2"
"$py" -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }
# A new player: a player file another test left in the built folder is not this run's.
rm -f player.nfx

cat >"$work/run.sh" <<'EOS'
. "$TESTING/program_run.sh" SKARN_CLOSE_AFTER_MS=900000 SKARN_TEST_AI_LOG=1 SKARN_TEST_MAP_SEED=11
LOG="$SKARN_DATA_DIR/drive_c/kelai.txt"
enter_as_new_player "Xena"
click_until 603 170 all dark 10 290 30 310 || stop "the setup screen never showed"
# A drop-down of the settings column opened by its arrow, an entry of its list clicked; the
# field shows the entry (its picture changes).
choose() {
  local field_y=$1 entry_y=$2 what=$3 before list
  before=$(digest 614 $((field_y - 10)) 760 $((field_y + 10)))
  list=$(digest 614 $((entry_y - 8)) 760 $((entry_y + 8)))
  xdotool mousemove 770 "$field_y" click 1
  TRIES=25 wait_changed "$list" 614 $((entry_y - 8)) 760 $((entry_y + 8)) || stop "the list for $what did not open"
  xdotool mousemove 650 "$entry_y" click 1
  TRIES=25 wait_changed "$before" 614 $((field_y - 10)) 760 $((field_y + 10)) || stop "$what was not chosen"
  sleep 0.3
}
# Opponents 1 (the first entry of its list), Difficulty Moderate (the third), Map Heartland.
choose 210 237 "one opponent"
choose 181 249 "Moderate"
choose 123 401 "the land map Heartland"
shot setup
xdotool mousemove 119 568 click 1
TRIES=300 wait_for all bright 766 4 790 5 || stop "Start did not leave the setup screen"
TRIES=300 wait_for some bright 762 3 794 19 || stop "Start did not reach the Game Screen"
TRIES=100 wait_for some not_dark 604 432 796 596 || stop "the mini-map never showed"
# The fastest speed: the keypad's plus twice (1.5 to 2.0, then no further).
xdotool mousemove 400 240 key KP_Add sleep 0.3 key KP_Add
# What the history log holds of player 2, and of a player 3 that must not be.
has() { [ -f "$LOG" ] && grep -Eq "$1" "$LOG"; }
needs=("^Common AI History File Started "
  "^P#2 Main Decision AI\(U=[0-9]+\): Setting difficulty level to 2\.$"
  "^P#2 TacAI\(U=[0-9]+\): Gatherer [0-9]+ sent to Food site"
  "^P#2 TacAI\(U=[0-9]+\): Gatherer [0-9]+ sent to Carbon site"
  "^P#2 TacAI\(U=[0-9]+\): Gatherer [0-9]+ sent to Ore site"
  "^P#2 TacAI\(U=[0-9]+\): Gatherer [0-9]+ sent to Nova site"
  "^P#2 TacAI\(U=[0-9]+\): Building House \(70\) at "
  "^P#2 TacAI\(U=[0-9]+\): Building Barracks \(12\) at "
  "^P#2 TacAI\(U=[0-9]+\): Land group [0-9]+ of [0-9]+ units sent to attack player 1's object ")
# The short form leaves out ore, nova and the attack.
[ "${SHORT:-0}" = 1 ] && needs=("${needs[0]}" "${needs[1]}" "${needs[2]}" "${needs[3]}" "${needs[6]}" "${needs[7]}")
# The opponent's first attack comes after 660 s of game time at this level: up to ten minutes.
for need in "${needs[@]}"; do
  for _ in $(seq 1 300); do has "$need" && break; sleep 2; done
  has "$need" || stop "the history log never showed: $need (it holds $(wc -l <"$LOG" 2>/dev/null || echo no) lines)"
  echo "log: $(grep -Em1 "$need" "$LOG")" >&2
done
has "^P#3 " && stop "the history log shows a second computer player"
if [ "${SHORT:-0}" = 1 ]; then
  close_window
  exit 0
fi
# The human's command centre in the middle of the view (H), then the opponent's colour there.
colours() {
  shot town
  "$PY" - "$WORK/town.pnm" "$DATA_SRC" <<'EOP'
import os, sys
from PIL import Image
sys.path.insert(0, os.environ["TESTING"])
from palette_source import colour_table_bases, palette_entries
im = Image.open(sys.argv[1]).convert("RGB")
entries, bases = palette_entries(sys.argv[2]), colour_table_bases(sys.argv[2])
# The human took colour 0, the opponent the next one.
def shades(table): return [entries[i] for i in range(bases[table], bases[table] + 16)]
human, opponent = shades(0), shades(1)
rest = [entries[i] for i in entries if i < 16 or i >= 160]
def near(p, q): return all(abs(p[k] - q[k]) <= 2 for k in range(3))
counts = {}
for p in im.crop((0, 24, 800, 428)).getdata():
    counts[p] = counts.get(p, 0) + 1
mine = theirs = 0
for p, n in counts.items():
    if p[0] == p[1] == p[2] or any(near(p, q) for q in rest): continue
    if any(near(p, q) for q in human): mine += n
    elif any(near(p, q) for q in opponent): theirs += n
print(mine, theirs)
EOP
}
for _ in $(seq 1 90); do
  xdotool mousemove 400 240 key h
  sleep 0.5
  read -r mine theirs <<<"$(colours)"
  [ "$theirs" -gt 40 ] && [ "$mine" -gt 300 ] && break
  sleep 1.5
done
echo "the human's town: own colour pixels $mine, the opponent's $theirs" >&2
[ "$theirs" -gt 40 ] && [ "$mine" -gt 300 ] || stop "the opponent's colour never showed in the human's town"
close_window
EOS
TESTING="$here/../../testing" PY="$py" WORK="$work" bash "$here/../../platform/smoke/with_xvfb.sh" \
  -s "-screen 0 800x600x24" env TESTING="$here/../../testing" PY="$py" WORK="$work" DATA_SRC="$3" SHORT="${4:-0}" \
  bash "$work/run.sh" ||
  { echo "FAIL: exit code $? (files in $work)" >&2; exit 1; }
rm -rf "$work"
if [ "${4:-0}" = 1 ]; then
  echo "ok: one computer opponent at Moderate on the land map sent gatherers to food and carbon and began a House and a Barracks; the window closed"
  exit 0
fi
echo "ok: one computer opponent at Moderate on the land map gathered all four resources, began a House and a Barracks and sent a land group whose colour showed in the human's town; the window closed"
