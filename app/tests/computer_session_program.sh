#!/usr/bin/env bash
# Sessions with the host's computer players, headless real programs on one machine over
# 127.0.0.1. The host makes setup rows Computer by the rows' name lists (clicks and keys,
# SKARN_TEST_CLICKS) before it is ready; every program writes the computer players' history
# log (SKARN_TEST_AI_LOG=1, "C:\kelai.txt" under its own data folder), which shows on which
# machine each computer player's AI was made and plays.
# Case "restore": Ana hosts, Bo and Cy join, row 4 is a computer player; Bo saves at turn 8.
# The host restores the game by the menus and only Bo comes back: the absent Cy is played
# by the computer, and the host gives him an AI of his own beside the saved computer
# player's, which plays on with the AI it was saved with. Both machines play in step.
# Case "host_drop": Ana hosts two clients and a computer player (row 4; a session has four
# rows); the three machines play in step with the host's AI. At turn 14 the host is killed
# (kill -9); the new host takes the computer player over and it plays on: the two machines
# that stay keep equal checks to turn 52.
#   computer_session_program.sh GAME_DIR WORK_DIR restore|host_drop
set -euo pipefail
. "$(cd "$(dirname "$0")" && pwd)/session_work.sh" "$1" "$2"
case_name=$3

players=3
end_turn=12
# run NAME OUT launch words...: a program in the folders of NAME (made at its first run),
# its output in OUT.out.
run() {
  local name=$1 out=$2; shift 2
  [ -d "$work/$name" ] || copy_game_folder "$game_dir" "$work/$name"
  mkdir -p "$work/$name-config" "$work/$name-data"
  (cd "$work/$name" &&
    SKARN_BACKEND=null SKARN_CLOCK=real SKARN_CONFIG_DIR="$work/$name-config" SKARN_DATA_DIR="$work/$name-data" \
    SKARN_TEST_INSTANCE="computers-$$-$out" SKARN_TEST_START_PLAYERS=$players SKARN_TEST_END_TURN=$end_turn \
    SKARN_TEST_AI_LOG=1 SKARN_CLOSE_AFTER_MS=${close_after_ms:-200000} "$@" >"$work/$out.out" 2>"$work/$out.err") &
}
wait_line() {  # out, line
  for _ in $(seq 1 600); do grep -qx "$2" "$work/$1.out" 2>/dev/null && return 0; sleep 0.1; done
  fail "$1 never printed \"$2\""
}
ai_log() { cat "$work/$1-data/drive_c/kelai.txt" 2>/dev/null || true; }
# The setup steps that make row r (1 to 8) a computer player: its name list's arrow, then,
# once the list is open, up to its first line ("Computer") and Enter.
computer_row() {
  local y=$((84 + 24 * ($1 - 1) + 12)) s="MP Setup Screen"
  printf '%s' "$s@160,$y;$s^;$s#38;$s#38;$s#38;$s#13"
}
# Every machine of the list played as one of n with the kinds given, in step, with the same
# checks (at least `checks` of them) as the first.
in_step() {  # n kinds checks outs...
  local n=$1 kinds=$2 checks=$3; shift 3
  local first=$1 who out
  for who in "$@"; do
    out=$(cat "$work/$who.out")
    grep -q "^game screen 1 player [1-8] of $n host [01] .* kinds $kinds\$" <<<"$out" ||
      fail "$who did not play as one of $n with the kinds $kinds"
    grep -q '^in step 1' <<<"$out" || fail "$who is out of step"
    [ "$(grep -c '^sync ' <<<"$out")" -ge "$checks" ] || fail "$who wrote fewer than $checks checks"
    [ "$(grep '^sync ' <<<"$out")" = "$(grep '^sync ' "$work/$first.out")" ] || fail "$who's checks differ from $first's"
  done
}
# The AI lines of player p in a history log: made here ("Setting difficulty level"), and
# playing (a line of its tactical module).
made_ai() { grep -Eq "^P#$2 Main Decision AI\(U=[0-9]+\): Setting difficulty level to " <<<"$1"; }
plays_ai() { grep -Eq "^P#$2 TacAI\(U=[0-9]+\): " <<<"$1"; }

