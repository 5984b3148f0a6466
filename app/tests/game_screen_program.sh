#!/usr/bin/env bash
# The Game Screen of the real program on a virtual X display is the very picture the
# headless tests keep. The headless test of the Game Screen's picture writes its frames
# (SKARN_GAME_SCREEN_PICTURES); then at each of its three sizes the program plays the same
# game on the real backend (test switch SKARN_TEST_LAND_GAME), holds it and prints its
# digest: the digest is the golden one, and the X screen equals the headless frame pixel
# for pixel. Then, with real input, the player asks for victory in the chat line (or, at
# 1024 x 768, deletes all it has and loses): the game ends with its text on the screen and
# its sound, and more than 5 s later leaves for the Achievements Screen; the window is
# closed the way a window manager's close box does. Exit code 0.
#   game_screen_program.sh GAME_DIR WORK_DIR APP_TESTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../testing/program_sandbox.sh" "$1" "$2"
"$py" -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }
mkdir -p "$work/headless"
env -u DISPLAY SKARN_BACKEND=null SKARN_GAME_SCREEN_PICTURES="$work/headless" "$3" \
  --gtest_filter=Game_Alone.TheGameScreenPictureAtEachScreenSize >"$work/headless.txt" 2>&1 ||
  { echo "the headless pictures could not be made: $(tail -20 "$work/headless.txt")" >&2; exit 1; }

