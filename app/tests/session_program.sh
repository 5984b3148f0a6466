#!/usr/bin/env bash
# Two real game programs on one machine play one multiplayer game: a host launched with
# "HOST_IP_LAUNCH" and a client with "CLIENT_IP_LAUNCH" to 127.0.0.1 meet on the setup
# screen, tick their ready boxes and start (test switch SKARN_TEST_START_PLAYERS), both
# reach the Game Screen, play to turn 12 (SKARN_TEST_END_TURN) and close. Each prints its
# settings and its synchronisation records: they must be the same on both machines. In
# this plain case the client draws on a virtual X display (SDL backend), the host runs
# headless; every machine closes only once the others have played turn 12 as well, so the
# client ends as a client however slowly it draws.
# Case "pause": at turn 8 the client asks for a pause, and a second later for the game to
# go on; both machines show the pause on their Game Screens, then play on in step.
# Case "save": at turn 8 the client asks for the game to be saved as "Session"; both
# machines write a multiplayer save of that name whose header (read here with Python's
# struct module) names the same game, its own player and both players; both say that Bo
# saves until the save is done.
# Case "map_script": the host plays a custom map script only its folder holds (below); the
# client receives it before the start, both play its map in step, and the host's session log
# ("LOGDIR:") holds the turn driver's statistics with the traffic it had.
# Case "untick": the client unticks its ready box when the first countdown comes; the host
# stops it, both chat areas say so, and the second countdown (10, 5, 1 on both) starts.
# Case "vote": at turn 8 the host asks to save the game and leave; both machines show the
# vote and hold the game, the client refuses a second later, and both play on.
# Case "restore": the game is saved as in "save" and both quit; the host's program starts at
# the Main Menu and is played by clicks and typing (SKARN_TEST_CLICKS): Multiplayer, a
# player name, Restore, the saved game's OK; the client joins by address with its own save
# of that game. Both sit in their saved slots, start, and play on in step from the saved
# world (its clock, read from the save here, is behind every synchronisation record of the
# restored game).
# Case "vote_save": at turn 8 the host asks to save the game and leave and the client
# agrees; both machines save it at one turn under the vote's dated name, with the same game
# after their own headers, and both leave the game with the notice that it was saved.
# Case "lobby": the test lobby (its program the fourth argument) starts a host and a client
# with "LOBBY"; they meet, play to turn 12 in step and each sends the lobby its score report.
# Case "lobby_restore": the game is saved as in "save" and both quit; the client's save is
# lost. The test lobby restores it: both start with "LOBBY", the presets name the save, the
# client's lobby name claims its saved slot asking for the file. The host sends the client
# the save, and both play on in step from the saved world.
# Case "restore_menus": as "restore", but the client comes back by the Main Menu's
# Multiplayer page and the host's address, and takes his saved slot without the host's help.
# Before him a third player, Di, who has no save of that game, tries to join the same way:
# his program turns him away saying why, goes back to the Main Menu and leaves by Exit with
# exit code 0, and the session goes on without him. Bo's own save is an older one of that
# game ("Older", a save number behind): the host sends him its save, which takes the older
# one's place.
# Case "scenario": the host chooses by clicks the game type Scenario and, on the Select
# Scenario Screen, a scenario only its folder holds (written by SCENARIO_TESTS, its triggers
# making the players allies at 1 s and giving each a line of his own at 2 s). The client is
# offered the file and receives it; both start it and play to turn 12 in step: the file the
# same, the records the same, its triggers fired on both machines.
#   session_program.sh GAME_DIR WORK_DIR [pause|untick|map_script|save|restore|restore_menus|restore_absent|vote|vote_save|chat|four|four_faults|four_drop|four_host_drop|lobby LOBBY_PROGRAM|lobby_restore LOBBY_PROGRAM|scenario SCENARIO_TESTS]
# Headless (null backend; the plain case's client draws) on the real clock: the programs'
# sockets answer in real time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/session_work.sh" "$1" "$2"
case_name=${3:-plain}

if [ "$case_name" = lobby ]; then
  lobby_program=$4
  # The lobby starts every game alike: each takes its own folders by its process id.
  cat >"$work/game.sh" <<EOF
#!/usr/bin/env bash
n=g-\$\$
. "$here/../../testing/copy_game_folder.sh"
copy_game_folder "$game_dir" "$work/\$n"
mkdir -p "$work/\$n-config" "$work/\$n-data"
cd "$work/\$n" && exec env SKARN_BACKEND=null SKARN_CLOCK=real SKARN_NET_PORT=$port \\
  SKARN_CONFIG_DIR="$work/\$n-config" SKARN_DATA_DIR="$work/\$n-data" SKARN_TEST_INSTANCE="session-\$n" \\
  SKARN_TEST_START_PLAYERS=2 SKARN_TEST_END_TURN=12 SKARN_CLOSE_AFTER_MS=200000 \\
  ./skarnhold NOSOUND "\$@" >"$work/\$n.out" 2>"$work/\$n.err"
EOF
  "$lobby_program" --players 2 --seconds 100 -- "$(command -v bash)" "$work/game.sh" >"$work/lobby.out" 2>"$work/lobby.err" ||
    fail "the lobby ended with $?"
  cat "$work/lobby.out"
  outs=("$work"/g-*.out)
  [ "${#outs[@]}" = 2 ] || fail "the lobby did not start two games"
  cat "${outs[@]}"
  grep -q '^game screen 1 player 1 of 2 host 1 ' "${outs[@]}" || fail "no host played on the Game Screen"
  grep -q '^game screen 1 player 2 of 2 host 0 ' "${outs[@]}" || fail "no client played on the Game Screen"
  [ "$(grep -c '^sync ' "${outs[0]}")" -ge 1 ] || fail "no synchronisation record"
  [ "$(grep '^sync ' "${outs[0]}")" = "$(grep '^sync ' "${outs[1]}")" ] || fail "the synchronisation records differ"
  # The score report: 1892 bytes of the game in a 48-byte property message.
  for g in 1 2; do
    grep -q "^game $g report 1940 bytes$" "$work/lobby.out" || fail "game $g sent the lobby no score report"
  done
  echo "the lobby's two games played to turn 12 in step and reported their scores"
  exit 0
