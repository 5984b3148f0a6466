#!/usr/bin/env bash
# Two real game programs on one machine play one multiplayer game: a host launched with
# "HOST_IP_LAUNCH" and a client with "CLIENT_IP_LAUNCH" to 127.0.0.1 meet on the setup
# screen, tick their ready boxes and start (test switch SKARN_TEST_START_PLAYERS), both
# reach the Game Screen, play to turn 12 (SKARN_TEST_END_TURN) and close. Each prints its
# settings and its synchronisation records: they must be the same on both machines.
# Case "pause": at turn 8 the client asks for a pause, and a second later for the game to
# go on; both machines show the pause on their Game Screens, then play on in step.
# Case "untick": the client unticks its ready box when the first countdown comes; the host
# stops it, both chat areas say so, and the second countdown (10, 5, 1 on both) starts.
#   session_program.sh GAME_DIR WORK_DIR [pause|untick]
# Headless (null backend) on the real clock: the two programs' sockets answer in real time.
set -euo pipefail
game_dir=$1
work=$2
case_name=${3:-plain}
rm -rf "$work"
mkdir -p "$work"
py=/usr/bin/python3
[ -x "$py" ] || py=python3
fail() { echo "FAIL: $*" >&2; for f in "$work"/*.out "$work"/*.err; do echo "== $f"; tail -20 "$f"; done >&2; exit 1; }

# A port nobody listens on now, for the host.
port=$("$py" -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

start() {  # name, launch words...
  local name=$1; shift
  cp -r "$game_dir" "$work/$name"
  mkdir -p "$work/$name-config" "$work/$name-data"
  (cd "$work/$name" &&
    SKARN_BACKEND=null SKARN_CLOCK=real SKARN_CONFIG_DIR="$work/$name-config" SKARN_DATA_DIR="$work/$name-data" \
    SKARN_TEST_INSTANCE="session-$$-$name" SKARN_TEST_START_PLAYERS=2 SKARN_TEST_END_TURN=12 \
    SKARN_CLOSE_AFTER_MS=200000 "$@" >"$work/$name.out" 2>"$work/$name.err") &
}
start host env SKARN_NET_PORT="$port" ./skarnhold HOST_IP_LAUNCH '"Ana"' NOSOUND
host_pid=$!
sleep 1
client_env=()
[ "$case_name" = pause ] && client_env=(SKARN_TEST_PAUSE_TURN=8)
[ "$case_name" = untick ] && client_env=(SKARN_TEST_UNTICK_ONCE=1)
start client env SKARN_NET_PORT=0 "${client_env[@]}" ./skarnhold CLIENT_IP_LAUNCH '"Bo"' ADDR= "\"127.0.0.1:$port\"" NOSOUND
client_pid=$!
wait "$host_pid" || fail "the host ended with $?"
wait "$client_pid" || fail "the client ended with $?"

host=$(cat "$work/host.out")
client=$(cat "$work/client.out")
echo "host:"; echo "$host"
echo "client:"; echo "$client"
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
if [ "$case_name" = pause ]; then
  for who in host client; do
    out=$(cat "$work/$who.out")
    [ "$(grep '^pause\|^resumed' <<<"$out" | sed 's/ at turn.*//' | tr '\n' ,)" = "paused,pause shown,resumed,pause hidden," ] ||
      fail "the $who did not pause, show it, go on and hide it"
  done
fi
if [ "$case_name" = untick ]; then
  for who in host client; do
    out=$(grep '^chat ' "$work/$who.out" | sed 's/^chat //' | tr '\n' '|')
    # The cancel, then a whole second countdown.
    grep -q 'The start was cancelled.|.*The game starts in 10 seconds.|Untick Ready to stop the start.|Good luck!|The game starts in 5 seconds.|Starting...|' <<<"$out" ||
      fail "the $who's chat did not show the cancel and a second countdown: $out"
  done
fi
echo "both machines played one game to turn 12 in step"
