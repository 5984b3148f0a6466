# Sourced by the program tests that start the game from the launcher, after
# program_sandbox.sh: `launcher_folder DATA_DIR` makes WORK_DIR the launcher's folder (the
# built data folder as Install/, the sandbox's game folder recorded as installed there).
launcher_folder() {
  cp -r "$1" "$work/Install"
  rm -f "$work/Install/machine-registry.txt"
  printf '[Software\\Quorvane\\Thalorix Vesk\\1.0]\n"Installed"=dword:00000002\n"Install Path"="%s"\n"Source Dir"="%s"\n' \
    "$work" "$work" >"$work/game/machine-registry.txt"
}
# In a run script on the virtual display, from WORK: starts LAUNCHER (its standard error and
# the game's in WORK/stderr.txt), clicks its first button until the launcher ends, checks it
# ended with 0 and that the game it started shows its Main Menu from WORK/game; sets `pid` to
# the game's. Needs `stop`.
start_game_by_launcher() {
  local launcher_pid win
  # Other copies of the game may run on this machine: the locks are not asked.
  SKARN_BACKEND=sdl SDL_AUDIODRIVER=dummy "$LAUNCHER" -DISABLEMUTEX "-DEBUG=$WORK" 2>"$WORK/stderr.txt" &
  launcher_pid=$!
  pid=$launcher_pid
  # On the 800 x 600 desktop the 500 x 460 window lies at (150, 70); its first button at
  # (280, 240). The game then fills the desktop.
  wait_for some not_dark 280 240 520 300 || stop "the launcher's window never showed its first button"
  shot launcher
  for _ in 1 2 3 4 5; do
    xdotool mousemove 400 270 click 1
    for _ in $(seq 1 30); do kill -0 $launcher_pid 2>/dev/null || break 2; sleep 0.1; done
  done
  kill -0 $launcher_pid 2>/dev/null && stop "the first button did not end the launcher"
  wait $launcher_pid || stop "the launcher ended with $?"
  pid=
  wait_for all bright 68 438 72 442 || stop "the game's Main Menu never showed"
  win=$(xdotool search --name "Thalorix Vesk" | head -1)
  pid=$(xdotool getwindowpid "$win")
  [ "$(readlink "/proc/$pid/cwd")" = "$WORK/game" ] || stop "the game runs in $(readlink "/proc/$pid/cwd")"
}
