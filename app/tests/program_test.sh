#!/usr/bin/env bash
# Starts the real game program as a player would, in a copy of the game folder with its
# own settings and data folders, and checks how it ends.
#   program_test.sh CASE GAME_DIR WORK_DIR
# (The virtual display comes from platform/smoke/with_xvfb.sh, which gives each run its own.)
# Cases: null_run, null_start_alone, null_screen_smoke, failed_starts, xvfb_failed_start, from_another_folder, single_instance, two_users_one_folder, lobby_replaces, xvfb_run, xvfb_end_request, xvfb_menu_walk,
# xvfb_screen_size, loaddb.
# Exit 77 means skipped.
set -euo pipefail
case_name=$1
game_dir=$2
work=$3
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

rm -rf "$work"
mkdir -p "$work"
. "$source_dir/testing/copy_game_folder.sh"
copy_game_folder "$game_dir" "$work/game"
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

# Waits (up to 20 s) until the copy started as pid holds the game folder's lock, which it
# takes in set-up right after the single-instance lock.
wait_until_running() {
  for _ in $(seq 1 200); do
    kill -0 "$1" 2>/dev/null || fail "the first copy ended early: $(cat "$work/first.err")"
    # Read the kernel's lock table: probing with flock would hold the lock for a moment, and
    # a copy taking it just then would find the folder in use.
    [ -e skarnhold.lock ] && grep -q ":$(stat -c %i skarnhold.lock) " /proc/locks && return 0
    sleep 0.1
  done
  kill "$1"
  fail "the first copy never took its locks"
}

# A run on the real backend under a virtual display: without xvfb-run or xdotool (the window
# cannot be looked for) the case is skipped, never counted as seen. The desktop bus library
# keeps a buffer for the life of the process; that is not ours to report.
real_backend_run() {
  for tool in xvfb-run xdotool; do
    command -v $tool >/dev/null || { echo "$tool not installed"; exit 77; }
  done
  printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
  export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
}