fi

players=2
end_turn=12
# Case "map_script": the host plays a custom map script that only its random map folder
# holds (the coast script under a name of its own); the client asks for it, receives it,
# and both generate the same map.
make_custom_script() {  # path
  { cat "$game_dir/random/coast.rms"; printf '\n/* the custom map: the coast under a name of its own */\n'; } >"$1"
}
# Case "chat": the coast with a finished market in every player's town, so that the
# Diplomacy Dialog offers tributes from the first turn.
make_market_script() {  # path
  { cat "$game_dir/random/coast.rms"
    printf '\n/* every town has its market */\ndefine_constant MARKET 84\n'
    printf 'new_object MARKET\n{ on_player_lands count 1 min_distance 4 max_distance 6 free_radius 2 }\n'; } >"$1"
}
# Waits until the machine's output holds the line; fails the test when it never comes.
wait_line() {  # name, line
  for _ in $(seq 1 600); do grep -qx "$2" "$work/$1.out" 2>/dev/null && return 0; sleep 0.1; done
  fail "$1 never printed \"$2\""
}
start() {  # name, launch words...
  local name=$1; shift
  copy_game_folder "$game_dir" "$work/$name"
  if declare -F after_copy >/dev/null; then after_copy "$name"; fi
  [ "$case_name" = map_script ] && [ "$name" = host ] && make_custom_script "$work/host/random/Custom.rms" &&
    mkdir -p "$work/host/log"
  [ "$case_name" = chat ] && [ "$name" = host ] && make_market_script "$work/host/random/Market.rms"
  mkdir -p "$work/$name-config" "$work/$name-data"
  (cd "$work/$name" &&
    SKARN_BACKEND=null SKARN_CLOCK=real SKARN_CONFIG_DIR="$work/$name-config" SKARN_DATA_DIR="$work/$name-data" \
    SKARN_TEST_INSTANCE="session-$$-$name" SKARN_TEST_START_PLAYERS=$players SKARN_TEST_END_TURN=$end_turn \
    SKARN_CLOSE_AFTER_MS=200000 "$@" >"$work/$name.out" 2>"$work/$name.err") &
}

# A program again in its own folders, settings and saves of the first game.
again() {  # name, launch words...
  local name=$1; shift
  (cd "$work/$name" &&
    SKARN_BACKEND=null SKARN_CLOCK=real SKARN_CONFIG_DIR="$work/$name-config" SKARN_DATA_DIR="$work/$name-data" \
    SKARN_TEST_INSTANCE="session-$$-$name-again" SKARN_TEST_START_PLAYERS=2 SKARN_TEST_END_TURN=12 \
    SKARN_CLOSE_AFTER_MS=200000 "$@" >"$work/$name-again.out" 2>"$work/$name-again.err") &
}
# The host's program restores the saved game by the menus: the Main Menu's Multiplayer button
# (a first player gives a name first), the page's Restore button, then OK on the load screen.
# Its joiners look for the session for a minute, so this waits until the host has chosen the
# saved game (a slow sanitizer build may take long to get there); host_pid is its program.
host_restores() {
  local clicks="Main Menu@305,430;PlayerName Dialog=Ana;Main Menu@683,452;Load Multiplayer Saved Game Screen@178,568"
  again host env SKARN_NET_PORT="$port" SKARN_TEST_CLICKS="$clicks" ./skarnhold NOSOUND
  host_pid=$!
  wait_restore_chosen "$host_pid" "$work/host-again.out"
}

