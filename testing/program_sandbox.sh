# Sourced by the tests that run the real program on a virtual X display:
#   . testing/program_sandbox.sh GAME_DIR WORK_DIR
# Skips (exit 77) without the X tools, copies the game folder to WORK_DIR/game and enters it,
# with settings, data and runtime folders of the run's own, so that runs never share a
# single-instance lock or a profile. Sets `work` and `py` for the caller.
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && command -v xwdtopnm >/dev/null ||
  { echo "xvfb-run, xdotool or netpbm missing"; exit 77; }
py=/usr/bin/python3
[ -x "$py" ] || py=python3

work=$2
rm -rf "$work"
mkdir -p "$work"
. "$(dirname "${BASH_SOURCE[0]}")/copy_game_folder.sh"
copy_game_folder "$1" "$work/game"
export SKARN_CONFIG_DIR="$work/config" SKARN_DATA_DIR="$work/data"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$SKARN_CONFIG_DIR" "$SKARN_DATA_DIR" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$work/game"
# The desktop bus library keeps a buffer for the life of the process; that is not ours to report.
printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
