#!/usr/bin/env bash
# Two evenings of multiplayer sessions by the menus, as two players play them: two programs,
# each with its own game folder, home and virtual X display, driven by real pointer and keys
# (xdotool) over 127.0.0.1. What the test waits for is the screen each program reports on top
# (SKARN_TEST_CLICKS set empty) and the files the game writes.
# The first evening: Ana hosts from the Multiplayer page, Bo joins by address, both tick
# Ready and Ana starts; they play, Ana leaves by the Menu Dialog, and Bo, alone, leaves too.
# Ana hosts again in the same program: Bo joins the new session by address (open slots, none
# of the first game's players), Ana ticks Record Game, both start; Bo saves by F12 as
# "Evening" (every machine saves), and both leave. Both programs are closed from the Main
# Menu by the window manager's close request.
# The second evening: both programs start again; Ana restores "Evening" from Multiplayer's
# Restore list; Bo comes back by Join and the address and takes his saved slot without Ana's
# help; both start and play on, Ana saves by F12 as "Later", both leave. Then each watches
# the recording of the first evening's second game from the menus: Bo from Single Player's
# Load Saved Game list, Ana from Multiplayer's Restore list; each replays on the Game Screen
# and is closed there by the close request.
# The saves are read here with Python's struct and zlib: both machines' saves of each game
# hold one game (its GUID), the two players and the same world; the restored game went on
# from the saved world's clock.
#   evenings_program.sh GAME_DIR WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../testing/copy_game_folder.sh"
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && command -v xwdtopnm >/dev/null ||
  { echo "xvfb-run, xdotool or netpbm missing"; exit 77; }