case "$case_name" in
  null_run)
    # Closed by the test switch after a second of (manual) time: WM_CLOSE, exit 0.
    SKARN_BACKEND=null SKARN_CLOSE_AFTER_MS=1000 ./skarnhold || fail "exit code $?"
    check_default_settings
    [ ! -e "$SKARN_DATA_DIR/drive_c/error.txt" ] || fail "error file written by a good run"
    ;;

  null_start_alone)
    # Headless, a start alone plays its civilisation's theme first, and the mixer plays it
    # with the clock: Single Player (a new player gives a name), Random Map Game and Start
    # reach the Game Screen (a key is pressed there); the close timer's request is asked
    # about there and answered Yes with Enter. Exit code 0.
    clicks="Main Menu@347,250;PlayerName Dialog=Xena;Main Menu@603,170;MP Setup Screen@119,568"
    clicks="$clicks;Game Screen#16;CloseProgramDialog#13"
    rc=0
    SKARN_BACKEND=null SKARN_CLOSE_AFTER_MS=10000 SKARN_TEST_CLICKS="$clicks" timeout 60 ./skarnhold \
      >"$work/out.txt" 2>"$work/err.txt" || rc=$?
    cat "$work/out.txt"
    [ "$rc" = 0 ] || { tail -20 "$work/err.txt"; fail "exit code $rc"; }
    grep -qx 'clicked MP Setup Screen at 119 568' "$work/out.txt" || fail "Start was never pressed"
    grep -qx 'pressed key 16 on Game Screen' "$work/out.txt" || fail "Start did not reach the Game Screen"
    grep -qx 'pressed key 13 on CloseProgramDialog' "$work/out.txt" || fail "the game's close was not asked about"
    ;;

  null_screen_smoke)
    # Headless, the screens no other path of these tests visits, each opened by its own button or key,
    # driven once and closed: the Options screen from the settings page (a new player gives
    # a name), the Campaign Editor Screen and the Scenario Editor Open screen from the Editors
    # page (a line chosen, Cancel); then in a game alone the technology tree (scrolled,
    # Escape), the Diplomacy Dialog (a stance clicked, Escape), the Send Message Dialog (a
    # line sent, Escape) and the Send Quick Message Dialog (a line sent). Each screen comes on
    # top after its opening step, and the one beneath it after its closing step; the system's
    # request to end closes the program with exit code 0.
    clicks="Main Menu@70,440;PlayerName Dialog=Xena;Main Menu@717,189;Options@500,106;Options@222,560"
    clicks="$clicks;Main Menu@300,554;Main Menu@603,228;Campaign Editor Screen@175,145;Campaign Editor Screen@631,568"
    clicks="$clicks;Main Menu@603,170;Scenario Editor Open@125,98;Scenario Editor Open@600,569"
    clicks="$clicks;Main Menu@347,250;Main Menu@603,170;MP Setup Screen@119,568"
    clicks="$clicks;Game Screen@694,11;One Button Tech Tree Screen#39;One Button Tech Tree Screen#27"
    clicks="$clicks;Game Screen@652,11;Diplomacy Dialog@389,244;Diplomacy Dialog#27"
    clicks="$clicks;Game Screen@610,11;Send Message Dialog=hello there;Send Message Dialog#27"
    clicks="$clicks;Game Screen#13;Send Quick Message Dialog=all well;Game Screen#16"
    SKARN_BACKEND=null SKARN_TEST_CLICKS="$clicks" ./skarnhold >"$work/out.txt" 2>"$work/err.txt" &
    pid=$!
    for _ in $(seq 1 600); do
      grep -qx 'pressed key 16 on Game Screen' "$work/out.txt" 2>/dev/null && break
      kill -0 $pid 2>/dev/null || break
      sleep 0.1
    done
    cat "$work/out.txt"
    grep -qx 'pressed key 16 on Game Screen' "$work/out.txt" || { kill -9 $pid; tail -20 "$work/err.txt"; fail "the walk stopped"; }
    kill -TERM $pid
    rc=0
    wait $pid || rc=$?
    [ "$rc" = 0 ] || { tail -20 "$work/err.txt"; fail "exit code $rc"; }
    shown=$(sed -n 's/^on //p' "$work/out.txt" | grep -vx 'Blank Screen\|Status Screen' | paste -sd '|')
    expected="Main Menu|PlayerName Dialog|Main Menu|Options|Main Menu|Campaign Editor Screen|Main Menu"
    expected="$expected|Scenario Editor Open|Main Menu|MP Setup Screen|Game Screen|One Button Tech Tree Screen"
    expected="$expected|Game Screen|Diplomacy Dialog|Game Screen|Send Message Dialog|Game Screen"
    expected="$expected|Send Quick Message Dialog|Game Screen"
    [ "$shown" = "$expected" ] || fail "the screens came in the order $shown"
    ;;

  failed_starts)
    # Starts that cannot succeed, each twice: a non-zero exit status, a readable message
    # naming the file at fault (also when the string table is that file), and an error
    # file holding the second start's lines only.
    keep="$work/keep"
    mkdir -p "$keep/data"
    cp language.str "$keep/"
    cp data/interfac.drs data/kelvor.dat "$keep/data/"
    restore() { cp "$keep/language.str" .; cp "$keep/data/interfac.drs" "$keep/data/kelvor.dat" data/; }
    mkdir -p "$work/bare" "$work/elsewhere"
    cp skarnhold "$work/bare/"
    while IFS='|' read -r name prepare program file; do
      restore
      eval "$prepare"
      for run in 1 2; do
        rc=0
        (cd "$work/elsewhere" && SKARN_BACKEND=null "$program") 2>"$work/stderr$run" || rc=$?
        [ "$rc" != 0 ] || fail "$name: exit status 0 (run $run)"
        [ "$rc" != 4 ] || fail "$name: ended as if another copy ran"
      done
      grep -q "\[message box\] Thalorix Vesk: The game could not" "$work/stderr2" ||
        { cat "$work/stderr2"; fail "$name: no readable message"; }
      grep -qF "$file" "$work/stderr2" || { cat "$work/stderr2"; fail "$name: the message does not name $file"; }
      lines=$(cat "$SKARN_DATA_DIR/drive_c/error.txt")
      [ "$(sed -n 1p <<<"$lines")" = "Error #$rc" ] || fail "$name: error file: $lines"
      grep -qF "$file" <<<"$lines" || fail "$name: the error file does not name $file: $lines"
      [ "$(wc -l <<<"$lines")" = 2 ] || fail "$name: error file: $lines"
      echo "ok: $name ($rc): $(sed -n 2p <<<"$lines")"
    done <<EOT
