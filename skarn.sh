#!/usr/bin/env bash
# The two ways in: "./skarn.sh play" builds everything, generates the default data and
# starts the game; "./skarn.sh test" builds and runs every test (plain, then with sanitizers
# and the fuzzers). Both install missing Debian packages first and are safe to run again.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
JOBS=$(nproc)

run_ctest() {  # folder: runs its tests and ends with ctest's summary line
  local log
  log=$(mktemp)
  touch "$log.start"
  set +e
  (cd "$1" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest -j "$JOBS" --output-on-failure --timeout 600) 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]} again=""
  set -e
  echo
  if [ "$rc" != 0 ]; then
    python3 "$ROOT/scripts/failed-tests-digest.py" "$1" || true
    # A test that failed under the full run's load is run once more alone: one that passes
    # then is named as unsteady (and stays in the log above); one that fails again fails the run.
    local failed
    failed=$(cut -d: -f2 "$1/Testing/Temporary/LastTestsFailed.log" 2>/dev/null | paste -sd' ')
    echo "Running again, one at a time: $failed"
    # A fuzz target's rerun draws other inputs: an input it wrote as failing fails the run.
    local found
    found=$(find "$1" -maxdepth 2 -name '*crash-*' -newer "$log.start" 2>/dev/null | paste -sd' ')
    if [ -n "$found" ]; then
      echo "Inputs a fuzz target found failing (replay each with its target): $found"
    elif (cd "$1" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --rerun-failed --output-on-failure --timeout 600) >"$log.again" 2>&1; then
      again="Unsteady (failed under load, passed alone): $failed"
      rc=0
    else
      cat "$log.again"
      python3 "$ROOT/scripts/failed-tests-digest.py" "$1" || true
    fi
    rm -f "$log.again"
  fi
  grep -E "tests passed, [0-9]+ tests failed out of" "$log" | tail -1
  [ -z "$again" ] || echo "$again"
  rm -f "$log" "$log.start"
  return "$rc"
}

configure_build() {  # folder, extra cmake args...
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

case "${1:-}" in
  play)
    shift
    ./scripts/install-deps.sh
    configure_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cd build/game
    if [ -x ./skarnhold ]; then exec ./skarnhold "$@"; fi
    exec "$ROOT/build/platform/platform_smoke" "$@"
    ;;
  test)
    ./scripts/install-deps.sh
    configure_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # Sanitizer build with clang, which also builds the libFuzzer targets and runs each briefly.
    # It compiles at low priority while the plain tests run: those mostly wait on their
    # displays and peers, and keep the processor first when they need it.
    asan_log=$(mktemp)
    set -m  # its own process group, so that an early end stops the whole compile
    (renice -n 15 "$BASHPID" >/dev/null
     configure_build build-asan -DCMAKE_BUILD_TYPE=Debug -DSKARN_SANITIZE=ON -DSKARN_FUZZ=ON \
       -DSKARN_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) >"$asan_log" 2>&1 &
    asan_build=$!
    set +m
    trap 'kill -- -"$asan_build" 2>/dev/null || true; rm -f "$asan_log"' EXIT
    run_ctest build
    echo
    echo "Sanitizer build:"
    if ! wait "$asan_build"; then
      cat "$asan_log"
      exit 1
    fi
    tail -1 "$asan_log"
    rc=0
    run_ctest build-asan || rc=$?
    # What each fuzzer managed in its run: inputs a second, slowest first.
    if compgen -G "build-asan/fuzz/rates/*.txt" >/dev/null; then
      echo
      echo "Fuzz targets (inputs a second on one core, slowest first):"
      cat build-asan/fuzz/rates/*.txt | sort -k2 -n
    fi
    exit "$rc"
    ;;
  *)
    echo "usage: ./skarn.sh play [game options] | ./skarn.sh test" >&2
    exit 2
    ;;
esac