# Cases "four", "four_faults", "four_drop" and "four_host_drop": a host and three clients
# play one game to turn 52 (checks at turns 10 and 50), on a clean network, under simulated
# loss, duplication, reordering and delay, or with the third client (or the host) killed
# (kill -9) at turn 14 while the others play on.
if [ "${case_name#four}" != "$case_name" ]; then
  players=4
  end_turn=52
  net=()
  [ "$case_name" = four_faults ] && net=(SKARN_NET_FAULTS=drop=0.05,dup=0.01,reorder=0.02,delay=20-80,seed=5)
  # A killed machine is taken as gone after 10 s of silence, not the others' 30 s, and the
  # players who stay vote to go on without it.
  [ "${case_name%drop}" != "$case_name" ] && net=(SKARN_NET_TIMEOUT=10000 SKARN_TEST_VOTE=1)
  start host env SKARN_NET_PORT="$port" SKARN_TEST_REPORT_TURN=14 "${net[@]}" ./skarnhold HOST_IP_LAUNCH '"Ana"' NOSOUND
  pids=($!)
  wait_line host "hosted the session"
  names=(host c2 c3 c4)
  # One at a time, so that the slots follow the order of starting.
  for n in 2 3 4; do
    start "c$n" env SKARN_NET_PORT=0 SKARN_TEST_REPORT_TURN=14 "${net[@]}" ./skarnhold CLIENT_IP_LAUNCH "\"P$n\"" \
      ADDR= "\"127.0.0.1:$port\"" NOSOUND
    pids+=($!)
    wait_line "c$n" "joined the session"
  done
  gone=
  [ "$case_name" = four_drop ] && gone=3
  [ "$case_name" = four_host_drop ] && gone=0
  if [ -n "$gone" ]; then
    who=${names[$gone]}
    for _ in $(seq 1 1800); do grep -q '^reached turn' "$work/$who.out" 2>/dev/null && break; sleep 0.1; done
    grep -q '^reached turn' "$work/$who.out" || fail "$who never reached turn 14"
    for p in $(pgrep -f IP_LAUNCH); do
      [ "$(readlink "/proc/$p/cwd" 2>/dev/null)" = "$work/$who" ] && kill -9 "$p"
    done
    wait "${pids[$gone]}" 2>/dev/null || true
    unset "names[$gone]" "pids[$gone]"
    names=("${names[@]}")
    pids=("${pids[@]}")
  fi
  for i in "${!names[@]}"; do wait "${pids[$i]}" || fail "${names[$i]} ended with $?"; done
  for who in "${names[@]}"; do
    out=$(cat "$work/$who.out")
    grep -q '^game screen 1 player [1-4] of 4 ' <<<"$out" || fail "$who did not play on the Game Screen as one of 4"
    grep -q '^in step 1' <<<"$out" || fail "$who is out of step"
    [ "$(grep -c '^sync ' <<<"$out")" -ge 2 ] || fail "$who did not write the checks of turns 10 and 50"
    [ "$(grep '^sync ' <<<"$out")" = "$(grep '^sync ' "$work/${names[0]}.out")" ] ||
      fail "$who's records differ from ${names[0]}'s"
  done
  hosts=0
  for who in "${names[@]}"; do grep -q '^game screen 1 .* host 1 ' "$work/$who.out" && hosts=$((hosts + 1)); done
  [ "$hosts" = 1 ] || fail "$hosts machines were host at the end"
  echo "the ${#names[@]} machines that stayed played one game to turn $end_turn in step"
  exit 0
fi

# Case "chat": three machines (Ana hosts, Bo and Cy join). At turn 6 Ana opens the diplomacy
# dialog by its button, makes Bo an ally and OKs; at turn 12, once the stance holds, she sends
# ";to my allies" from the quick chat strip. Every machine applies the stance in the same turn
# (their records stay equal), and only Ana and Bo get the line. Every town of this custom map
# has a market, and in the same dialog Ana pays Bo 100 food: every machine moves it, with the
# fee, at one turn (the records sum the stock), and Cy's untouched food is the start.
if [ "$case_name" = chat ]; then
  players=3
  end_turn=24
  # At 800 x 600 the diplomacy button is at (632, 1); the dialog at (22, 63), Bo's row at
  # 136 + 30 in it, its ally radio at 352 and OK at (42, 423).
  # Bo's food tribute button is at 589 in the dialog.
  clicks="Game Screen~6;Game Screen@652,11;Diplomacy Dialog@389,244;Diplomacy Dialog@631,244"
  clicks="$clicks;Diplomacy Dialog@172,501"
  clicks="$clicks;Game Screen~12;Game Screen#13;Send Quick Message Dialog=;;to my allies"
  start host env SKARN_NET_PORT="$port" SKARN_TEST_CLICKS="$clicks" SKARN_TEST_MAP_SCRIPT=Market \
    ./skarnhold HOST_IP_LAUNCH '"Ana"' NOSOUND
  pids=($!)
  wait_line host "hosted the session"
  names=(host Bo Cy)
  for n in Bo Cy; do
    start "$n" env SKARN_NET_PORT=0 ./skarnhold CLIENT_IP_LAUNCH "\"$n\"" ADDR= "\"127.0.0.1:$port\"" NOSOUND
    pids+=($!)
    wait_line "$n" "joined the session"
  done
  for i in "${!names[@]}"; do wait "${pids[$i]}" || fail "${names[$i]} ended with $?"; done
  grep -q '^typed into Send Quick Message Dialog$' "$work/host.out" || fail "Ana never typed into the quick chat strip"
  for who in "${names[@]}"; do
    out=$(cat "$work/$who.out")
    grep -q '^in step 1' <<<"$out" || fail "$who is out of step"
    [ "$(grep '^sync ' <<<"$out")" = "$(grep '^sync ' "$work/host.out")" ] || fail "$who's records differ from Ana's"
    grep -qx 'stance 1 to 2 is 0' <<<"$out" || fail "$who does not see Ana allied to Bo"
    grep -qx 'stance 1 to 3 is 3' <<<"$out" || fail "$who does not see Ana an enemy of Cy"
  done
  grep -q '^clicked Diplomacy Dialog at 631 244$' "$work/host.out" || fail "Ana never planned the tribute"
  # The tribute went out at turn 6: the records from turn 10 on sum every player's stock.
  [ "$(grep -c '^sync turn [1-9][0-9]' "$work/host.out")" -ge 1 ] || fail "no synchronisation record after the tribute"
  # The same stock on every machine, and the tribute with its fee: Ana gave 100 and paid the
  # fee on top (her fee factor, printed), Bo got 100, Cy kept the start.
  stock=$(grep '^stock ' "$work/host.out")
  [ "$(grep -c '^stock ' <<<"$stock")" = 3 ] || fail "Ana printed no stock of the three players"
  for who in Bo Cy; do [ "$(grep '^stock ' "$work/$who.out")" = "$stock" ] || fail "$who's stock differs from Ana's"; done
  start_stock=$(grep '^start stock ' "$work/host.out")
  for who in Bo Cy; do
    [ "$(grep '^start stock ' "$work/$who.out")" = "$start_stock" ] || fail "$who's game started with other stock"
  done
  "$py" - "$stock" "$start_stock" <<'PY' || fail "the tribute did not move 100 food with its fee"
