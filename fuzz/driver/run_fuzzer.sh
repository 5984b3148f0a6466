#!/usr/bin/env bash
# Runs one libFuzzer program and keeps its rate: "name: N inputs/s (M inputs in S s)" goes to
# the rate file, which the test command prints after the sanitizer tests. The fuzzer's own
# output passes through and its exit code is kept, so a crash still fails the test.
# usage: run_fuzzer.sh rate-file seconds fuzzer [fuzzer arguments...]
set -u
rate_file=$1 seconds=$2 fuzzer=$3
shift 3
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$fuzzer" -max_total_time="$seconds" -print_final_stats=1 "$@" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
units=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -1)
rate=$(sed -n 's/^stat::average_exec_per_sec: *\([0-9]*\).*/\1/p' "$log" | tail -1)
name=$(basename "$fuzzer")
name=${name#fuzz_}
mkdir -p "$(dirname "$rate_file")"
if [ -n "$rate" ]; then
  printf '%-26s %7s inputs/s (%s inputs in %s s)\n' "$name:" "$rate" "${units:-?}" "$seconds" >"$rate_file"
else
  printf '%-26s no rate (exit code %s)\n' "$name:" "$rc" >"$rate_file"
fi
exit "$rc"
