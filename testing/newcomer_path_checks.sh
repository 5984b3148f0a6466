# Sourced by the tests of a newcomer's whole path (on a virtual display and headless), after
# the run, from the game folder: `check_newcomer_path_files SKARN_TOOL WORK_DIR` reads back
# what the path left. The scenario "mytest" by the game's own reader; the profile by a reader
# of its own here.
. "$(dirname "${BASH_SOURCE[0]}")/scenario_dump_checks.sh"
check_newcomer_path_files() {
  # The saved scenario, read back by the game's own reader: two players, player 1's two
  # workers, the painted dark forest on the grass, the trigger as made.
  "$1" scenario dump scenario/mytest.scx --world data/kelvor.dat >"$2/dump.txt" || { echo "FAIL: mytest does not load"; exit 1; }
  expect_dumped "$2/dump.txt" '^file name: "mytest.scx"$' "its name"
  expect_dumped "$2/dump.txt" '^map: 144 x 144$' "the Small map"
  expect_dumped "$2/dump.txt" '^header players: 2$' "two players"
  expect_dumped "$2/dump.txt" '^player 1 objects 83: 2$' "player 1's two workers"
  expect_dumped "$2/dump.txt" '^map terrain 21: [0-9]* tiles$' "the painted dark forest"
  expect_timed_victory_trigger "$2/dump.txt" "Welcome to mytest"
  # The profile (raw deflate): the new player's record of our campaign has its first mission
  # done and the second open.
  "${py:-python3}" - player.nfx <<'EOP' || { echo "FAIL: the profile does not hold the campaign's progress"; exit 1; }
import struct, sys, zlib
d = zlib.decompress(open(sys.argv[1], "rb").read(), -15)
assert d[:4] == b"1.06", d[:4]
count = struct.unpack_from("<i", d, 16)[0]
assert count >= 1, count
at = 20
name = d[at:at + 255].split(b"\0")[0]
assert name == b"Wren", name
at += 255
number, current, records = struct.unpack_from("<iii", d, at)
at += 12
assert records >= 1, records
scen_current, scen_count, furthest, _, _ = struct.unpack_from("<iiiii", d, at + 255)
status = d[at + 255 + 20:][:scen_count]
print("campaign", d[at:at + 255].split(b"\0")[0], "scenarios", scen_count, "furthest", furthest, "status", list(status))
assert scen_count >= 2 and status[0] == 1 and status[1] == 2 and furthest >= 1
EOP
}