other folder, no game data|:|$work/bare/skarnhold|language.str is missing
missing string table|rm language.str|$PWD/skarnhold|language.str is missing
string table cut short|head -c 2000 "$keep/language.str" >language.str|$PWD/skarnhold|language.str is damaged, line
missing archive|rm data/interfac.drs|$PWD/skarnhold|data\\interfac.drs is missing
damaged archive|head -c 3000 "$keep/data/interfac.drs" >data/interfac.drs|$PWD/skarnhold|data\\interfac.drs is damaged
missing world data|rm data/kelvor.dat|$PWD/skarnhold|data\\kelvor.dat is missing
world data cut short|head -c 3000 "$keep/data/kelvor.dat" >data/kelvor.dat|$PWD/skarnhold|data\\kelvor.dat is damaged
EOT
    restore
    check_default_settings
    ;;

  xvfb_failed_start)
    # Under a virtual display with no dialog helper: the failed start's message shows in a
    # window of its own, is answered with a click on its button, and the exit status is not 0.
    for tool in xvfb-run xdotool; do
      command -v $tool >/dev/null || { echo "$tool not installed"; exit 77; }
    done
    printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
    export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    rm -f language.str
    cat >"$work/box.sh" <<'EOS'
set -u
SKARN_BACKEND=sdl SDL_AUDIODRIVER=dummy ./skarnhold &
pid=$!
box=
for _ in $(seq 1 100); do
  box=$(xdotool search --onlyvisible --name "Thalorix Vesk" 2>/dev/null | head -1)
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || { echo "no message on screen" >&2; kill $pid; exit 3; }
eval "$(xdotool getwindowgeometry --shell "$box")"
# The OK button is centred 20 pixels above the bottom edge.
for _ in 1 2 3 4 5; do
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 34)) click 1
  for _ in $(seq 1 20); do kill -0 $pid 2>/dev/null || break 2; sleep 0.1; done
done
kill -0 $pid 2>/dev/null && { echo "the button did not close the message" >&2; kill $pid; exit 3; }
wait $pid
EOS
    rc=0
    bash "$source_dir/platform/smoke/with_xvfb.sh" -s "-screen 0 1024x768x24" bash "$work/box.sh" 2>"$work/stderr" || rc=$?
    [ "$rc" = 1 ] || { cat "$work/stderr"; fail "exit code $rc"; }
    grep -qF "language.str is missing" "$work/stderr" || { cat "$work/stderr"; fail "no message naming language.str"; }
    ;;

  from_another_folder)
    # Started by its path from a folder without game data, the game uses its own folder and
    # leaves nothing in the folder it was started from.
    mkdir -p "$work/elsewhere"
    (cd "$work/elsewhere" && SKARN_BACKEND=null SKARN_CLOSE_AFTER_MS=1000 "$work/game/skarnhold") ||
      fail "exit code $?"
    [ -z "$(ls -A "$work/elsewhere")" ] || fail "left in the starting folder: $(ls -A "$work/elsewhere")"
    [ -e "$work/game/machine-registry.txt" ] || fail "no machine settings in the game folder"
    [ ! -e "$SKARN_DATA_DIR/drive_c/error.txt" ] || fail "error file: $(cat "$SKARN_DATA_DIR/drive_c/error.txt")"
    ;;

  single_instance)
    # While the first copy runs, a second start ends at once with exit 0, saying that another
    # copy runs (the running one is brought to the front), with no message box and no error
    # file. The system's request to end (SIGTERM) then ends the first copy, exit 0.
    export XDG_RUNTIME_DIR="$work/run"
    mkdir -p "$XDG_RUNTIME_DIR"
    # The first copy runs until it is stopped below (or the test's time runs out).
    SKARN_BACKEND=null SKARN_CLOCK=real SKARN_CLOSE_AFTER_MS=600000 ./skarnhold 2>"$work/first.err" &
    first=$!
    wait_until_running "$first"
    # Were it not refused, it would run for a minute.
    SKARN_BACKEND=null SKARN_CLOCK=real SKARN_CLOSE_AFTER_MS=60000 timeout 30 ./skarnhold 2>"$work/second.err" \
      || { kill "$first"; fail "second start: exit code $?"; }
    kill -0 "$first" 2>/dev/null || fail "the first copy did not keep running"
    kill -TERM "$first"
    ended=0
    for _ in $(seq 1 100); do kill -0 "$first" 2>/dev/null || { ended=1; break; }; sleep 0.1; done
    [ "$ended" = 1 ] || { kill -9 "$first"; fail "SIGTERM did not end the first copy"; }
    rc=0
    wait "$first" || rc=$?
    [ "$rc" = 0 ] || fail "the first copy ended on SIGTERM with $rc"
    grep -q "Another copy of the game is already running" "$work/second.err" ||
      fail "the second start did not say why: $(cat "$work/second.err")"
    [ ! -e "$SKARN_DATA_DIR/drive_c/error.txt" ] || fail "the second start wrote the error file"
    if grep -qi "message box" "$work/second.err"; then fail "the second start showed a box"; fi
    ;;

  xvfb_end_request)
    real_backend_run
    # On the real backend, in a game: the system's request to end (SIGTERM) ends the program
    # with exit 0 through its shut-down (the player's settings are written), without asking
    # "Quit this game?" and waiting for an answer nobody gives.
    cat >"$work/run.sh" <<'EOS'
