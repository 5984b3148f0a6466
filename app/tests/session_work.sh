# Sourced by the tests that play sessions of real programs on this machine, after
# `set -euo pipefail`:
#   . session_work.sh GAME_DIR WORK_DIR
# Sets game_dir and work (emptied now; a run that passes keeps only the programs' output
# there), py, port (a free UDP port for the host) and fail MESSAGE, which ends the test
# with the tails of every program's output; gives copy_game_folder and
# wait_restore_chosen.
. "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../../testing/copy_game_folder.sh"
# The sanitizer build on a busy machine can leave a program silent for longer than the
# session's usual 6 s, and its peer then takes it as gone. These tests lose a peer only where
# a case kills one (and says so), so a peer is gone only after 30 s of silence.
export SKARN_NET_TIMEOUT=30000
game_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
# Each program's copy of the game folder is large: a run that passes keeps only the output.
trap 'rc=$?; [ "$rc" = 0 ] && find "$work" -mindepth 1 -maxdepth 1 -type d -exec rm -rf {} +; exit "$rc"' EXIT
py=/usr/bin/python3
[ -x "$py" ] || py=python3
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.out "$work"/*.err "$work"/*.log; do
    [ -e "$f" ] || continue
    echo "== $f"
    tail -20 "$f"
  done >&2
  exit 1
}
# A port nobody listens on now, for the host.
port=$("$py" -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# A restoring host's joiners look for the session for a minute, so they start only once the
# host (PID, its output file) has chosen the saved game, or has ended.
wait_restore_chosen() {
  for _ in $(seq 1 1200); do
    grep -q '^clicked Load Multiplayer Saved Game Screen ' "$2" 2>/dev/null && break
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
}
