#!/usr/bin/env bash
# Runs a command on a virtual X display of its own:  with_xvfb.sh [-s "server args"] command...
# Many test runs share this machine, and two "xvfb-run -a" starting at once can race for the
# same display number: start the search at a random number and try again when the server
# could not start (the command itself runs once it has a display).
set -u
server_args="-screen 0 1280x1024x24"
if [ "${1:-}" = "-s" ]; then server_args=$2; shift 2; fi
err=$(mktemp)
trap 'rm -f "$err"' EXIT
for attempt in 1 2 3 4 5; do
  xvfb-run -a -n $((100 + RANDOM % 800)) -s "$server_args" "$@" 2>"$err"
  rc=$?
  if grep -q "Xvfb failed to start" "$err"; then
    sleep 0.$((RANDOM % 9 + 1))
    continue
  fi
  cat "$err" >&2
  exit $rc
done
cat "$err" >&2
exit 1
