#!/usr/bin/env bash
# Starts the real game program as a player would, in a copy of the game folder with its
# own settings and data folders, and checks how it ends.
#   program_test.sh CASE GAME_DIR WORK_DIR
# (The virtual display comes from platform/smoke/with_xvfb.sh, which gives each run its own.)
# Cases: null_run, missing_strings, single_instance, lobby_replaces, xvfb_run. Exit 77 means skipped.
set -euo pipefail
case_name=$1
game_dir=$2
work=$3
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

rm -rf "$work"
mkdir -p "$work"
cp -r "$game_dir" "$work/game"
export SKARN_CONFIG_DIR="$work/config"
export SKARN_DATA_DIR="$work/data"
# A single-instance name of this run's own: other runs of these tests may be going on.
export SKARN_TEST_INSTANCE="test-$$-$case_name"
mkdir -p "$SKARN_CONFIG_DIR" "$SKARN_DATA_DIR"
cd "$work/game"

fail() { echo "FAIL: $*" >&2; exit 1; }

user_registry() { cat "$SKARN_CONFIG_DIR/user-registry.txt" 2>/dev/null || true; }

# The per-user settings hold the defaults after a run that read nothing.
check_default_settings() {
  local reg
  reg=$(user_registry)
  echo "$reg"
  grep -qi '"Game Speed"=dword:0000000f' <<<"$reg" || fail "Game Speed 15 missing"
  grep -qi '"MP Game Speed"=dword:0000000f' <<<"$reg" || fail "MP Game Speed 15 missing"
  grep -qi '"Difficulty"=dword:00000004' <<<"$reg" || fail "Difficulty 4 missing"
  grep -qi '"Mouse Style"=dword:00000002' <<<"$reg" || fail "Mouse Style 2 missing"
  grep -qi '"Rollover Text"=dword:00000001' <<<"$reg" || fail "Rollover Text 1 missing"
  grep -qi '"Scroll Speed"=dword:00000054' <<<"$reg" || fail "Scroll Speed 84 missing"
  grep -qi '"Graphics Detail Level"=dword:0000000[123]' <<<"$reg" || fail "detail level missing"
}

case "$case_name" in
  null_run)
    # Closed by the test switch after a second of (manual) time: WM_CLOSE, exit 0.
    SKARN_BACKEND=null SKARN_CLOSE_AFTER_MS=1000 ./skarnhold || fail "exit code $?"
    check_default_settings
    [ ! -e "$SKARN_DATA_DIR/drive_c/error.txt" ] || fail "error file written by a good run"
    ;;

  missing_strings)
    # Two failing starts: the first with a broken registry key cannot fail, so use the
    # missing string table twice and check that only one line is left.
    rm -f language.str
    for run in 1 2; do
      SKARN_BACKEND=null ./skarnhold 2>"$work/stderr$run" || fail "exit code $? (run $run)"
    done
    printf 'Error #1\n' | cmp - "$SKARN_DATA_DIR/drive_c/error.txt" || fail "error file: $(cat "$SKARN_DATA_DIR/drive_c/error.txt")"
    grep -qi "message" "$work/stderr2" || { cat "$work/stderr2"; fail "no message box reported"; }
    check_default_settings
    ;;

  single_instance)
    # The first copy runs on the real clock for a few seconds; a second start while it
    # runs ends at once with exit 0, no message box and no error file.
    export XDG_RUNTIME_DIR="$work/run"
    mkdir -p "$XDG_RUNTIME_DIR"
    SKARN_BACKEND=null SKARN_CLOCK=real SKARN_CLOSE_AFTER_MS=4000 ./skarnhold 2>"$work/first.err" &
    first=$!
    # The first copy holds the lock once its lock file exists.
    for _ in $(seq 1 100); do
      compgen -G "$XDG_RUNTIME_DIR/skarnhold-*.lock" >/dev/null && break
      sleep 0.05
    done
    compgen -G "$XDG_RUNTIME_DIR/skarnhold-*.lock" >/dev/null || fail "the first copy never took the lock"
    # Were it not refused, it would run for a minute and the test would time out.
    SKARN_BACKEND=null SKARN_CLOCK=real SKARN_CLOSE_AFTER_MS=60000 ./skarnhold 2>"$work/second.err" \
      || fail "second start: exit code $?"
    kill -0 "$first" 2>/dev/null || fail "the first copy did not keep running"
    [ ! -e "$SKARN_DATA_DIR/drive_c/error.txt" ] || fail "the second start wrote the error file"
    if grep -qi "message box" "$work/second.err"; then fail "the second start showed a box"; fi
    wait "$first" || fail "first copy: exit code $?"
    ;;

  lobby_replaces)
    # A start from a lobby closes the running copy and runs itself.
    export XDG_RUNTIME_DIR="$work/run"
    mkdir -p "$XDG_RUNTIME_DIR"
    # Were it not closed by the second start, the first would run until the test times out.
    SKARN_BACKEND=null SKARN_CLOCK=real SKARN_CLOSE_AFTER_MS=600000 ./skarnhold 2>"$work/first.err" &
    first=$!
    for _ in $(seq 1 100); do
      compgen -G "$XDG_RUNTIME_DIR/skarnhold-*.lock" >/dev/null && break
      sleep 0.05
    done
    SKARN_BACKEND=null SKARN_CLOCK=real SKARN_CLOSE_AFTER_MS=1500 ./skarnhold LOBBY 2>"$work/second.err" \
      || fail "second start: exit code $?"
    wait "$first" || fail "first copy: exit code $?"
    [ ! -e "$SKARN_DATA_DIR/drive_c/error.txt" ] || fail "error file written"
    ;;

  xvfb_run)
    command -v xvfb-run >/dev/null || { echo "xvfb-run not installed"; exit 77; }
    # Under a virtual display on the real backend: the window appears, the test switch
    # closes it, the program exits 0 and leaves the default settings. The desktop bus
    # library keeps a buffer for the life of the process; that is not ours to report.
    printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
    export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    cat >"$work/run.sh" <<'EOS'
set -u
SKARN_BACKEND=sdl SDL_AUDIODRIVER=dummy SKARN_CLOSE_AFTER_MS=3000 ./skarnhold &
pid=$!
seen=0
if command -v xdotool >/dev/null; then
  for _ in $(seq 1 40); do
    if xdotool search --name "Thalorix Vesk" >/dev/null 2>&1; then seen=1; break; fi
    sleep 0.1
  done
else
  seen=1
fi
wait $pid
rc=$?
[ $seen = 1 ] || { echo "window never appeared" >&2; exit 3; }
exit $rc
EOS
    bash "$source_dir/platform/smoke/with_xvfb.sh" -s "-screen 0 1024x768x24" bash "$work/run.sh" \
      || fail "exit code $?"
    check_default_settings
    ;;

  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