import sys
def table(text, skip):
    rows = {}
    for line in text.splitlines():
        w = line.split()[skip:]
        rows[int(w[0])] = dict(zip(w[1::2], map(float, w[2::2])))
    return rows
end, start = table(sys.argv[1], 1), table(sys.argv[2], 2)
ana, bo, cy = end[1], end[2], end[3]
assert 0 < ana["fee"] < 1, ana
assert ana["given"] == 100 and ana["paid"] == 100 + round(100 * ana["fee"]), ana
assert bo["received"] == 100 and cy["received"] == 0 and bo["given"] == 0, (bo, cy)
assert ana["food"] == start[1]["food"] - ana["paid"], (ana, start)
assert bo["food"] == start[2]["food"] + 100 and cy["food"] == start[3]["food"], (bo, cy, start)
PY
  for who in host Bo; do grep -q '^chat log .*Ana: .*to my allies' "$work/$who.out" || fail "$who did not get Ana's line"; done
  ! grep -q 'to my allies' "$work/Cy.out" || fail "Cy got the line meant for Ana's allies"
  echo "Ana's alliance reached every machine in step, and her line to her allies reached Bo alone"
  exit 0
fi

# Case "restore_absent": three players save a game at turn 8 (as in "save"); the host restores
# it by the menus and only Bo comes back. The third player, Cy, who stays away, is played by
# the computer on both machines, and the two play on in step.
if [ "$case_name" = restore_absent ]; then
  players=3
  start host env SKARN_NET_PORT="$port" ./skarnhold HOST_IP_LAUNCH '"Ana"' NOSOUND
  pids=($!)
  wait_line host "hosted the session"
  for who in Bo Cy; do
    save=()
    [ "$who" = Bo ] && save=(SKARN_TEST_SAVE_TURN=8)
    start "$who" env SKARN_NET_PORT=0 "${save[@]}" ./skarnhold CLIENT_IP_LAUNCH "\"$who\"" ADDR= "\"127.0.0.1:$port\"" NOSOUND
    pids+=($!)
    wait_line "$who" "joined the session"
  done
  for pid in "${pids[@]}"; do wait "$pid" || fail "a first-game program ended with $?"; done
  for who in host Bo Cy; do
    [ -n "$(find "$work/$who" -name Session.msx | head -1)" ] || fail "$who saved no game to restore"
  done
  host_restores
  again Bo env SKARN_NET_PORT=0 ./skarnhold CLIENT_IP_LAUNCH '"Bo"' ADDR= "\"127.0.0.1:$port\"" NOSOUND
  bo_pid=$!
  wait "$host_pid" || fail "the restoring host ended with $?"
  wait "$bo_pid" || fail "Bo's restoring program ended with $?"
  host=$(cat "$work/host-again.out")
  bo=$(cat "$work/Bo-again.out")
  echo "host, restored:"; grep -v '^chat ' <<<"$host"
  echo "Bo, restored:"; grep -v '^chat ' <<<"$bo"
  grep -q '^game screen 1 player 1 of 3 host 1 .* kinds hhc$' <<<"$host" || fail "the host's Cy is not the computer's"
  grep -q '^game screen 1 player 2 of 3 host 0 .* kinds hhc$' <<<"$bo" || fail "Bo's Cy is not the computer's"
  [ "$(grep -c '^sync ' <<<"$host")" -ge 1 ] || fail "no synchronisation record in the restored game"
  [ "$(grep '^sync ' <<<"$host")" = "$(grep '^sync ' <<<"$bo")" ] || fail "the restored game's records differ"
  grep -q '^in step 1' <<<"$host" || fail "the restored host is out of step"
  grep -q '^in step 1' <<<"$bo" || fail "Bo is out of step"
  echo "the saved game went on without Cy, whom the computer plays on both machines"
  exit 0
fi

if [ "$case_name" = scenario ]; then
  scenario_tests=$4
  # The host's copy alone holds the scenario, which its session scenarios' texts name.
  after_copy() {
    [ "$1" = host ] || return 0
    mkdir -p "$work/host/scenario"
    SKARN_SESSION_SCENARIO="$work/host/scenario/session.scx" "$scenario_tests" \
      --gtest_filter=Trigger_Session.TheSessionProgramsScenario >"$work/writer.log" 2>&1 || fail "the scenario was not written"
    [ -s "$work/host/scenario/session.scx" ] || fail "the scenario was not written"
    printf '\n2530\tsession\n' >>"$work/host/language.str"
  }
