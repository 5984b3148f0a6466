# Sourced first by the run scripts of the program tests on a virtual X display (inside the
# display, from the copied game folder): starts the program as `pid` with its standard error in
# WORK/stderr.txt, defines `shot NAME` (a screenshot WORK/NAME.pnm) and `stop MESSAGE` (says
# why, keeps a screenshot, ends the program and the script with 3), then the screen probe.
# Needs WORK, PY and TESTING; extra words are given to the program's environment.
set -u
env SKARN_BACKEND=sdl SDL_AUDIODRIVER=dummy "$@" ./skarnhold 2>"$WORK/stderr.txt" &
pid=$!
shot() { xwd -root -silent | xwdtopnm 2>/dev/null >"$WORK/$1.pnm" || true; }
stop() {
  echo "$1" >&2; shot failed; kill $pid 2>/dev/null
  for _ in $(seq 1 30); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -9 $pid 2>/dev/null; wait $pid 2>/dev/null; exit 3
}
. "$TESTING/screen_probe.sh"