set -u
clicks="Main Menu@347,250;PlayerName Dialog=Xena;Main Menu@603,170;MP Setup Screen@119,568;Game Screen#16"
SKARN_BACKEND=sdl SDL_AUDIODRIVER=dummy SKARN_CLOCK=real SKARN_CLOSE_AFTER_MS=600000 SKARN_TEST_CLICKS="$clicks" \
  ./skarnhold NOSOUND >"$1/out.txt" 2>"$1/err.txt" &
pid=$!
for _ in $(seq 1 600); do
  grep -qx 'pressed key 16 on Game Screen' "$1/out.txt" 2>/dev/null && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
grep -qx 'pressed key 16 on Game Screen' "$1/out.txt" || { echo "the game never started" >&2; kill -9 $pid; exit 3; }
kill -TERM $pid
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then echo "SIGTERM did not end the program" >&2; kill -9 $pid; exit 4; fi
wait $pid
EOS
    bash "$source_dir/platform/smoke/with_xvfb.sh" -s "-screen 0 1024x768x24" bash "$work/run.sh" "$work" ||
      { tail -5 "$work/err.txt"; fail "exit code $?"; }
    if grep -q '^on CloseProgramDialog' "$work/out.txt"; then fail "the end request asked the player"; fi
    grep -qi '"Game Speed"' <<<"$(user_registry)" || fail "the shut-down did not write the settings"
    ;;

  lobby_replaces)
    # A start from a lobby closes the running copy and runs itself.
    export XDG_RUNTIME_DIR="$work/run"
    mkdir -p "$XDG_RUNTIME_DIR"
    SKARN_BACKEND=null SKARN_CLOCK=real SKARN_CLOSE_AFTER_MS=600000 ./skarnhold 2>"$work/first.err" &
    first=$!
    wait_until_running "$first"
    SKARN_BACKEND=null SKARN_CLOCK=real SKARN_CLOSE_AFTER_MS=1500 timeout 30 ./skarnhold LOBBY 2>"$work/second.err" \
      || { kill "$first"; fail "second start: exit code $?"; }
    # The first copy was asked to close: it ends within a few seconds, or the test fails.
    for _ in $(seq 1 100); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$first" 2>/dev/null; then kill "$first"; fail "the lobby start did not close the first copy"; fi
    wait "$first" || fail "first copy: exit code $?"
    [ ! -e "$SKARN_DATA_DIR/drive_c/error.txt" ] || fail "error file written"
    ;;

  two_users_one_folder)
    # Two users (settings and runtime folders of their own) on one game folder: the second
    # copy says the folder is in use and ends with a non-zero status; the first runs on.
    mkdir -p "$work/run" "$work/run2" "$work/config2" "$work/data2"
    XDG_RUNTIME_DIR="$work/run" SKARN_BACKEND=null SKARN_CLOCK=real SKARN_CLOSE_AFTER_MS=600000 \
      ./skarnhold 2>"$work/first.err" &
    first=$!
    wait_until_running "$first"
    rc=0
    XDG_RUNTIME_DIR="$work/run2" SKARN_CONFIG_DIR="$work/config2" SKARN_DATA_DIR="$work/data2" SKARN_BACKEND=null \
      SKARN_CLOCK=real SKARN_CLOSE_AFTER_MS=60000 timeout 30 ./skarnhold 2>"$work/second.err" || rc=$?
    kill -0 "$first" 2>/dev/null || fail "the first copy did not keep running"
    kill "$first"
    wait "$first" 2>/dev/null || true
    [ "$rc" != 0 ] || fail "the second copy ran on the same folder"
    [ "$rc" != 124 ] || fail "the second copy ran on the same folder until stopped"
    grep -q "already running from this folder" "$work/second.err" || { cat "$work/second.err"; fail "no message"; }
    grep -qF "$PWD" "$work/data2/drive_c/error.txt" || fail "error file: $(cat "$work/data2/drive_c/error.txt")"
    ;;

  xvfb_run)
    real_backend_run
    # Under a virtual display on the real backend: the window appears, the test switch
    # closes it, the program exits 0 and leaves the default settings.
    cat >"$work/run.sh" <<'EOS'