fi
host_env=()
[ "$case_name" = vote ] || [ "$case_name" = vote_save ] && host_env=(SKARN_TEST_VOTE_TURN=8)
# The game type list's arrow; once it is open three lines down to Scenario, Enter; then OK on
# the scenario.
[ "$case_name" = scenario ] && host_env=(SKARN_TEST_CLICKS="MP Setup Screen@772,67;MP Setup Screen^;MP Setup Screen#40;MP Setup Screen#40;MP Setup Screen#40;MP Setup Screen#13;Select Scenario Screen@300,569")
host_words=()
# The host keeps its session log too: the turn driver's statistics every 5 s.
[ "$case_name" = map_script ] && host_env=(SKARN_TEST_MAP_SCRIPT=Custom) && host_words=(LOGDIR:log/)
start host env SKARN_NET_PORT="$port" "${host_env[@]}" ./skarnhold HOST_IP_LAUNCH '"Ana"' NOSOUND "${host_words[@]}"
host_pid=$!
wait_line host "hosted the session"
client_env=()
[ "$case_name" = pause ] && client_env=(SKARN_TEST_PAUSE_TURN=8)
[ "$case_name" = untick ] && client_env=(SKARN_TEST_UNTICK_ONCE=1)
[ "$case_name" = save ] && client_env=(SKARN_TEST_SAVE_TURN=8)
[ "$case_name" = restore ] && client_env=(SKARN_TEST_SAVE_TURN=8)
[ "$case_name" = restore_menus ] && client_env=(SKARN_TEST_SAVE_TURN=8)
[ "$case_name" = lobby_restore ] && client_env=(SKARN_TEST_SAVE_TURN=8)
[ "$case_name" = vote ] && client_env=(SKARN_TEST_VOTE=1)
[ "$case_name" = vote_save ] && client_env=(SKARN_TEST_VOTE=2)
# In the plain case the client is a program on a display of its own, drawn as a player sees
# it. A sanitizer build checks it for leaks; the desktop bus library that the video start
# loads keeps a buffer for the life of the process: not ours to report.
client_display=()
if [ "$case_name" = plain ]; then
  command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed"; exit 77; }
  mkdir -p "$work/client-run"
  chmod 700 "$work/client-run"
  printf 'leak:libdbus-1.so\n' >"$work/client-lsan.supp"
  client_display=(bash "$here/../../platform/smoke/with_xvfb.sh" -s "-screen 0 1024x768x24"
    env SKARN_BACKEND=sdl SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$work/client-run"
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"
    LSAN_OPTIONS="suppressions=$work/client-lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}")
fi
start client "${client_display[@]}" env SKARN_NET_PORT=0 "${client_env[@]}" ./skarnhold CLIENT_IP_LAUNCH '"Bo"' \
  ADDR= "\"127.0.0.1:$port\"" NOSOUND
client_pid=$!
[ "$case_name" != scenario ] || [ ! -e "$work/client/scenario/session.scx" ] || fail "the client has the scenario before the game"
wait "$host_pid" || fail "the host ended with $?"
wait "$client_pid" || fail "the client ended with $?"

host=$(cat "$work/host.out")
client=$(cat "$work/client.out")
echo "host:"; echo "$host"
echo "client:"; echo "$client"
if [ "$case_name" = vote_save ]; then
  for who in host client; do
    out=$(cat "$work/$who.out")
    grep -q '^vote shown at turn [0-9]* mode 0$' <<<"$out" || fail "the $who did not show the save-and-leave vote"
    grep -q '^vote ended at turn' <<<"$out" || fail "the $who's vote did not end"
    grep -q '^left the game with the notice "The game was saved\.' <<<"$out" || fail "the $who did not leave the saved game"
    ! grep -q '^game screen ' <<<"$out" || fail "the $who played on after the vote"
  done
  "$py" - "$work/host" "$work/client" <<'PY' || fail "the saves are not one game"
import glob, os, struct, sys, zlib
def save(folder):
    found = [f for f in glob.glob(folder + "/**/*.msx", recursive=True) if "tempsave" not in f]
    assert len(found) == 1, (folder, found)
    data = open(found[0], "rb").read()
    assert len(data) > 3656, len(data)
    version, valid, named = struct.unpack_from("<3i", data, 16)
    file = data[28:288].split(b"\0")[0].decode()
    checksum, local = struct.unpack_from("<2i", data, 1420)
    settings = data[3076:3656]
    return dict(name=os.path.basename(found[0]), guid=data[:16], version=version, valid=valid, named=named,
                file=file, checksum=checksum, local=local, players=data[1476:3076], settings=settings,
                world=zlib.decompressobj(-15).decompress(data[3656:]))
host, client = save(sys.argv[1]), save(sys.argv[2])
for s, me in ((host, 1), (client, 2)):
    assert s["name"].startswith("Vote save - ") and s["file"] == s["name"], s["name"]
    assert (s["version"], s["valid"], s["named"], s["local"]) == (17, 1, 1, me), s
assert host["guid"] == client["guid"] and host["guid"] != bytes(16), "one game"
assert host["checksum"] == client["checksum"] and host["checksum"] > 0, (host["checksum"], client["checksum"])
assert host["players"] == client["players"] and host["settings"] == client["settings"], "the same players and settings"
# The same world at the same turn. What each machine keeps of its own differs: its clock
# (at 16 and after the map), its local player (at 61) and each player's view of the map.
a, b = host["world"], client["world"]
assert len(a) == len(b), (len(a), len(b))
# The step (at 28) is the length of the machine's last update: 0 where that update waited for
# its turn, which a loaded machine may be doing when it saves; the next update sets it again.
assert a[20:28] == b[20:28] and a[32:61] == b[32:61], "the world time, speed, object ids and random values"
time, previous = struct.unpack_from("<2I", a, 20)
for s in (a, b):
    assert struct.unpack_from("<I", s, 28)[0] in (0, time - previous), "a step of the world's clock"
assert struct.unpack_from("<h", a, 61)[0] == 1 and struct.unpack_from("<h", b, 61)[0] == 2, "each its own player"
differing = [i for i in range(len(a)) if a[i] != b[i] and not 16 <= i < 20 and not 28 <= i < 32 and not 61 <= i < 63]
assert len(differing) <= 24, ("more than the machines' own clocks and views differ", len(differing), differing[:40])
print("both machines saved the game as", host["name"], "and", client["name"])
PY
  echo "both machines voted to save, saved one game and left it"
  exit 0
fi
grep -q '^game screen 1 player 1 of 2 host 1 ' <<<"$host" || fail "the host did not play as player 1 of 2 on the Game Screen"
grep -q '^game screen 1 player 2 of 2 host 0 ' <<<"$client" || fail "the client did not play as player 2 of 2 on the Game Screen"
# The same settings on both machines.
[ "$(grep -o 'settings [0-9a-f]* map [0-9]*' <<<"$host")" = "$(grep -o 'settings [0-9a-f]* map [0-9]*' <<<"$client")" ] ||
  fail "the settings differ"
