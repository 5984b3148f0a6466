#!/usr/bin/env bash
# Two real game programs play one recorded multiplayer game: the host ticks the record box on
# its setup screen (test switch SKARN_TEST_RECORD), the option reaches the client with the
# host's settings, and both machines record the game from its start to turn 16; on the Game
# Screen the host speeds the game up. Then each
# recording is played back headless by another process (skarn-tool world run --replay), and
# a reader written here with Python's struct module checks that:
# - both files are closed recordings (H at position 0, seven header fields there) of a
#   multiplayer game, each of its own machine's player, in the multiplayer saved-game folder;
# - both machines recorded the same commands at the same world times and the same time steps,
#   as far as the shorter one goes (each stops when its own program closes);
# - both replays play the same world, step for step, and at every synchronisation check the
#   live game printed, the replayed players' two sums (counts, kinds, hit points, states and
#   attributes; positions) are the live game's.
# Then each player watches his recording from the menus, as a player would: the client from
# Single Player's "Load Saved Game" list, the host from Multiplayer's restore list; each
# recording plays on the Game Screen, and the program is closed there.
#   session_record_program.sh GAME_DIR WORK_DIR SKARN_TOOL
# Headless (null backend) on the real clock.
set -euo pipefail
. "$(cd "$(dirname "$0")" && pwd)/session_work.sh" "$1" "$2"
tool=$3

start() {  # name, launch words...
  local name=$1; shift
  copy_game_folder "$game_dir" "$work/$name"
  mkdir -p "$work/$name-config" "$work/$name-data"
  (cd "$work/$name" &&
    SKARN_BACKEND=null SKARN_CLOCK=real SKARN_CONFIG_DIR="$work/$name-config" SKARN_DATA_DIR="$work/$name-data" \
    SKARN_TEST_INSTANCE="record-$$-$name" SKARN_TEST_START_PLAYERS=2 SKARN_TEST_END_TURN=16 \
    SKARN_CLOSE_AFTER_MS=200000 "$@" >"$work/$name.out" 2>"$work/$name.err") &
}
# On the Game Screen the host's player presses the speed-up key (the keypad's +, virtual key
# 107): the speed change is a command that every machine executes and records.
start host env SKARN_NET_PORT="$port" SKARN_TEST_RECORD=1 SKARN_TEST_CLICKS="Game Screen#107" \
  ./skarnhold HOST_IP_LAUNCH '"Ana"' NOSOUND
host_pid=$!
for _ in $(seq 1 600); do grep -qx "hosted the session" "$work/host.out" 2>/dev/null && break; sleep 0.1; done
grep -qx "hosted the session" "$work/host.out" || fail "the host never hosted its session"
start client env SKARN_NET_PORT=0 ./skarnhold CLIENT_IP_LAUNCH '"Bo"' ADDR= "\"127.0.0.1:$port\"" NOSOUND
client_pid=$!
wait "$host_pid" || fail "the host ended with $?"
wait "$client_pid" || fail "the client ended with $?"
for who in host client; do
  grep -q '^in step 1' "$work/$who.out" || fail "the $who is out of step"
done
[ "$(grep '^sync ' "$work/host.out")" = "$(grep '^sync ' "$work/client.out")" ] || fail "the live records differ"
# The joiner's setup screen showed the host's record box ticked, and the host's row as the
# host has it, as soon as it joined.
grep '^setup row' "$work/client.out"
grep -q '^setup row 2 .* record 1$' "$work/client.out" || fail "the joiner's Record Game box was not ticked"
grep -q '^setup row 1 civilization "[^"]\+" colour "1" shown 1 ' "$work/client.out" ||
  fail "the joiner's setup screen did not show the host's civilization and colour"

"$py" - "$tool" "$game_dir" "$work" <<'PY' || fail "the recordings do not replay the game"
import glob, os, struct, subprocess, sys
tool, game, work = sys.argv[1:4]

def records(data):
    """The header fields and the records (kind, body) of a closed recording."""
    h, first = struct.unpack_from("<ii", data, 0)
    assert 8 < h <= len(data) - 28, f"H {h} outside a file of {len(data)} bytes"
    header = struct.unpack_from("<7i", data, h)
    assert header[0] == 3 and header[1] == 500 and header[5] == 0, header
    pos, out = h + 28, []
    while pos < len(data):
        kind, = struct.unpack_from("<i", data, pos)
        pos += 4
        if kind == 0:
            body = struct.unpack_from("<6i", data, pos); pos += 24
        elif kind == 1:
            n, = struct.unpack_from("<i", data, pos)
            assert 0 < n <= 4000, n
            body = (data[pos + 4:pos + 4 + n], struct.unpack_from("<i", data, pos + 4 + n)[0]); pos += 8 + n
        elif kind == 2:
            body = struct.unpack_from("<i", data, pos); pos += 4
        elif kind == 3:
            body = struct.unpack_from("<ffi", data, pos); pos += 12
        elif kind == 4:
            v, n = struct.unpack_from("<ii", data, pos)
            body = (v, data[pos + 8:pos + 8 + n]); pos += 8 + n
        else:
            raise AssertionError(f"record kind {kind} at {pos - 4}")
        out.append((kind, body))
    assert pos == len(data), "the last record ends at the end of the file"
    return first, header, out

