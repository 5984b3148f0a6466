#!/usr/bin/env bash
# Two sessions one after the other in one program, by the menus: the host's program starts at
# the Main Menu and is played by clicks and keys (SKARN_TEST_CLICKS): Multiplayer, a player
# name, Host; "Bo" joins by address and both start (SKARN_TEST_START_PLAYERS). At turn 14 the
# host leaves the game while Bo still plays it (F10, Quit Game, Yes, the Achievements
# Screen's Continue), hosts again from the Multiplayer page, and a new joiner "Di" joins that
# second session and plays it as player 2 of 2 to turn 16: the second session has open slots
# and none of the first game's players. Then the host leaves again and quits from the Main
# Menu. Bo, left alone in the first game, wins it and reads why beside the end text.
#   second_session_program.sh GAME_DIR WORK_DIR
set -euo pipefail
. "$(cd "$(dirname "$0")" && pwd)/session_work.sh" "$1" "$2"

start() {  # name, launch words...
  local name=$1; shift
  cp -r "$game_dir" "$work/$name"
  mkdir -p "$work/$name-config" "$work/$name-data"
  (cd "$work/$name" &&
    SKARN_BACKEND=null SKARN_CLOCK=real SKARN_CONFIG_DIR="$work/$name-config" SKARN_DATA_DIR="$work/$name-data" \
    SKARN_TEST_INSTANCE="second-$$-$name" SKARN_TEST_START_PLAYERS=2 SKARN_CLOSE_AFTER_MS=200000 \
    "$@" >"$work/$name.out" 2>"$work/$name.err") &
}
# Waits (up to a minute and a half) until the file holds at least n lines matching the pattern.
wait_for() {  # file, pattern, n, what
  for _ in $(seq 1 900); do
    [ "$(grep -c -- "$2" "$1" 2>/dev/null || true)" -ge "$3" ] && return 0
    sleep 0.1
  done
  fail "$4"
}

# Leaving a game by the menus: the Menu Dialog's Quit Game, Yes, then Continue.
leave="Game Screen~14;Game Screen#121;Menu Dialog@408,178;QuitGameDialog#13;Achievements Screen@709,515"
clicks="Main Menu@305,430;PlayerName Dialog=Ana;Main Menu@516,452;$leave;Main Menu@516,452;$leave;Main Menu@46,566"
start host env SKARN_NET_PORT="$port" SKARN_TEST_CLICKS="$clicks" ./skarnhold NOSOUND
host_pid=$!
wait_for "$work/host.out" '^on MP Setup Screen' 1 "the host never reached the setup screen"
start bo env SKARN_NET_PORT=0 SKARN_TEST_END_TURN=16 ./skarnhold CLIENT_IP_LAUNCH '"Bo"' ADDR= "\"127.0.0.1:$port\"" NOSOUND
bo_pid=$!
wait_for "$work/host.out" '^on MP Setup Screen' 2 "the host did not host a second session"
# Di, like Bo, plays on past the host's leave, so the host leaves a game still running.
start di env SKARN_NET_PORT=0 SKARN_TEST_END_TURN=16 ./skarnhold CLIENT_IP_LAUNCH '"Di"' ADDR= "\"127.0.0.1:$port\"" NOSOUND
di_pid=$!
wait "$di_pid" || fail "Di's program ended with $?"
wait "$host_pid" || fail "the host ended with $?"
wait "$bo_pid" || fail "Bo's program ended with $?"
host=$(cat "$work/host.out")
echo "host:"; grep -v '^chat ' <<<"$host"
echo "Bo:"; grep -v '^chat \|^sync ' "$work/bo.out"
echo "Di:"; grep -v '^chat \|^sync ' "$work/di.out"
[ "$(grep -c '^reached turn 14 on Game Screen' <<<"$host")" = 2 ] || fail "the host did not play both games"
# (Di's last line names it host: it took the game over when the host left.)
grep -q '^game screen 1 player 2 of 2 host ' "$work/di.out" || fail "Di did not join the second session as player 2 of 2"
grep -q '^joined the session' "$work/di.out" || fail "Di did not join the second session as a joiner"
grep -q '^in step 1' "$work/di.out" || fail "Di's game is out of step"
[ "$(grep -c '^on Achievements Screen' <<<"$host")" = 2 ] || fail "the host did not leave both games"
# Bo, alone once the host left the first game, wins it: the line that says why stands beside
# the end text.
grep -q '^game over "You are victorious!" with message "Ana has left the game."$' "$work/bo.out" ||
  fail "Bo's win did not say that Ana had left"
echo "one program hosted two sessions in a row; the second had open slots for a new joiner"