# The same synchronisation records (the first is written at turn 10), and both in step.
[ "$(grep -c "^sync " <<<"$host")" -ge 1 ] || fail "no synchronisation record"
[ "$(grep '^sync ' <<<"$host")" = "$(grep '^sync ' <<<"$client")" ] || fail "the synchronisation records differ"
grep -q '^in step 1' <<<"$host" || fail "the host is out of step"
grep -q '^in step 1' <<<"$client" || fail "the client is out of step"
if [ "$case_name" = map_script ]; then
  grep -q '^chose map 52 script "Custom"$' <<<"$host" || fail "the host did not choose the custom map script"
  for who in host client; do
    grep -q '^game screen 1 .* map 52 ' "$work/$who.out" || fail "the $who did not play the custom map"
  done
  cmp "$work/host/random/Custom.rms" "$work/client/random/Custom.rms" || fail "the client has not the host's script"
  # Each statistics block's first line names the turn and the traffic rates in bytes a second.
  grep -E '^P1 T# +[0-9]+ \[Host\] Ready= ' "$work/host/log/comm.txt" >"$work/statistics.txt" ||
    fail "the host's log holds no statistics"
  "$py" - "$work/statistics.txt" <<'PY' || fail "the host's statistics do not show its traffic"
import re, sys
rates = [tuple(map(float, re.search(r"TX: ([0-9.]+), RX: ([0-9.]+)", l).groups())) for l in open(sys.argv[1])]
assert len(rates) >= 2, rates
assert all(tx > 0 and rx > 0 for tx, rx in rates[1:]), rates
PY
  echo "the client received the host's custom map script and both played its map in step"
  exit 0
fi
if [ "$case_name" = pause ]; then
  for who in host client; do
    out=$(cat "$work/$who.out")
    [ "$(grep '^pause\|^resumed' <<<"$out" | sed 's/ at turn.*//' | tr '\n' ,)" = "paused,pause shown,resumed,pause hidden," ] ||
      fail "the $who did not pause, show it, go on and hide it"
    # The chat log says who paused and who went on (the pause case's log is printed at its end).
    grep -q '^chat log .*Bo paused the game\.' <<<"$out" || fail "the $who's chat log does not say that Bo paused"
    grep -q '^chat log .*Bo resumed the game\.' <<<"$out" || fail "the $who's chat log does not say that Bo resumed"
  done
fi
if [ "$case_name" = scenario ]; then
  grep -q '^clicked Select Scenario Screen at ' <<<"$host" || fail "the host never chose on the Select Scenario Screen"
  cmp "$work/host/scenario/session.scx" "$work/client/scenario/session.scx" || fail "the client did not receive the scenario whole"
  for who in host client; do
    grep -qx 'stance 1 to 2 is 0' "$work/$who.out" || fail "the scenario's trigger did not make the $who's player 1 an ally of 2"
  done
  # Each machine heard its own player's line only.
  grep -q '^chat log .*Dawn over the first camp' <<<"$host" || fail "the host's trigger line did not come"
  grep -q '^chat log .*Dawn over the second camp' <<<"$client" || fail "the client's trigger line did not come"
  ! grep -q 'Dawn over the second camp' <<<"$host" || fail "the host heard the client's line"
  ! grep -q 'Dawn over the first camp' <<<"$client" || fail "the client heard the host's line"
fi
if [ "$case_name" = untick ]; then
  for who in host client; do
    out=$(grep '^chat ' "$work/$who.out" | sed 's/^chat //' | tr '\n' '|')
    # The cancel, then a whole second countdown.
    grep -q 'The start was cancelled.|.*The game starts in 10 seconds.|Untick Ready to stop the start.|Good luck!|The game starts in 5 seconds.|Starting...|' <<<"$out" ||
      fail "the $who's chat did not show the cancel and a second countdown: $out"
  done
fi
if [ "$case_name" = save ]; then
  grep -q '^save asked 1 ' "$work/client.out" || fail "the client's save was not sent"
  # Every machine says who saves, from the turn it was asked until the save is done.
  for who in host client; do
    shown=$(sed -n 's/^save notice "Saving the game (Bo)" at turn \([0-9]*\)$/\1/p' "$work/$who.out")
    [ -n "$shown" ] || fail "the $who did not say that Bo saves"
    grep -qx "save notice hidden at turn $((shown + 2))" "$work/$who.out" || fail "the $who kept the save notice"
  done
  "$py" - "$work/host" "$work/client" <<'PY' || fail "the saves' headers are wrong"
import glob, struct, sys
def header(folder):
    found = glob.glob(folder + "/**/Session.msx", recursive=True)
    assert len(found) == 1, (folder, found)
    data = open(found[0], "rb").read()
    assert len(data) > 3656, len(data)
    def text(at, width):
        return data[at:at + width].split(b"\0")[0].decode()
    version, valid, named = struct.unpack_from("<3i", data, 16)
    checksum, local = struct.unpack_from("<2i", data, 1420)
    players = []
    for i in range(10):
        used, kind, slot = struct.unpack_from("<3i", data, 1476 + 160 * i)
        if used:
            players.append((slot, kind, text(1476 + 160 * i + 16, 132)))
    return dict(guid=data[:16], version=version, valid=valid, named=named, file=text(28, 260),
                local=local, local_name=text(1288, 132), checksum=checksum, players=players,
                game=text(288, 500))