def recording(who):
    found = glob.glob(f"{work}/{who}/**/*.mgx", recursive=True)
    assert len(found) == 1, (who, found)
    folder = os.path.relpath(os.path.dirname(found[0]), f"{work}/{who}")
    assert folder == os.path.join("savegame", "multi"), f"the {who}'s recording is in {folder}"
    return found[0]

files = {who: recording(who) for who in ("host", "client")}
shared = {}
for who, me in (("host", 1), ("client", 2)):
    first, header, recs = records(open(files[who], "rb").read())
    assert first == 0, f"the {who}'s recording has a snapshot without a marker"
    assert header[2:5] == (1, me, 0), f"the {who}'s header {header}"
    views = [b for k, b in recs if k == 3]
    assert views and all(v[2] == me for v in views), f"the {who}'s views are not its own player's"
    # What the game shares: the commands with their world times and the time steps.
    shared[who] = [(k, b) for k, b in recs if k in (0, 1, 2)]
    print(f"the {who} recorded {sum(k == 2 for k, _ in recs)} steps and {sum(k == 1 for k, _ in recs)} commands")
a, b = shared["host"], shared["client"]
n = min(len(a), len(b))
assert sum(k == 2 for k, _ in a[:n]) >= 20, "too short a recording"
assert sum(k == 1 for k, _ in a[:n]) >= 1, "no command in the recorded game"
diff = next((i for i in range(n) if a[i] != b[i]), None)
assert diff is None, f"the recordings differ at record {diff}: {a[diff]} / {b[diff]}"

def replay(path):
    out = subprocess.run([tool, "world", "run", "--steps", "100000", "--replay", path], cwd=game, check=True,
                         capture_output=True, text=True, env=dict(os.environ, SKARN_BACKEND="null")).stdout.splitlines()
    assert out and out[-1].startswith("replay ended "), f"the replay of {path} did not end with its recording: {out[-1:]}"
    return out[:-1]

host, client = replay(files["host"]), replay(files["client"])
n = min(len(host), len(client))
assert n >= 20 and host[:n] == client[:n], "the two replays play other worlds"
# A step line: step, world time, random value, then each player's first two sums.
by_time = {}
for line in host + client:
    f = [int(x) for x in line.split()]
    by_time[f[1]] = f
checked = 0
for line in open(f"{work}/host.out"):
    if not line.startswith("sync "):
        continue
    f = line.split()  # sync turn T time W values world-time s1 s2 s3 0
    w, s1, s2 = int(f[4]), int(f[7]), int(f[8])
    assert w in by_time, f"no replayed step ends at world time {w}"
    step = by_time[w][3:]
    players = (len(step) - 3) // 2
    # The first sum holds every player's object count, kinds, hit points, states and
    # attributes, the second the objects' positions.
    # The live game adds them in 32-bit ints.
    wrap = lambda v: (v + 2**31) % 2**32 - 2**31
    replayed = (wrap(sum(step[2 * i] for i in range(players))), wrap(sum(step[2 * i + 1] for i in range(players))))
    assert replayed == (s1, s2), f"at world time {w} the replay's sums {step} are not the live game's {s1} {s2}"
    checked += 1
assert checked >= 1, "no synchronisation record to compare"
print(f"both recordings replay one world, {n} steps; {checked} live checks match")
PY

# Watching from the menus, headless on the test clock: the only file of each list is the
# recording, so reaching the Game Screen from the list's OK is watching it.
watch() {  # name, clicks
  (cd "$work/$1" &&
    SKARN_BACKEND=null SKARN_CONFIG_DIR="$work/$1-config" SKARN_DATA_DIR="$work/$1-data" \
    SKARN_TEST_INSTANCE="record-$$-$1-watch" SKARN_CLOSE_AFTER_MS=60000 SKARN_TEST_CLICKS="$2" \
    timeout 120 ./skarnhold NOSOUND >"$work/$1-watch.out" 2>"$work/$1-watch.err") &
}
watch client "Main Menu@347,250;PlayerName Dialog=Bo;Main Menu@603,286;Load Saved Game Screen@178,568;Game Screen#16;CloseProgramDialog#13"
client_pid=$!
watch host "Main Menu@305,430;PlayerName Dialog=Ana;Main Menu@683,452;Load Multiplayer Saved Game Screen@178,568;Game Screen#16;CloseProgramDialog#13"
host_pid=$!
wait "$client_pid" || fail "the client's program ended with $? while watching"
wait "$host_pid" || fail "the host's program ended with $? while watching"
for who in client host; do
  cat "$work/$who-watch.out"
  grep -qx 'pressed key 16 on Game Screen' "$work/$who-watch.out" || fail "the $who did not watch the recording from the menus"
done
grep -qx 'clicked Load Saved Game Screen at 178 568' "$work/client-watch.out" || fail "the client's load list was not used"
grep -qx 'clicked Load Multiplayer Saved Game Screen at 178 568' "$work/host-watch.out" || fail "the host's restore list was not used"
echo "both machines recorded the game, both recordings replay it, and each is watched from a menu's list"