if [ "$case_name" = restore ]; then
  run host host env SKARN_NET_PORT="$port" SKARN_TEST_CLICKS="$(computer_row 4)" ./skarnhold HOST_IP_LAUNCH '"Ana"' NOSOUND
  pids=($!)
  wait_line host "hosted the session"
  for who in Bo Cy; do
    save=()
    [ "$who" = Bo ] && save=(SKARN_TEST_SAVE_TURN=8)
    run "$who" "$who" env SKARN_NET_PORT=0 "${save[@]}" ./skarnhold CLIENT_IP_LAUNCH "\"$who\"" ADDR= "\"127.0.0.1:$port\"" NOSOUND
    pids+=($!)
    wait_line "$who" "joined the session"
  done
  for pid in "${pids[@]}"; do wait "$pid" || fail "a first-game program ended with $?"; done
  in_step 4 hhhc 1 host Bo Cy
  first_log=$(ai_log host)
  made_ai "$first_log" 4 || fail "the host made no AI for the computer player"
  for who in host Bo Cy; do
    [ -n "$(find "$work/$who" -name Session.msx | head -1)" ] || fail "$who saved no game to restore"
  done
  # The host restores by the menus (Multiplayer, a name, Restore, the saved game's OK); its
  # joiner looks for the session for a minute, so it starts once the host has chosen the game.
  players=2
  clicks="Main Menu@305,430;PlayerName Dialog=Ana;Main Menu@683,452;Load Multiplayer Saved Game Screen@178,568"
  run host host-again env SKARN_NET_PORT="$port" SKARN_TEST_CLICKS="$clicks" ./skarnhold NOSOUND
  host_pid=$!
  wait_restore_chosen "$host_pid" "$work/host-again.out"
  run Bo Bo-again env SKARN_NET_PORT=0 ./skarnhold CLIENT_IP_LAUNCH '"Bo"' ADDR= "\"127.0.0.1:$port\"" NOSOUND
  bo_pid=$!
  wait "$host_pid" || fail "the restoring host ended with $?"
  wait "$bo_pid" || fail "Bo's restoring program ended with $?"
  echo "host, restored:"; grep -v '^chat ' "$work/host-again.out"
  echo "Bo, restored:"; grep -v '^chat ' "$work/Bo-again.out"
  in_step 4 hhcc 1 host-again Bo-again
  grep -q '^game screen 1 player 1 of 4 host 1 ' "$work/host-again.out" || fail "Ana did not host the restored game"
  log=$(ai_log host)
  # The saved computer player plays on with its saved AI; the absent Cy gets a new one.
  made_ai "$log" 3 || fail "the restoring host made no AI for the absent Cy"
  plays_ai "$log" 3 || fail "Cy's AI did not play"
  ! made_ai "$log" 4 || fail "the saved computer player's AI was made again, not read from the save"
  plays_ai "$log" 4 || fail "the saved computer player's AI did not play on"
  [ -z "$(ai_log Bo)" ] || fail "Bo's machine runs an AI"
  echo "the restored game went on with the saved computer player's AI and a new one for the absent Cy, in step"
  exit 0
fi