set -u
SKARN_BACKEND=sdl SDL_AUDIODRIVER=dummy SKARN_CLOSE_AFTER_MS=3000 ./skarnhold &
pid=$!
seen=0
for _ in $(seq 1 40); do
  if xdotool search --name "Thalorix Vesk" >/dev/null 2>&1; then seen=1; break; fi
  sleep 0.1
done
wait $pid
rc=$?
[ $seen = 1 ] || { echo "window never appeared" >&2; exit 3; }
exit $rc
EOS
    bash "$source_dir/platform/smoke/with_xvfb.sh" -s "-screen 0 1024x768x24" bash "$work/run.sh" \
      || fail "exit code $?"
    check_default_settings
    ;;

  xvfb_menu_walk)
    # A player's first start under a virtual display of 800x600: the Main Menu comes up,
    # Settings asks for a name, the name is typed and confirmed with Enter, and the Exit
    # button ends the program with exit code 0 and the new profile in "player.nfx".
    for tool in xvfb-run xdotool xwd xwdtopnm python3; do
      command -v $tool >/dev/null || { echo "$tool not installed"; exit 77; }
    done
    printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
    export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    cat >"$work/walk.sh" <<'EOS'
set -u
# The colour of one screen pixel, as "r g b".
pixel() {
  xwd -root -silent | xwdtopnm 2>/dev/null | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace(): pos += 1
    if data[pos:pos + 1] == b"#":
        while data[pos:pos + 1] != b"\n": pos += 1
        continue
    start = pos
    while not data[pos:pos + 1].isspace(): pos += 1
    fields.append(data[start:pos])
pos += 1
width = int(fields[1])
x, y = int(sys.argv[1]), int(sys.argv[2])
r, g, b = data[pos + 3 * (y * width + x): pos + 3 * (y * width + x) + 3]
print(r, g, b)' "$1" "$2"
}
# Waits (up to about 30 s) until the pixel passes the test: "bright", "dark" or "not_dark".
wait_pixel() {
  for _ in $(seq 1 150); do
    read -r r g b < <(pixel "$1" "$2")
    if [ "$3" = bright ] && [ $((r + g + b)) -gt 400 ]; then return 0; fi
    if [ "$3" = dark ] && [ $((r + g + b)) -lt 150 ]; then return 0; fi
    if [ "$3" = not_dark ] && [ $((r + g + b)) -ge 200 ]; then return 0; fi
    sleep 0.2
  done
  echo "pixel $1,$2 never became $3 (last $r $g $b)" >&2
  return 1
}
SKARN_BACKEND=sdl SDL_AUDIODRIVER=dummy SKARN_CLOSE_AFTER_MS=100000 ./skarnhold &
pid=$!
stop() { kill $pid 2>/dev/null; wait $pid 2>/dev/null; exit 3; }
# The Settings button's emblem is drawn: the Main Menu is up.
wait_pixel 70 440 bright || stop
# Its click opens the name dialog over the wall at (300, 330); a click lost while the
# window was still being mapped is made again.
opened=0
for _ in 1 2 3 4 5; do
  xdotool mousemove 70 440 click 1
  if wait_pixel 300 330 dark 2>/dev/null; then opened=1; break; fi
