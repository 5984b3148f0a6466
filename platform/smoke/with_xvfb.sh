#!/usr/bin/env bash
# Runs a command on a virtual X display of its own:  with_xvfb.sh [-s "server args"] command...
# Many test runs share this machine, and two "xvfb-run -a" starting at once can race for the
# same display number: start the search at a random number and try again when the server
# could not start (the command itself runs once it has a display).
set -u
server_args="-screen 0 1280x1024x24"
if [ "${1:-}" = "-s" ]; then server_args=$2; shift 2; fi
err=$(mktemp)
status=$(mktemp)
trap 'rm -f "$err" "$status"' EXIT
for attempt in 1 2 3 4 5; do
  : >"$status"
  xvfb-run -a -n $((100 + RANDOM % 800)) -s "$server_args" \
    bash -c '"$@"; rc=$?; echo $rc >"$0"; exit $rc' "$status" "$@" 2>"$err"
  rc=$?
  if grep -q "Xvfb failed to start" "$err"; then
    sleep 0.$((RANDOM % 9 + 1))
    continue
  fi
  # xvfb-run sometimes fails to remove its own temporary folder once the command has ended:
  # the command's own status holds then.
  if [ -s "$status" ] && grep -q "problem while cleaning up temporary directory" "$err"; then
    rc=$(cat "$status")
  fi
  cat "$err" >&2
  exit $rc
done
cat "$err" >&2
exit 1