/usr/bin/python3 -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }
export SKARN_NET_TIMEOUT=30000
game_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
py=/usr/bin/python3
[ -x "$py" ] || py=python3
declare -A pid display holder
declare -A player=([ana]=Ana [bo]=Bo)
# Ends what this test started: its programs, then its displays.
finish() {
  local rc=$?
  for n in "${!pid[@]}"; do kill "${pid[$n]}" 2>/dev/null || true; done
  for n in "${!holder[@]}"; do timeout 5 sh -c ": >'$work/$n.hold'" 2>/dev/null || true; done
  for n in "${!holder[@]}"; do wait "${holder[$n]}" 2>/dev/null || true; done
  [ "$rc" = 0 ] && find "$work" -mindepth 1 -maxdepth 1 -type d -exec rm -rf {} +
  exit "$rc"
}
trap finish EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.out "$work"/*.err; do echo "== $f"; tail -25 "$f"; done >&2
  for n in "${!display[@]}"; do on "$n" xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null >"$work/$n-failed.pnm" || true; done
  exit 1
}
port=$("$py" -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# A virtual display of its own for a player, held until the test ends.
open_display() {  # name
  mkfifo "$work/$1.hold"
  bash "$here/../../platform/smoke/with_xvfb.sh" -s "-screen 0 800x600x24" \
    bash -c 'printf "%s %s\n" "$DISPLAY" "${XAUTHORITY:-}" >"$1.tmp" && mv "$1.tmp" "$1"; cat "$2" >/dev/null' \
    _ "$work/$1.display" "$work/$1.hold" &
  holder[$1]=$!
  for _ in $(seq 1 300); do [ -s "$work/$1.display" ] && break; sleep 0.1; done
  [ -s "$work/$1.display" ] || fail "no display for $1"
  display[$1]=$(cat "$work/$1.display")
}
# A command on a player's display.
on() {  # name, command...
  local n=$1; shift
  local d a
  read -r d a <<<"${display[$n]}"
  DISPLAY=$d XAUTHORITY=$a "$@"
}
# A player's program, in its own folders, on its display; its output in WORK/NAME-EVENING.out.
run() {  # name, evening, launch words...
  local n=$1 e=$2; shift 2
  [ -d "$work/$n" ] || { copy_game_folder "$game_dir" "$work/$n"; mkdir -p "$work/$n-config" "$work/$n-data" "$work/$n-run"; }
  chmod 700 "$work/$n-run"
  (cd "$work/$n" && on "$n" env SKARN_BACKEND=sdl SDL_AUDIODRIVER=dummy SKARN_CONFIG_DIR="$work/$n-config" \
    SKARN_DATA_DIR="$work/$n-data" XDG_RUNTIME_DIR="$work/$n-run" SKARN_TEST_CLICKS= "$@" \
    ./skarnhold NOSOUND >"$work/$n-$e.out" 2>"$work/$n-$e.err") &
  pid[$n]=$!
  out[$n]="$work/$n-$e.out"
}
declare -A out
# The screen or dialog the player's program has on top now.
top() { grep '^on ' "${out[$1]}" 2>/dev/null | tail -1 | cut -c4-; }
# Waits (up to two minutes: a loaded machine draws slowly) until the screen is on top.
wait_on() {  # name, screen
  for _ in $(seq 1 1200); do
    [ "$(top "$1")" = "$2" ] && return 0
    kill -0 "${pid[$1]}" 2>/dev/null || fail "$1's program ended waiting for $2"
    sleep 0.1
  done
  fail "$1 never reached $2 (on $(top "$1"))"
}
# A player's click, made again until the screen it leads to is on top.
click_to() {  # name, x, y, screen
  for _ in 1 2 3 4 5; do
    on "$1" xdotool mousemove "$2" "$3" click 1
    for _ in $(seq 1 100); do [ "$(top "$1")" = "$4" ] && return 0; sleep 0.1; done
  done
  fail "$1's click at $2 $3 did not lead to $4 (on $(top "$1"))"
}
key_to() {  # name, key, screen
  for _ in 1 2 3 4 5; do
    on "$1" xdotool key "$2"
    for _ in $(seq 1 100); do [ "$(top "$1")" = "$3" ] && return 0; sleep 0.1; done
  done
  fail "$1's key $2 did not lead to $3 (on $(top "$1"))"
}
type_to() {  # name, text, screen
  on "$1" xdotool type --delay 40 "$2"
  key_to "$1" Return "$3"
}
click() { on "$1" xdotool mousemove "$2" "$3" click 1; }
# Waits until a file exists and stops growing.
wait_file() {  # path, what
  local size=-1
  for _ in $(seq 1 600); do
    if [ -s "$1" ]; then
      local now; now=$(stat -c %s "$1")
      [ "$now" = "$size" ] && return 0
      size=$now
    fi
    sleep 0.2
  done
  fail "$2"
}
# The window manager's close request.
close_request() {  # name
  local win
  win=$(on "$1" xdotool search --name "Thalorix Vesk" | head -1)
  [ -n "$win" ] || fail "$1 has no window to close"
  on "$1" "$py" "$here/../../testing/wm_close.py" "$win"
}
# A program closed from the Main Menu: the close request ends it with exit code 0.
close_program() {  # name
  close_request "$1"
  for _ in $(seq 1 300); do kill -0 "${pid[$1]}" 2>/dev/null || break; sleep 0.1; done
  wait "${pid[$1]}" || fail "$1's program ended with exit code $?"
  unset "pid[$1]"
}

# ---- the menus of a session ----
# Main Menu: Multiplayer 305,430 (a first player names himself first); on its page Host
# 516,452, Join by address 603,202, Restore 683,452. The setup screen: Ready 88,516, Start
# 119,568, Record Game 752,459. The Menu Dialog's Quit Game 408,178; the Achievements
# Screen's Continue 709,515.
multiplayer_page() {  # name, first evening
  wait_on "$1" "Main Menu"
  if [ "${2:-0}" = 1 ]; then
    click_to "$1" 305 430 "PlayerName Dialog"
    type_to "$1" "${player[$1]}" "Main Menu"
  fi
  # (the page is the Main Menu with other buttons: Host shows once the page is up)
  click "$1" 305 430
  sleep 0.5
}
host() { click_to "$1" 516 452 "MP Setup Screen"; }
# Join asks for the address; the last one joined stands selected, and the one typed replaces it.
join() {  # name
  click_to "$1" 603 202 "Address List Dialog"
  on "$1" xdotool type --delay 40 "127.0.0.1:$port"
  on "$1" xdotool key Return
  for _ in $(seq 1 600); do
    case $(top "$1") in
      "MP Setup Screen") return 0 ;;
      OKDialog) fail "$1's join was refused" ;;
    esac
    sleep 0.1
  done
  fail "$1's join did not reach the setup screen (on $(top "$1"))"
}
# Both tick Ready, the host starts: both reach the Game Screen.
start_game() {  # host, joiner
  sleep 1
  click "$2" 88 516
  click "$1" 88 516
  for _ in $(seq 1 10); do
    [ "$(top "$1")" = "Game Screen" ] && break
    click "$1" 119 568
    for _ in $(seq 1 100); do [ "$(top "$1")" = "Game Screen" ] && break 2; sleep 0.1; done
  done
  wait_on "$1" "Game Screen"
  wait_on "$2" "Game Screen"
}
# Leaving a game by F10, Quit Game, Yes and the Achievements Screen's Continue.
# The Menu Dialog's buttons depend on the game (a game ended for the player has no Resign or
# Save, a recorded one a marker button): Quit Game is the first, its top edge the first of
# the buttons' light edges down the dialog's left side.
quit_button_y() {  # name
  on "$1" xwd -root -silent | xwdtopnm 2>/dev/null | "$py" -c '
import sys
from PIL import Image
im = Image.open(sys.stdin.buffer).convert("RGB")
print(next((y + 14 for y in range(60, 400) if im.getpixel((300, y)) == (166, 159, 145)), 0))'
}
leave() {  # name
  local y
  key_to "$1" F10 "Menu Dialog"
  for _ in 1 2 3 4 5; do
    y=$(quit_button_y "$1")
    [ "$y" -gt 0 ] || { sleep 0.3; continue; }
    click "$1" 408 "$y"
    for _ in $(seq 1 100); do
      case $(top "$1") in QuitGameDialog|"Achievements Screen") break 2 ;; esac
      sleep 0.1
    done
  done
  [ "$(top "$1")" = QuitGameDialog ] && key_to "$1" Return "Achievements Screen"
  wait_on "$1" "Achievements Screen"
  click_to "$1" 709 515 "Main Menu"
}

# The game's clock (F11) at the top left runs: the game is played.
digest() {  # name, x0 y0 x1 y1
  on "$1" xwd -root -silent | xwdtopnm 2>/dev/null | "$py" -c '
import sys, hashlib
from PIL import Image
im = Image.open(sys.stdin.buffer).convert("RGB")
print(hashlib.md5(im.crop(tuple(map(int, sys.argv[1:5]))).tobytes()).hexdigest())' "${@:2}"
}
# Waits (up to a minute) until some pixel of the rectangle is bright.
wait_some_bright() {  # name, x0 y0 x1 y1
  for _ in $(seq 1 300); do
    [ "$(on "$1" xwd -root -silent | xwdtopnm 2>/dev/null | "$py" -c '
import sys
from PIL import Image
im = Image.open(sys.stdin.buffer).convert("RGB")
print(sum(1 for p in im.crop(tuple(map(int, sys.argv[1:5]))).getdata() if sum(p) > 600))' "${@:2}")" -gt 0 ] && return 0
    sleep 0.2
  done
  return 1
}
# Waits (up to two minutes) until the player's program has ended his game: its end text
# comes a while after the line saying who left, and a menu opened before it would close.
wait_game_over() {  # name
  for _ in $(seq 1 1200); do
    grep -q '^game over ' "${out[$1]}" 2>/dev/null && return 0
    kill -0 "${pid[$1]}" 2>/dev/null || fail "$1's program ended waiting for the end of his game"
    sleep 0.1
  done
  fail "$1's game did not end when the other player left"
}
play() {  # name
  local before
  on "$1" xdotool mousemove 400 240
  for _ in 1 2 3 4; do
    before=$(digest "$1" 4 28 240 46)
    for _ in $(seq 1 40); do [ "$(digest "$1" 4 28 240 46)" != "$before" ] && return 0; sleep 0.2; done
    # (the clock is off: F11 shows it)
    on "$1" xdotool key F11
  done
  fail "$1's game clock did not run"
}

open_display ana
open_display bo

# ---- the first evening ----
run ana 1 SKARN_NET_PORT="$port"
run bo 1 SKARN_NET_PORT=0
multiplayer_page ana 1
host ana
multiplayer_page bo 1
join bo
start_game ana bo
play ana
play bo
leave ana
# Bo, alone, has won: the end text stands over the map, and he leaves.
wait_game_over bo
wait_some_bright bo 220 32 580 46 || fail "Bo's game did not end when Ana left"
leave bo
# Host again, in the same program: Bo joins the new session.
host ana
join bo
# (Record Game, ticked by the host)
click ana 752 459
start_game ana bo
play ana
play bo
# Bo saves by F12: every machine saves the game under the name he types.
key_to bo F12 "Multiplayer Save Game Screen"
sleep 0.5
type_to bo Evening "Game Screen"
wait_file "$work/ana/savegame/multi/Evening.msx" "Ana's machine did not save the game Bo saved"
wait_file "$work/bo/savegame/multi/Evening.msx" "Bo's machine did not save the game"
play ana
leave bo
wait_game_over ana
wait_some_bright ana 220 32 580 46 || fail "Ana's game did not end when Bo left"
leave ana
close_program ana
close_program bo

# ---- the second evening ----
run ana 2 SKARN_NET_PORT="$port"
run bo 2 SKARN_NET_PORT=0
# Ana restores the evening's save from Multiplayer's Restore list (its newest save is
# the one marked) and OK.
multiplayer_page ana
click_to ana 683 452 "Load Multiplayer Saved Game Screen"
click_to ana 178 568 "MP Setup Screen"
# Bo comes back by Join and the address: his saved slot is open to him, Ana does nothing.
multiplayer_page bo
join bo
start_game ana bo
play ana
play bo
# Ana saves the restored game by F12.
key_to ana F12 "Multiplayer Save Game Screen"
sleep 0.5
type_to ana Later "Game Screen"
wait_file "$work/ana/savegame/multi/Later.msx" "Ana's machine did not save the restored game"
wait_file "$work/bo/savegame/multi/Later.msx" "Bo's machine did not save the game Ana saved"
leave ana
wait_game_over bo
wait_some_bright bo 220 32 580 46 || fail "Bo's restored game did not end when Ana left"
leave bo

# Each watches the recording of the first evening's second game from the menus. Bo from
# Single Player's Load Saved Game list (his only stored games are recordings): Single Player
# 347,250, Load Saved Game 603,286, OK 178,568.
click_to bo 347 250 "Main Menu"
click_to bo 603 286 "Load Saved Game Screen"
click_to bo 178 568 "Game Screen"
play bo
# Ana from Multiplayer's Restore list: below her two saves, the recordings.
click_to ana 683 452 "Load Multiplayer Saved Game Screen"
on ana xdotool key Down Down
sleep 0.5
click_to ana 178 568 "Game Screen"
play ana
for n in ana bo; do
  close_request "$n"
  wait_on "$n" CloseProgramDialog
  on "$n" xdotool key Return
  for _ in $(seq 1 300); do kill -0 "${pid[$n]}" 2>/dev/null || break; sleep 0.1; done
  wait "${pid[$n]}" || fail "$n's program ended with exit code $? after watching"
  unset "pid[$n]"
done
# The saves, read with struct and zlib: each game saved by both machines is one game with
# its two players, each machine's own player, and one world; the restored game went on from
# the world saved in the first evening.
"$py" - "$work/ana/savegame/multi" "$work/bo/savegame/multi" <<'PY' || fail "the saves do not hold the games played"
import struct, sys, zlib
def save(folder, name):
    data = open(f"{folder}/{name}.msx", "rb").read()
    assert len(data) > 3656, (folder, name, len(data))
    text = lambda at, width: data[at:at + width].split(b"\0")[0].decode()
    players = []
    for i in range(10):
        used, kind, slot = struct.unpack_from("<3i", data, 1476 + 160 * i)
        if used:
            players.append((slot, kind, text(1476 + 160 * i + 16, 132)))
    world = zlib.decompressobj(-15).decompress(data[3656:])
    tag, _, _, _, clock = struct.unpack_from("<8sfiiI", world)
    assert tag == b"KPW 9.4\0", tag
    return dict(guid=data[:16], file=text(28, 260), local=struct.unpack_from("<i", data, 1424)[0],
                players=players, world=world, clock=clock, real_time=real_time_after_map(world))
# Where a session's save holds the saving machine's real time after the map: the world's head
# (the rule flag, 0 without computer players, then 110 bytes of clock, players and campaign),
# the map (size, zone maps, tiles, link shapes, visibility). The tile sprites and the world's
# mark that follow show the map was read as written.
def real_time_after_map(world):
    assert struct.unpack_from("<i", world, 12)[0] == 0, "a computer player's rules"
    at = 126
    width, height, zones = struct.unpack_from("<3i", world, at)
    at += 12
    for _ in range(zones):
        at += 255 + 4 * 255 + width * height
        at += 4 + 4 * struct.unpack_from("<i", world, at)[0] + 4
    at += 2 + 2 * width * height
    shapes = struct.unpack_from("<i", world, at)[0]
    at += 8 + 4 * shapes
    for _ in range(shapes):
        at += 4 + 8 * struct.unpack_from("<i", world, at)[0]
    w, h = struct.unpack_from("<2i", world, at)
    at += 8 + (4 * w * h if w > 0 and h > 0 else 0)
    sprites = struct.unpack_from("<i", world, at + 8)[0]
    assert struct.unpack_from("<i", world, at + 12 + 27 * sprites)[0] == 40600, ("the map's layout", at)
    return at
clocks = {}
for name in ("Evening", "Later"):
    a, b = save(sys.argv[1], name), save(sys.argv[2], name)
    for s, me in ((a, 1), (b, 2)):
        assert s["file"] == name + ".msx", (name, s["file"])
        assert s["local"] == me, (name, s["local"], me)
        # Only the two players of this session: none left over from the first game.
        assert s["players"] == [(1, 1, "Ana"), (2, 1, "Bo")], (name, s["players"])
    assert a["guid"] == b["guid"] and a["guid"] != bytes(16), (name, "one game")
    x, y = a["world"], b["world"]
    assert len(x) == len(y) and a["clock"] == b["clock"] > 0, (name, len(x), len(y), a["clock"], b["clock"])
    # Each machine keeps its own real time (16, and after the map), last step (28) and local
    # player (61). All else is the one world of the lockstep: neither player scrolls, so the
    # views of the players stay where the game put them on both machines.
    assert a["real_time"] == b["real_time"], (name, a["real_time"], b["real_time"])
    own = {*range(16, 20), *range(28, 32), *range(61, 63), *range(a["real_time"], a["real_time"] + 4)}
    differing = [i for i in range(len(x)) if x[i] != y[i] and i not in own]
    assert not differing, (name, "more than each machine's own differs", len(differing), differing[:40])
    clocks[name] = a["clock"]
assert clocks["Later"] > clocks["Evening"], ("the restored game did not go on from the save", clocks)
print("both machines saved each game alike; the restored game went on from world time", clocks["Evening"], "to", clocks["Later"])
PY
echo "two evenings by the menus: two games hosted in a row, a save restored and joined by the saved player, the recording watched from both lists"
exit 0