done
[ $opened = 1 ] || { echo "the name dialog never opened" >&2; stop; }
xdotool type --delay 50 "Xena"
xdotool key Return
wait_pixel 300 330 not_dark || { echo "the name dialog did not close" >&2; stop; }
xdotool mousemove 40 565 click 1
for _ in $(seq 1 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { echo "Exit did not end the program" >&2; stop; }
wait $pid
EOS
    bash "$source_dir/platform/smoke/with_xvfb.sh" -s "-screen 0 800x600x24" bash "$work/walk.sh" \
      || fail "exit code $?"
    python3 -c '
import sys, zlib
names = zlib.decompress(open("player.nfx", "rb").read(), -15)
sys.exit(0 if b"Xena" in names else 1)' || fail "player.nfx does not hold the new name"
    ;;

  xvfb_screen_size)
    # On a 1024x768 desktop: a new player opens Settings, chooses 1024 x 768, walks the pages
    # and comes back; the screen is then the one a start at that size shows (no picture of
    # the old size, no control of a closed page, the sliders at their values). Exit, start
    # again: the size was kept. Back to 800 x 600, the same check against the first picture.
    for tool in xvfb-run xdotool xwd xwdtopnm python3; do
      command -v $tool >/dev/null || { echo "$tool not installed"; exit 77; }
    done
    /usr/bin/python3 -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }
    export XDG_RUNTIME_DIR="$work/run"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
    export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    export SHOTS="$work"
    cat >"$work/sizes.sh" <<'EOS'
set -u
# The 800x600 design shows at 1.28 on this desktop at both sizes, so one table of points.
main_button() {
  case $1 in 1) echo 347 250 ;; 2) echo 305 429 ;; 7) echo 70 440 ;; 8) echo 162 129 ;; 6) echo 46 566 ;; esac
}
click() { xdotool mousemove $(( $1 * 128 / 100 )) $(( $2 * 128 / 100 )) click 1; }
click_main() { click $(main_button $1); }
shot() { xwd -root -silent | xwdtopnm 2>/dev/null >"$SHOTS/$1.ppm"; }
# Waits (up to about 20 s) until the picture stays the same for three quarters of a second.
settle() {
  shot settle_a
  local same=0
  for _ in $(seq 1 80); do
    sleep 0.25
    shot settle_b
    if cmp -s "$SHOTS/settle_a.ppm" "$SHOTS/settle_b.ppm"; then
      # Still for three looks in a row: a rollover text that comes late is in.
      same=$((same + 1))
      [ $same -ge 3 ] && return 0
    else
      same=0
    fi
    mv "$SHOTS/settle_b.ppm" "$SHOTS/settle_a.ppm"
  done
  echo "the screen never settled" >&2
  return 1
}
# The number of pixels in which two pictures differ; a picture of the difference is kept.
differ() {
  /usr/bin/python3 - "$SHOTS/$1.ppm" "$SHOTS/$2.ppm" "$SHOTS/$1-$2-diff.png" <<'EOP'
import sys
from PIL import Image, ImageChops
a, b = Image.open(sys.argv[1]).convert("RGB"), Image.open(sys.argv[2]).convert("RGB")
d = ImageChops.difference(a, b)
d.point(lambda v: 255 if v else 0).save(sys.argv[3])
print(sum(1 for p in d.getdata() if p != (0, 0, 0)))
EOP
}
start() {
  SKARN_BACKEND=sdl SDL_AUDIODRIVER=dummy SKARN_CLOSE_AFTER_MS=100000 ./skarnhold &
  pid=$!
  for _ in $(seq 1 100); do
    xdotool search --name "Thalorix Vesk" >/dev/null 2>&1 && break
    sleep 0.1
  done
  settle
}
finish() {
  click_main 6
  for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && { echo "Exit did not end the program" >&2; kill $pid; exit 3; }
  wait $pid || { echo "exit code $?" >&2; exit 3; }
}
stop() { kill $pid 2>/dev/null; wait $pid 2>/dev/null; exit 3; }
# The Settings button, clicked until the screen answers: a click lost while the window was
# still being mapped is made again. The pointer is over the button first, so that its
# rollover text is already in the picture compared. A slow program (the sanitizer build on a
# busy machine) may stand still for a while before it answers: each click is given some
# seconds to show its answer before the next, which would land on the page it opened.
answered() {
  if [ "$1" = page ]; then
    page_shown "$2"
  else
    ! cmp -s "$2" "$SHOTS/before.ppm"
  fi
}
open_settings() {
  local want=${1:-dialog}
  read -r x y < <(main_button 7)
  xdotool mousemove $(( x * 128 / 100 )) $(( y * 128 / 100 ))
  settle || stop
  cp "$SHOTS/settle_a.ppm" "$SHOTS/before.ppm"
  for _ in 1 2 3 4 5; do
    click_main 7
    for _ in $(seq 1 40); do
      sleep 0.25
      shot look
      answered $want "$SHOTS/look.ppm" && break
    done
    settle || stop
    # Answered: the name dialog, or the settings page with the profile list's border.
    answered $want "$SHOTS/settle_a.ppm" && return 0
  done
  echo "Settings never answered" >&2
  stop
}
# The settings page is up: the top border of its profile list is drawn.
page_shown() {
  /usr/bin/python3 - "$1" <<'EOP'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
sys.exit(0 if max(sum(im.getpixel((704, y))) for y in range(118, 140)) > 600 else 1)
EOP
}
start
open_settings
# Typed until the name shows (keys sent before the window has the keyboard are lost).
cp "$SHOTS/settle_a.ppm" "$SHOTS/asked.ppm"
for _ in 1 2 3 4 5; do
  xdotool type --delay 50 "Xena"
  settle || stop
  cmp -s "$SHOTS/settle_a.ppm" "$SHOTS/asked.ppm" || break