cat >"$work/run.sh" <<'EOS'
set -u
size=$1 end=$2
w=${size%x*} h=${size#*x}
out="$WORK/program_$size.txt"
# The pointer rests where the headless test rests it, before the window opens.
xdotool mousemove $((w / 2)) $((h / 3))
SKARN_BACKEND=sdl SDL_AUDIODRIVER=dummy SKARN_TEST_LAND_GAME="$size:$WORK/program_$size.bmp" ./skarnhold \
  >"$out" 2>"$WORK/stderr_$size.txt" &
pid=$!
shot() { xwd -root -silent | xwdtopnm 2>/dev/null >"$WORK/$1.pnm" || true; }
stop() {
  echo "$size: $1" >&2; shot "failed_$size"; kill $pid 2>/dev/null
  for _ in $(seq 1 30); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -9 $pid 2>/dev/null; wait $pid 2>/dev/null; exit 3
}
. "$TESTING/screen_probe.sh"
said() {
  for _ in $(seq 1 "${2:-300}"); do
    grep -q "$1" "$out" && return 0
    kill -0 $pid 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}
said "^game screen picture" || stop "the program never held its game: $(cat "$out")"
# The digest is the headless test's golden one.
read -r _ _ _ got_size digest < <(grep "^game screen picture" "$out")
golden=$(awk -v k="$size" '$1 == k { print $2 }' "$GOLDEN")
[ "$got_size" = "$size" ] || stop "the program drew at $got_size"
[ "$digest" = "$golden" ] || stop "the program's picture has digest $digest, the golden one is $golden"
# The held screen reaches the display: the same until it shows the headless frame (a
# frame shown in a burst reaches the screen at the next look at the queue).
same=1
for _ in $(seq 1 25); do
  shot "x_$size"
  if "$PY" - "$WORK/x_$size.pnm" "$WORK/headless/game_screen_$size.bmp" "$WORK/diff_$size.png" <<'EOP'; then same=0; break; fi
import sys
from PIL import Image, ImageChops
x = Image.open(sys.argv[1]).convert("RGB")
ref = Image.open(sys.argv[2]).convert("RGB")
if x.size != ref.size:
    print("the screen is %dx%d, the picture %dx%d" % (x.size + ref.size)); sys.exit(1)
d = ImageChops.difference(x, ref)
box = d.getbbox()
if box is None: sys.exit(0)
diff = [i for i, p in enumerate(d.getdata()) if p != (0, 0, 0)]
d.point(lambda v: 255 if v else 0).save(sys.argv[3])
at = (diff[0] % x.size[0], diff[0] // x.size[0])
print("%d pixels differ, within %s; at %s the screen shows %s, the headless picture %s" %
      (len(diff), box, at, x.getpixel(at), ref.getpixel(at)))
sys.exit(1)
EOP
  sleep 0.2
done
[ $same = 0 ] || stop "the screen is not the headless picture (files in $WORK)"
if [ "$end" = won ]; then
  # A player's Enter opens the chat line (and lets the held game go on); the victory code
  # typed there wins the game. A busy program may open the line after the first letters
  # came: then the line is closed and the code typed again.
  before=$(digest 0 0 "$w" "$h")
  xdotool key Return
  TRIES=50 wait_changed "$before" 0 0 "$w" "$h" || stop "Enter opened no chat line"
  said "goes on" 50 || stop "the game was not let go on"
  for try in 1 2 3; do
    sleep 0.5
    xdotool type --delay 60 "open skies"
    xdotool key Return
    said "^the game ended" 50 && break
    echo "$size: try $try of the victory code did not end the game" >&2
    xdotool key Escape sleep 0.5 key Return
  done
  text="You are victorious!" sound=50320
else
  # The player deletes everything it has: the command centre (H selects it), then each idle
  # worker (the full stop selects the next). A key taken before the world carried out the
  # last deletion selects the same object again, so the round is played until the end.
  for _ in 1 2 3 4 5 6; do
    xdotool key h sleep 0.3 key Delete sleep 0.3
    for _ in 1 2 3 4; do xdotool key period sleep 0.3 key Delete sleep 0.3; done
    said "^the game ended" 5 && break
  done
  text="You have been defeated." sound=50321
fi
said "^the game ended" 150 || stop "the game did not end"
ended=$(grep "^the game ended" "$out")
[ "$ended" = "the game ended with \"$text\" and sound $sound (loaded 1, playing 1)" ] ||
  stop "the end of the game showed or played the wrong thing: $ended"
# The text is on the screen: white letters, new since the held picture, centred on the map.
xdotool mousemove $((w / 2)) $((h * 9 / 10))
sleep 0.5
shot "ended_$size"
"$PY" - "$WORK/ended_$size.pnm" "$WORK/headless/game_screen_$size.bmp" <<'EOP' || stop "no end text on the screen"
import sys
from PIL import Image
now = Image.open(sys.argv[1]).convert("RGB")
held = Image.open(sys.argv[2]).convert("RGB")
w, h = now.size
new = [(x, y) for y in range(int(h * 0.4), int(h * 0.6)) for x in range(w // 10, w * 9 // 10)
       if now.getpixel((x, y)) == (255, 255, 255) and held.getpixel((x, y)) != (255, 255, 255)]
if len(new) < 200:
    print("%d new white pixels" % len(new)); sys.exit(1)
xs = [p[0] for p in new]
left, right = min(xs), max(xs)
if right - left < 100 or abs((left + right) / 2 - w / 2) > 12:
    print("white pixels from x %d to %d" % (left, right)); sys.exit(1)
EOP
said "^the game was left" 100 || stop "the game was not left after its end"
left=$(grep "^the game was left" "$out")
case "$left" in
  "the game was left for the Achievements Screen "*) ;;
  *) stop "the end led elsewhere: $left" ;;
esac
ms=$(echo "$left" | sed -n 's/.* \([0-9]*\) ms after its end$/\1/p')
[ "$ms" -gt 5000 ] && [ "$ms" -lt 20000 ] || stop "the game was left $ms ms after its end"
TRIES=100 wait_for all dark $((w / 4)) $((h / 3)) $((w * 7 / 8)) $((h * 3 / 4)) ||
  stop "the Achievements Screen does not show"
close_window || stop "the program did not end with exit code 0"
echo "$size: $(grep "^game screen picture" "$out"); $ended; $left"
EOS
for run in 800x600:won 1024x768:lost 1280x1024:won; do
  size=${run%:*}
  GOLDEN="$here/golden/game_screen.txt" TESTING="$here/../../testing" PY="$py" WORK="$work" \
    bash "$here/../../platform/smoke/with_xvfb.sh" -s "-screen 0 ${size}x24" \
    env GOLDEN="$here/golden/game_screen.txt" TESTING="$here/../../testing" PY="$py" WORK="$work" \
    bash "$work/run.sh" "$size" "${run#*:}" || { echo "FAIL at $size: exit code $? (files in $work)" >&2; exit 1; }
done
rm -rf "$work"
echo "ok: at 800x600, 1024x768 and 1280x1024 the real program showed the headless Game Screen pixel for pixel; a won and a lost game showed their texts, played their sounds and left for the Achievements Screen after 5 s; the window closed"