# Cases "host_drop", "long", "long_faults" and "long_host_drop": Ana hosts two clients and a
# computer player (row 4; a session has four rows). The three machines play to the last turn
# with the same checks, Ana's machine alone running the computer player's AI. In "host_drop"
# the host is killed (kill -9) at turn 14; the new host takes the computer player over and
# the two machines that stay play on in step to turn 52. The "long" cases' turns come as fast
# as the machines play them (SKARN_TEST_FAST_TURNS=1): 300 turns on a clean network, 100
# under simulated loss (5 %), duplication and reordering, or 120 with the host killed at
# turn 50; SKARN_LONG_SESSION=1 plays their long form, 3,000 turns (the host killed at turn
# 1,000).
if [ "$case_name" = host_drop ] || [ "${case_name#long}" != "$case_name" ]; then
  players=3
  kill_turn=
  net=(SKARN_TEST_FAST_TURNS=1)
  case $case_name in
    host_drop) end_turn=52 kill_turn=14 net=() ;;
    long) end_turn=300 ;;
    long_faults) end_turn=100 ;;
    *) end_turn=120 kill_turn=50 ;;
  esac
  if [ "$case_name" != host_drop ] && [ "${SKARN_LONG_SESSION:-0}" = 1 ]; then
    end_turn=3000
    [ -z "$kill_turn" ] || kill_turn=1000
  fi
  close_after_ms=$((200000 + end_turn * 400))
  clicks=$(computer_row 4)
  [ "$case_name" = long_faults ] && net+=(SKARN_NET_FAULTS=drop=0.05,dup=0.01,reorder=0.02,seed=5)
  # A killed machine is taken as gone after 10 s of silence; the others vote to go on.
  [ -n "$kill_turn" ] && net+=(SKARN_NET_TIMEOUT=10000 SKARN_TEST_VOTE=1 SKARN_TEST_REPORT_TURN=$kill_turn)
  run host host env SKARN_NET_PORT="$port" "${net[@]}" SKARN_TEST_CLICKS="$clicks" ./skarnhold HOST_IP_LAUNCH '"Ana"' NOSOUND
  host_pid=$!
  wait_line host "hosted the session"
  names=(c2 c3)
  pids=()
  for n in 2 3; do
    run "c$n" "c$n" env SKARN_NET_PORT=0 "${net[@]}" ./skarnhold CLIENT_IP_LAUNCH "\"P$n\"" ADDR= "\"127.0.0.1:$port\"" NOSOUND
    pids+=($!)
    wait_line "c$n" "joined the session"
  done
  if [ -n "$kill_turn" ]; then
    while ! grep -q '^reached turn' "$work/host.out" 2>/dev/null; do
      kill -0 "$host_pid" 2>/dev/null || fail "the host ended before turn $kill_turn"
      sleep 0.1
    done
    host_log=$(ai_log host)
    made_ai "$host_log" 4 || fail "the host made no AI for the computer player"
    for who in "${names[@]}"; do [ -z "$(ai_log "$who")" ] || fail "$who ran an AI while Ana hosted"; done
    for p in $(pgrep -f HOST_IP_LAUNCH); do
      [ "$(readlink "/proc/$p/cwd" 2>/dev/null)" = "$work/host" ] && kill -9 "$p"
    done
    wait "$host_pid" 2>/dev/null || true
  else
    names=(host "${names[@]}")
    pids=("$host_pid" "${pids[@]}")
  fi
  for i in "${!names[@]}"; do wait "${pids[$i]}" || fail "${names[$i]} ended with $?"; done
  for who in "${names[@]}"; do echo "$who:"; grep -v '^chat ' "$work/$who.out" | head -40; done
  for who in "${names[@]}"; do
    grep -q "^game screen 1 player [1-4] of 4 host [01] .* kinds hhhc\$" "$work/$who.out" ||
      fail "$who did not play as one of 4 with the computer player"
    grep -q '^in step 1' "$work/$who.out" || fail "$who is out of step"
  done
  # A check every 40 turns from turn 10 on; each machine prints those its ring of 55 still
  # holds (all of them in the suite's forms). The turns that every machine printed, all of
  # them or at least ten, the last near the end, hold the same values everywhere.
  "$py" - "$end_turn" "${names[@]/#/$work/}" <<'PY' || fail "the machines' checks differ"
import sys
end, machines = int(sys.argv[1]), sys.argv[2:]
checks = []
for m in machines:
    checks.append({int(l.split()[2]): l for l in open(m + ".out") if l.startswith("sync turn ")})
common = sorted(set.intersection(*(set(c) for c in checks)))
assert len(common) >= min((end - 10) // 40 + 1, 10) and common[-1] >= end - 40, common
for t in common:
    assert len({c[t] for c in checks}) == 1, [c[t] for c in checks]
print("equal checks at %d turns, %d to %d" % (len(common), common[0], common[-1]))
PY
  if [ -n "$kill_turn" ]; then
    hosts=()
    for who in "${names[@]}"; do grep -q '^game screen 1 .* host 1 ' "$work/$who.out" && hosts+=("$who"); done
    [ "${#hosts[@]}" = 1 ] || fail "${#hosts[@]} machines were host at the end"
    new_host=${hosts[0]}
    log=$(ai_log "$new_host")
    made_ai "$log" 4 || fail "the new host $new_host did not take the computer player over"
    plays_ai "$log" 4 || fail "the computer player did not play on at the new host $new_host"
    for who in "${names[@]}"; do
      [ "$who" = "$new_host" ] || [ -z "$(ai_log "$who")" ] || fail "$who, not the host, ran an AI"
    done
    echo "Ana's computer player went over to $new_host at turn $kill_turn and played on in step to turn $end_turn"
  else
    log=$(ai_log host)
    plays_ai "$log" 4 || fail "the computer player did not play at the host"
    for who in c2 c3; do [ -z "$(ai_log "$who")" ] || fail "$who ran an AI"; done
    echo "three machines played with Ana's computer player to turn $end_turn in step ($case_name)"
  fi
  exit 0
fi
echo "unknown case $case_name" >&2
exit 1