done
xdotool key Return
settle || stop
cp "$SHOTS/settle_a.ppm" "$SHOTS/small_fresh.ppm"
click 454 414            # 1024 x 768
settle || stop
for b in 1 2 8 7; do click_main $b; settle || stop; done
cp "$SHOTS/settle_a.ppm" "$SHOTS/large_walked.ppm"
finish
start
open_settings page
cp "$SHOTS/settle_a.ppm" "$SHOTS/large_fresh.ppm"
click 454 384            # 800 x 600
settle || stop
for b in 1 2 8 7; do click_main $b; settle || stop; done
cp "$SHOTS/settle_a.ppm" "$SHOTS/small_walked.ppm"
finish
n=$(differ large_walked large_fresh)
[ "$n" -le 600 ] || { echo "after the change to 1024 x 768, $n pixels differ from a start at that size" >&2; exit 3; }
n=$(differ small_walked small_fresh)
[ "$n" -le 600 ] || { echo "after the change back to 800 x 600, $n pixels differ from the first picture" >&2; exit 3; }
cmp -s "$SHOTS/large_fresh.ppm" "$SHOTS/small_fresh.ppm" && { echo "both sizes gave the same picture" >&2; exit 3; }
exit 0
EOS
    bash "$source_dir/platform/smoke/with_xvfb.sh" -s "-screen 0 1024x768x24" bash "$work/sizes.sh" \
      || fail "exit code $? (pictures in $work)"
    ;;

  loaddb)
    # The text world data of the game folder compiled by the program itself.
    [ -f vk_wrld.txt ] || exit 77
    rm -f data/kelvor.dat
    SKARN_BACKEND=null ./skarnhold loaddb 2>"$work/stderr1" || { cat "$work/stderr1"; fail "exit code $?"; }
    python3 -c '
import sys, zlib
data = zlib.decompress(open("data/kelvor.dat", "rb").read(), -15)
sys.exit(0 if data.startswith(b"VER 5.9\0") else 1)' || fail "data/kelvor.dat does not start with its tag"
    # A source that cannot be opened: a failing exit, the file named, the old world kept.
    mv vk_effs.txt vk_effs.txt.away
    cp data/kelvor.dat "$work/kelvor.before"
    if SKARN_BACKEND=null ./skarnhold LOADDB 2>"$work/stderr2"; then fail "a failed compile ended with 0"; fi
    grep -q "vk_effs.txt" "$work/stderr2" || { cat "$work/stderr2"; fail "the missing source is not named"; }
    cmp -s data/kelvor.dat "$work/kelvor.before" || fail "the old world data file was not kept"
    ;;

  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
# A passing run leaves nothing behind (each holds a whole copy of the game folder); a failing one
# keeps its folder to look into.
cd /
rm -rf "$work"