host, client = header(sys.argv[1]), header(sys.argv[2])
for h, me, name in ((host, 1, "Ana"), (client, 2, "Bo")):
    assert (h["version"], h["valid"], h["named"], h["file"]) == (17, 1, 1, "Session.msx"), h
    assert h["game"] == "Ana's game", ("the session's name is the game's", h["game"])
    assert (h["local"], h["local_name"]) == (me, name), h
    assert h["players"] == [(1, 1, "Ana"), (2, 1, "Bo")], h["players"]
assert host["guid"] == client["guid"] and host["guid"] != bytes(16), "one game"
assert host["checksum"] == client["checksum"] == 1, (host["checksum"], client["checksum"])
print("both machines saved the game as Session.msx")
PY
fi
if [ "$case_name" = vote ]; then
  for who in host client; do
    out=$(cat "$work/$who.out")
    grep -q '^vote shown at turn [0-9]* mode 0$' <<<"$out" || fail "the $who did not show the save-and-leave vote"
    grep -q '^vote ended at turn' <<<"$out" || fail "the $who's vote did not end"
  done
  # The client held its turn while it decided, then refused.
  shown=$(sed -n 's/^vote shown at turn \([0-9]*\).*/\1/p' "$work/client.out")
  answered=$(sed -n 's/^vote answered at turn \([0-9]*\)$/\1/p' "$work/client.out")
  [ -n "$answered" ] && [ "$shown" = "$answered" ] || fail "the client's game went on during the vote ($shown, $answered)"
  grep -q '^chat log .*I refuse to save and leave\.' "$work/host.out" || fail "the host did not hear the refusal"
  grep -q '^chat log .*I ask to save the game and leave\.' "$work/client.out" || fail "the client did not hear the request"
fi
# Both machines of a restored game ($host and $client, their outputs) play as their saved
# players, with equal synchronisation records, in step.
restored_in_step() {
  grep -q '^game screen 1 player 1 of 2 host 1 ' <<<"$host" || fail "the restored host did not play as player 1 of 2"
  grep -q '^game screen 1 player 2 of 2 host 0 ' <<<"$client" || fail "the restored client did not play as player 2 of 2"
  [ "$(grep -c "^sync " <<<"$host")" -ge 1 ] || fail "no synchronisation record in the restored game"
  [ "$(grep '^sync ' <<<"$host")" = "$(grep '^sync ' <<<"$client")" ] || fail "the restored game's records differ"
  grep -q '^in step 1' <<<"$host" || fail "the restored host is out of step"
  grep -q '^in step 1' <<<"$client" || fail "the restored client is out of step"
}
if [ "$case_name" = restore ] || [ "$case_name" = restore_menus ]; then
  saves=()
  for who in host client; do
    found=$(find "$work/$who" -name Session.msx | head -1)
    [ -n "$found" ] || fail "the $who saved no game to restore"
    saves+=("$found")
  done
  host_restores
  if [ "$case_name" = restore_menus ]; then
    # Di, a newcomer to the game, joins by the menus once the session is up: refused, OK, Exit.
    for _ in $(seq 1 1200); do
      grep -q '^on MP Setup Screen' "$work/host-again.out" 2>/dev/null && break
      kill -0 "$host_pid" 2>/dev/null || fail "the restoring host ended before its session was up"
      sleep 0.1
    done
    start stranger env SKARN_NET_PORT=0 SKARN_TEST_CLICKS="Main Menu@305,430;PlayerName Dialog=Di;Main Menu@603,202;Address List Dialog=127.0.0.1:$port;OKDialog#13;Main Menu@46,566" \
      ./skarnhold NOSOUND
    wait $! || fail "Di's program ended with $?"
    stranger=$(cat "$work/stranger.out")
    echo "Di, without the save:"; echo "$stranger"
    grep -qx 'message "That game goes on from a saved game this computer does not have."' <<<"$stranger" ||
      fail "Di was not told why he could not join"
    grep -q '^on MP Setup Screen' <<<"$stranger" && fail "Di reached the setup screen of a game he has no save of"
    [ "$(sed -n 's/^on //p' <<<"$stranger" | tail -2 | paste -sd '|')" = "OKDialog|Main Menu" ] ||
      fail "Di's refusal did not lead back to the Main Menu"
    grep -qx 'clicked Main Menu at 46 566' <<<"$stranger" || fail "Di did not leave by Exit"
    [ -z "$(find "$work/stranger" -name '*.msx' -o -name multsave.tmp)" ] || fail "Di's machine was sent a save"
    # Bo's save becomes an older save of the game: another name, the save number before.
    "$py" - "${saves[1]}" <<'PY'
import os, struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
number, = struct.unpack_from("<i", data, 1420)
struct.pack_into("<i", data, 1420, number - 1)
data[28:288] = b"Older.msx".ljust(260, b"\0")
open(os.path.join(os.path.dirname(path), "Older.msx"), "wb").write(data)
os.remove(path)
PY
    # The saved client comes back by the menus alone: Multiplayer, his name, Join, the
    # host's address; the host does nothing for him.
    again client env SKARN_NET_PORT=0 \
      SKARN_TEST_CLICKS="Main Menu@305,430;PlayerName Dialog=Bo;Main Menu@603,202;Address List Dialog=127.0.0.1:$port" \
      ./skarnhold NOSOUND
  else
    again client env SKARN_NET_PORT=0 ./skarnhold CLIENT_IP_LAUNCH '"Bo"' ADDR= "\"127.0.0.1:$port\"" NOSOUND
  fi
  client_pid=$!
  wait "$host_pid" || fail "the restoring host ended with $?"
  wait "$client_pid" || fail "the restoring client ended with $?"
  host=$(cat "$work/host-again.out")
  client=$(cat "$work/client-again.out")
  echo "host, restored:"; echo "$host"
  echo "client, restored:"; echo "$client"
  grep -q '^clicked Load Multiplayer Saved Game Screen at ' <<<"$host" || fail "the host never reached the load screen"
  restored_in_step
  if [ "$case_name" = restore_menus ]; then
    folder=$(dirname "${saves[1]}")
    [ ! -e "$folder/Older.msx" ] || fail "Bo's older save was kept beside the one he was sent"
    [ -e "${saves[1]}" ] || fail "Bo was not sent the host's save"
    "$py" -c 'import sys
