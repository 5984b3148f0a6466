#!/usr/bin/env bash
# Campaigns in the real program on a virtual X display with real input: two scenarios made
# by skarn-tool in the scenario folder; the Main Menu's Editors page opens the Campaign
# Editor, where the campaign "saga" is named, given both scenarios by double clicks and
# saved; Single Player's own campaigns open the Campaign Selection Screen, which lists it,
# and OK starts its first scenario on the Game Screen; the close request ends the program
# with exit code 0. The campaign file is then read by an independent reader. A second run:
# Random Map Game, the game type Scenario, the Select Scenario Screen lists the game's own
# scenario (named in this copy's text table), OK brings it back to the setup screen, and
# Start plays it.
#   campaign_program.sh GAME_DIR WORK_DIR SKARN_TOOL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
. "$here/../../testing/program_sandbox.sh" "$1" "$2"
"$py" -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }
rm -f player.nfx campaign/*.cpx campaign/*.cpn scenario/*.scx
mkdir -p scenario campaign
# The game's own scenario set names "dawn" in this copy, in place of its first scenario (a
# repeated id would spoil the table), and the game's own scenarios are not in it.
sed -i 's/^2520\t.*/2520\tdawn/' language.str
for s in dawn dusk; do
  "$tool" map generate --type 14 --size 48 --players 2 --seed 7 --out "$work/$s" --scenario "scenario/$s.scx" >/dev/null
done

cat >"$work/run.sh" <<'EOS'
. "$TESTING/program_run.sh"
MENU="68 438 72 442"
# A new player names himself on the way to the Single Player page.
enter_as_new_player "Wren"
# Editors, then its third button: the Campaign Editor.
open_editors_page
click_until 603 228 none bright $MENU || stop "the Campaign Editor never opened"
LIST_B="470 134 740 514"
TRIES=50 wait_for none bright $LIST_B || stop "the campaign's list is not empty"
shot editor
xdotool mousemove 600 84 click 1
xdotool type --delay 50 "saga"
# A double click on the first scenario moves it into the campaign, twice.
for n in 1 2; do
  before=$(digest $LIST_B)
  xdotool mousemove 150 144 click --repeat 2 --delay 60 1
  TRIES=50 wait_changed "$before" $LIST_B || stop "double click $n moved nothing"
done
shot chosen
xdotool mousemove 178 568 click 1
for _ in $(seq 1 100); do [ -f campaign/saga.cpx ] && break; sleep 0.1; done
[ -f campaign/saga.cpx ] || stop "Save wrote no campaign"
# Cancel: back to the Main Menu, then Single Player's own campaigns.
click_until 631 568 all bright $MENU || stop "Cancel did not go back to the Main Menu"
click_until 347 250 some bright 540 164 660 176 || stop "the Single Player page never showed again"
CAMPAIGNS="90 90 700 250"
click_until 603 228 some bright $CAMPAIGNS || stop "the Campaign Selection Screen lists nothing"
shot selection
xdotool mousemove 300 569 click 1
wait_for_game_screen "OK of the Campaign Selection Screen"
shot game
quit_game_by_close_request
EOS
TESTING="$here/../../testing" PY="$py" WORK="$work" \
  bash "$here/../../platform/smoke/with_xvfb.sh" -s "-screen 0 800x600x24" bash "$work/run.sh" ||
  { echo "FAIL: exit code $? (files in $work)" >&2; exit 1; }
# The campaign as written, read here from its layout: two entries, the scenarios whole.
"$py" - campaign/saga.cpx scenario/dawn.scx scenario/dusk.scx <<'EOP' || { echo "FAIL: the campaign file"; exit 1; }
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:4] == b"1.00", data[:4]
assert data[4:260].split(b"\0")[0] == b"saga"
count = struct.unpack_from("<i", data, 260)[0]
assert count == 2, count
for i, path in enumerate(sys.argv[2:]):
    size, offset = struct.unpack_from("<ii", data, 264 + 520 * i)
    shown = data[264 + 520 * i + 8:][:255].split(b"\0")[0]
    file = data[264 + 520 * i + 263:][:257].split(b"\0")[0]
    want = open(path, "rb").read()
    assert data[offset:offset + size] == want, path
    assert file == path.split("/")[-1].encode() and shown == file[:-4], (shown, file)
EOP
# The game played the campaign: the profile's progress names it.
grep -q "saga" player.nfx 2>/dev/null || "$py" -c '
import sys, zlib
d = open("player.nfx", "rb").read()
try: d = zlib.decompress(d, -15)
except Exception: pass
sys.exit(0 if b"saga" in d else 1)' || { echo "FAIL: the profile keeps no progress in the campaign"; exit 1; }
cat >"$work/run2.sh" <<'EOS'
. "$TESTING/program_run.sh"
MENU="68 438 72 442"
wait_for all bright $MENU || stop "the Main Menu never showed"
click_until 347 250 some bright 540 164 660 176 || stop "the Single Player page never showed"
click_until 603 170 all dark 10 290 30 310 || stop "the setup screen never showed"
# The game type list, opened by its arrow: four lines down is Scenario.
LIST="90 87 710 450"
OPEN="613 80 781 180"
before=$(digest $OPEN)
xdotool mousemove 772 67 click 1
TRIES=50 wait_changed "$before" $OPEN || stop "the game type list did not open"
xdotool key Down Down Down Return
TRIES=50 wait_for some bright $LIST || stop "the Select Scenario Screen never showed"
shot choose
xdotool mousemove 300 569 click 1
# The setup screen names the scenario where the map's lists stand otherwise.
TRIES=50 wait_for some bright 512 90 600 120 || stop "OK did not bring the scenario to the setup screen"
shot scenario_setup
xdotool mousemove 119 568 click 1
wait_for_game_screen "Start of a scenario game"
shot scenario_game
quit_game_by_close_request
EOS
TESTING="$here/../../testing" PY="$py" WORK="$work" \
  bash "$here/../../platform/smoke/with_xvfb.sh" -s "-screen 0 800x600x24" bash "$work/run2.sh" ||
  { echo "FAIL: the scenario run, exit code $? (files in $work)" >&2; exit 1; }
cp "$work"/*.pnm "$work/.." 2>/dev/null || true
rm -rf "$work"
echo "ok: the Campaign Editor made the campaign saga of two scenarios, the Campaign Selection Screen listed it and started its first scenario; the setup screen's game type Scenario chose and played dawn; the close requests ended the program"