a, b = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
assert a[3656:] == b[3656:] and a[:16] == b[:16], "the host'"'"'s game and world"' "${saves[0]}" "${saves[1]}" ||
      fail "the save Bo was sent is not the host's"
  fi
  # The world clock: after the 3,656-byte header the world is raw DEFLATE (inflated here by
  # zlib): the 8-byte tag, the version, a zero word, this machine's real time, the clock.
  world_time() {
    "$py" -c 'import struct, sys, zlib
d = open(sys.argv[1], "rb").read()
tag, version, zero, real, clock = struct.unpack_from("<8sfiiI", zlib.decompressobj(-15).decompress(d[3656:]))
assert tag == b"KPW 9.4\0" and version == 1.0 and zero == 0, (tag, version, zero)
print(clock)' "$1"
  }
  saved_time=$(world_time "${saves[0]}")
  [ "$(world_time "${saves[1]}")" = "$saved_time" ] || fail "the two saves hold other worlds"
  [ "$saved_time" -gt 0 ] || fail "the saved world's clock is 0"
  first=$(grep '^sync ' <<<"$host" | awk '{print $5}' | sort -n | head -1)
  [ "$first" -gt "$saved_time" ] || fail "the restored game did not go on from the saved world ($first, $saved_time)"
  echo "both machines restored the saved game (world time $saved_time) and played on in step"
  exit 0
fi
if [ "$case_name" = lobby_restore ]; then
  lobby_program=$4
  host_save=$(find "$work/host" -name Session.msx | head -1)
  [ -n "$host_save" ] || fail "the host saved no game to restore"
  find "$work/client" -name Session.msx -delete
  # The restore form of the session name: the save's GUID text and its save number.
  restore_name=$("$py" -c 'import struct, sys
d = open(sys.argv[1], "rb").read()
a, b, c = struct.unpack_from("<IHH", d, 0)
number, = struct.unpack_from("<i", d, 1420)
sys.stdout.write("\x03\x02,%d%d%d%s,%d,Session" % (a, b, c, "".join(str(x) for x in d[8:16]), number))' "$host_save")
  # The lobby starts the host first, then the client, each in its folders of the first game.
  cat >"$work/lobby-game.sh" <<EOF
#!/usr/bin/env bash
n=client
[ "\$SKARN_TEST_LOBBY_GAME" = 1 ] && n=host
cd "$work/\$n" && exec env SKARN_BACKEND=null SKARN_CLOCK=real SKARN_NET_PORT=$port \\
  SKARN_CONFIG_DIR="$work/\$n-config" SKARN_DATA_DIR="$work/\$n-data" SKARN_TEST_INSTANCE="session-$$-\$n-lobby" \\
  SKARN_TEST_START_PLAYERS=2 SKARN_TEST_END_TURN=12 SKARN_CLOSE_AFTER_MS=200000 \\
  ./skarnhold NOSOUND "\$@" >"$work/\$n-lobby.out" 2>"$work/\$n-lobby.err"
EOF
  "$lobby_program" --players 2 --seconds 100 --restore Session.msx --session-name "$restore_name" --claims 1N,2Y \
    -- "$(command -v bash)" "$work/lobby-game.sh" >"$work/lobby.out" 2>"$work/lobby.err" || fail "the lobby ended with $?"
  cat "$work/lobby.out"
  host=$(cat "$work/host-lobby.out")
  client=$(cat "$work/client-lobby.out")
  echo "host, restored by the lobby:"; echo "$host"
  echo "client, restored by the lobby:"; echo "$client"
  restored_in_step
  client_save=$(find "$work/client" -name Session.msx | head -1)
  [ -n "$client_save" ] || fail "the client did not receive the save"
  # The received save: the host's world after a header of the client's own; the restored
  # game went on from that world's clock.
  first=$(grep '^sync ' <<<"$host" | awk '{print $5}' | sort -n | head -1)
  "$py" - "$host_save" "$client_save" "$first" <<'PY' || fail "the received save is not the host's game"
import struct, sys, zlib
host, client = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
assert len(host) == len(client) > 3656, (len(host), len(client))
assert host[3656:] == client[3656:], "the same world"
assert host[:16] == client[:16] and host[:16] != bytes(16), "the same game"
version, valid, named = struct.unpack_from("<3i", client, 16)
local, = struct.unpack_from("<i", client, 1424)
assert (version, valid, named, local) == (17, 1, 1, 2), (version, valid, named, local)
tag, _, _, _, clock = struct.unpack_from("<8sfiiI", zlib.decompressobj(-15).decompress(host[3656:]))
assert tag == b"KPW 9.4\0" and 0 < clock < int(sys.argv[3]), (tag, clock, sys.argv[3])
print("the client received the host's save (world time %d) as its player 2" % clock)
PY
  for g in 1 2; do
    grep -q "^game $g report " "$work/lobby.out" || fail "game $g sent the lobby no score report"
  done
  echo "the lobby restored the saved game; the client without the save received it and both played on in step"
  exit 0
fi
echo "both machines played one game to turn 12 in step"
