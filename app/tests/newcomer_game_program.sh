#!/usr/bin/env bash
# A newcomer's whole game in the real program on a virtual X display, played with real input
# only: a new player starts a game alone from the Main Menu and raises the game's speed with
# the keypad's plus; begins a research at the command centre, queues a worker there and
# places a house with a builder; sends the workers to a berry bush, a tree, an ore mine and
# (found through the mini-map) a nova crystal; the top bar's counters rise; F11's clock
# runs, and the Pause key holds it and the counters until pressed again; the bush the
# workers empty goes from the world and its workers go on to another, food rising again;
# the research ends and the house is finished; the game is saved by F12, left for the Main
# Menu, loaded from the Load Saved Game Screen and comes back as it was saved; the window's
# close request asks first, and Yes ends the program with exit code 0. What the game holds
# is read from the games it saves by the game's own loader (the app tests' summary of a
# saved game), which also tells where on the window the player's clicks go.
# With SHORT 1 (the sanitizer build, which runs the game too slowly for the long play) the
# game is started, sped up, a worker sent to the bush, saved and checked, and closed.
#   newcomer_game_program.sh GAME_DIR WORK_DIR APP_TESTS [SHORT]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../testing/program_sandbox.sh" "$1" "$2"
"$py" -c 'import PIL' 2>/dev/null || { echo "python3-pil not installed"; exit 77; }
# A new player: a player file another test left in the built folder is not this run's.
rm -f player.nfx

cat >"$work/run.sh" <<'EOS'
. "$TESTING/program_run.sh"
. "$TESTING/game_by_mouse.sh"
FOOD=0 CARBON=1 ORE=2 NOVA=3 fed_on=view
# A worker set on the nearest berry bush of look $1 by a right click: where one shows round
# the centre, from the worker's own point ($3, $4); else (a map whose bushes lie further off)
# the worker is selected, the mini-map clicked where the bush lies, the bush right-clicked
# there, and H brings the command centre back into view. Sets bush and fed_on (view or
# minimap).
feed() {
  local mx my state
  read -r bush bx by <<<"$(gather_point "$1" $FOOD)"
  if [ -n "$bush" ]; then
    fed_on=view
    send_worker "$2" "$3" "$4" "$bx" "$by"
    return
  fi
  read -r mx my state <<<"$(gather_point "$1" $FOOD minimap-gather)"
  [ -n "$my" ] || stop "no berry bush shows on the view or the mini-map"
  [ "$state" = explored ] || stop "the nearest berry bush lies unexplored"
  fed_on=minimap
  panel_click "$3" "$4"
  xdotool mousemove "$mx" "$my" click 1
  sleep 0.3
  look "${1}bush"
  read -r bush bx by <<<"$(gather_point "$seen" $FOOD)"
  [ -n "$bush" ] || stop "the mini-map brought no berry bush into view"
  xdotool mousemove "$bx" "$by" click 3
  sleep 0.3
  xdotool key h
  sleep 0.3
}
BUSH=59 HOUSE=70 WORKERS="83 118 212 293"

start_game_as_new_player Nell
# Faster, as a player makes it: the keypad's plus twice, 1.0 to 1.5 to 2.0.
xdotool mousemove 400 240 key KP_Add sleep 0.3 key KP_Add
sleep 0.3
look start
[ "$(value start speed)" = 2.00 ] || stop "the keypad's plus made the game speed $(value start speed), not 2.00"
read -r centre cx cy <<<"$(field start centre)"
[ -n "$centre" ] || stop "the summary shows no command centre"
read -r worker wx wy <<<"$(field start worker)"
[ -n "$worker" ] || stop "the summary shows no idle worker"

if [ "$SHORT" = 1 ]; then
  at=start
  for try in 1 2 3; do
    feed "$at" "$worker" "$wx" "$wy"
    WATCH=$bush look "short$try"
    [ "$(target_of "short$try" "$worker")" = "$bush" ] && break
    [ "$try" = 3 ] && stop "the right click on bush $bush did not set worker $worker on it"
    at=$seen
    read -r worker wx wy <<<"$(field "$at" worker)"
    [ -n "$worker" ] || stop "the summary shows no idle worker"
  done
  quit_game_by_close_request
  exit 0
fi

# ---- the orders of the start, each made again (with the points of the latest look) until
# the saved game shows it taken ----
builder=
housed=0 researching=0 training=0 feeding=0
for round in 1 2 3; do
  at=$seen
  if [ $researching = 0 ]; then
    read -r research rx ry <<<"$(field "$at" research)"
    [ -n "$research" ] || stop "the command centre offered no research the player could pay for"
    read -r _ cx cy <<<"$(field "$at" centre)"
    panel_click "$cx" "$cy"
    panel_click "$rx" "$ry"
  fi
  if [ $training = 0 ]; then
    read -r _ cx cy <<<"$(field "$at" centre)"
    read -r tx ty <<<"$(field "$at" train)"
    [ -n "$tx" ] || stop "the command centre shows no train button"
    panel_click "$cx" "$cy"
    panel_click "$tx" "$ty"
    xdotool click 1 sleep 0.2 click 1 sleep 0.2 click 1 sleep 0.2 click 1
  fi
  if [ $housed = 0 ]; then
    read -r builder hbx hby <<<"$(field "$at" builder)"
    read -r px py <<<"$(field "$at" build)"
    read -r hx hy <<<"$(field "$at" house)"
    read -r sx sy <<<"$(field "$at" site)"
    [ -n "$sx" ] || stop "the summary shows no builder, build page, house or site"
    panel_click "$hbx" "$hby"
    panel_click "$px" "$py"
    xdotool mousemove "$hx" "$hy" click 1 sleep 0.5 mousemove "$sx" "$sy" click 1 sleep 0.3
  fi
  if [ $feeding = 0 ]; then
    # A worker other than the builder (who walks to the house) picks berries.
    # (with none on the view the first one trained goes)
    read -r worker wx wy <<<"$(awk -v b="$builder" '$1 == "click" && $2 == "worker" && $3 != b { print $3, $4, $5; exit }' "$WORK/$at.txt")"
    if [ -n "$worker" ]; then
      feed "$at" "$worker" "$wx" "$wy"
    else
      read -r bush bx by <<<"$(gather_point "$at" $FOOD)"
      [ -n "$bush" ] || stop "the summary shows no berry bush"
    fi
    # A second idle one helps, where the bush shows beside them.
    read -r second sx2 sy2 <<<"$(awk -v b="$builder" -v w="$worker" '$1 == "click" && $2 == "worker" && $3 != b && $3 != w { print $3, $4, $5; exit }' "$WORK/$at.txt")"
    [ -n "$second" ] && [ "$fed_on" = view ] && send_worker "$second" "$sx2" "$sy2" "$bx" "$by"
  fi
  xdotool key Escape
  look "orders$round"
  [ "$(research_state "$seen" "$research")" -ge 2 ] && researching=1
  read -r _ _ _ queued _ <<<"$(object "$seen" "$centre")"
  [ "${queued:-0}" -gt 0 ] || [ "$(awk '$1 == "object"' "$WORK/$seen.txt" | wc -l)" -gt "$(awk '$1 == "object"' "$WORK/start.txt" | wc -l)" ] && training=1
  [ -n "$(objects_of "$seen" $HOUSE)" ] && housed=1
  { [ -z "$worker" ] || [ "$(target_of "$seen" "$worker")" = "$bush" ]; } && feeding=1
  [ $researching$training$housed$feeding = 1111 ] && break
  echo "round $round: research $researching, training $training, house $housed, bush $feeding" >&2
done
[ $researching = 1 ] || stop "the research button did not begin research $research"
[ $training = 1 ] || stop "the train button queued nothing"
[ $housed = 1 ] || stop "the house was not placed"
[ $feeding = 1 ] || stop "the right click on bush $bush did not set worker $worker on it"
house=$(objects_of "$seen" $HOUSE | head -1)
echo "research $research begun, a worker queued, house $house placed, worker ${worker:-(none yet)} on bush $bush" >&2

# ---- the clock, the counters and the pause ----
COUNTERS="0 0 360 22"
# (the label's rows, above the line that says the game was saved, which goes in its own time)
PAUSED="340 284 460 305"
show_clock
# The top bar's counters change: food brought home, a trained worker come out.
TRIES=100 wait_changed "$(digest $COUNTERS)" $COUNTERS || stop "the top bar's counters stood still while a worker gathered"
# Pause: its label shows, and the clock and the counters stand (three seconds are three
# ticks of the running clock and a load or two of berries); a second press lets them go on.
lit=$(count bright $PAUSED)
xdotool key Pause
for _ in $(seq 1 50); do up=$(count bright $PAUSED); [ "$up" -gt $((lit + 60)) ] && break; sleep 0.2; done
[ "$up" -gt $((lit + 60)) ] || stop "Pause showed no pause"
sleep 0.3
held=$(digest 0 0 360 46)
TRIES=15 wait_changed "$held" 0 0 360 46 && stop "the clock or the counters ran on under the pause"
xdotool key Pause
for _ in $(seq 1 50); do down=$(count bright $PAUSED); [ "$down" -lt $((up - 50)) ] && break; sleep 0.2; done
[ "$down" -lt $((up - 50)) ] || stop "a second Pause left the pause up"
TRIES=50 wait_changed "$(digest $CLOCK)" $CLOCK || stop "the clock stood still after a second Pause"

# ---- the game played on: looks at the saved game a few seconds apart ----
# Idle workers (the ones trained, the builder when the house is up) go to a tree, an ore mine
# and a nova crystal (the one nearest the centre brought into view by a click on the
# mini-map, or walked to first when not yet explored). The bush and that first tree run out: each goes from the world (or turns to its
# used-up form), its workers go on to another of its kind, and its counter rises again.
declare -A sent=([$FOOD]=$worker) on= used= moved= again= kind=([$FOOD]=$BUSH [$CARBON]=349) source=([$FOOD]=$bush)
rose=" " last=$seen finished= learnt= extra=0
declare -A explorer
watched_out() {   # the resource $2 of look $1 is gone, or another object now
  local w; w=$(watched "$1" "$2")
  [ "$w" = " gone" ] || { read -r p _ <<<"$w"; [ -n "$p" ] && [ "$p" != "$3" ]; }
}
done_all() {
  local r
  for r in $FOOD $CARBON; do [ -n "${again[$r]:-}" ] || return 1; done
  for r in $FOOD $CARBON $ORE $NOVA; do [[ "$rose" == *" $r "* ]] || return 1; done
  [ -n "$finished" ] && [ -n "$learnt" ]
}
for step in $(seq 1 45); do
  # Slow looks once every worker has its work: the game plays between them.
  if [ $extra -ge 2 ] || [ "$step" -gt 10 ]; then sleep 6; else sleep 1; fi
  WATCH="${source[*]}" look "play$step"
  # Counters that rose since the last look (nothing is bought while the looks go on).
  for r in $FOOD $CARBON $ORE $NOVA; do
    [[ "$rose" != *" $r "* ]] && [ "$(stock "$seen" $r)" -gt "$(stock "$last" $r)" ] && rose="$rose$r "
  done
  prev=$last last=$seen
  for r in "${!source[@]}"; do
    res=${source[$r]}
    if [ -z "${used[$r]:-}" ] && watched_out "$seen" "$res" "${kind[$r]}"; then
      used[$r]=$seen
      # The workers on it at the look before (the one first sent may have been sent elsewhere
      # by a later click since).
      on[$r]=$(awk -v id="$res" '$1 == "object" && $6 == id { printf "%s ", $2 }' "$WORK/$prev.txt")
      [ -n "${on[$r]}" ] || on[$r]=${sent[$r]}
      echo "resource $r: $res used up by $seen (its workers: ${on[$r]})" >&2
    fi
    [ -n "${used[$r]:-}" ] || continue
    if [ -z "${moved[$r]:-}" ]; then
      for w in ${on[$r]}; do
        t=$(target_of "$seen" "$w")
        [ "$t" = "$res" ] && stop "worker $w still works the used-up resource $res"
        proto=$(awk -v id="$t" '$1 == "target" && $2 == id { print $3 }' "$WORK/$seen.txt")
        [ "$proto" = "${kind[$r]}" ] && moved[$r]=$seen && echo "worker $w went on to $t" >&2 && break
      done
    elif [ -z "${again[$r]:-}" ] && [ "$(stock "$seen" $r)" -gt "$(stock "${moved[$r]}" $r)" ]; then
      again[$r]=$seen
    fi
  done
  read -r _ _ _ _ _ hstate _ <<<"$(object "$seen" "$house")"
  [ -z "$finished" ] && [ "${hstate:-0}" = 2 ] && [ -z "$(awk -v id="$house" '$1 == "target" && $2 == id' "$WORK/$seen.txt")" ] &&
    finished=$seen
  [ -z "$learnt" ] && [ "$(research_state "$seen" "$research")" = 3 ] && learnt=$seen
  done_all && break
  # The next idle worker to the next resource nobody gathers; those left over help on the
  # tree and the bush. A nova crystal not yet explored is walked to first (a right click on
  # the mini-map), and gathered by the next worker once it is.
  # (a worker whose resource ran out is left to go on by itself)
  left=" "
  for r in "${!used[@]}"; do left="$left${sent[$r]} "; done
  read -r idle ix iy <<<"$(awk -v left="$left" '$1 == "click" && $2 == "worker" && index(left, " " $3 " ") == 0 { print $3, $4, $5; exit }' "$WORK/$seen.txt")"
  [ -n "$idle" ] || continue
  job=help
  for r in $FOOD $CARBON $ORE $NOVA; do
    [ -n "${used[$r]:-}" ] && continue
    if [ -z "${sent[$r]:-}" ] || [ "$(target_of "$seen" "${sent[$r]}")" = -1 ]; then job=$r; break; fi
  done
  # (the one walking to a resource not yet explored is sent once)
  [ $job != help ] && [ -n "${explorer[$job]:-}" ] &&
    [ "$(gather_point "$seen" $job minimap-gather | awk '{ print $3 }')" = unexplored ] && job=help
  if [ $job = help ]; then
    r=$((extra % 2 ? CARBON : FOOD))
    [ -z "${used[$r]:-}" ] || r=$((1 - r))
    read -r res rx ry <<<"$(awk -v id="${source[$r]}" '$1 == "click" && $2 == "watched" && $3 == id { print $3, $4, $5 }' "$WORK/$seen.txt")"
    if [ -z "${used[$r]:-}" ] && [ -n "$res" ]; then
      send_worker "$idle" "$ix" "$iy" "$rx" "$ry"
      echo "worker $idle sent to help on $res" >&2
      extra=$((extra + 1))
    fi
  else
    r=$job
    res=
    [ $r = $FOOD ] &&
      read -r res rx ry <<<"$(awk -v id="$bush" '$1 == "click" && $2 == "watched" && $3 == id { print $3, $4, $5 }' "$WORK/$seen.txt")"
    [ -n "$res" ] || read -r res rx ry <<<"$(gather_point "$seen" $r)"
    if [ -n "$res" ]; then
      send_worker "$idle" "$ix" "$iy" "$rx" "$ry"
    else
      read -r mx my state <<<"$(gather_point "$seen" $r minimap-gather)"
      [ -n "$my" ] || stop "no resource $r shows on the view or the mini-map"
      # Selected, the worker stays so while the mini-map brings the resource into view.
      panel_click "$ix" "$iy"
      if [ "$state" = unexplored ]; then
        xdotool mousemove "$mx" "$my" click 3
        echo "worker $idle sent to explore where resource $r lies" >&2
        explorer[$r]=$idle
        res=
      else
        xdotool mousemove "$mx" "$my" click 1
        sleep 0.3
        look "play${step}view"
        read -r res rx ry <<<"$(gather_point "$seen" $r)"
        if [ -n "$res" ]; then
          xdotool mousemove "$rx" "$ry" click 3
        else
          # Seen once but not shown in the fog now: the worker walks there first.
          xdotool mousemove "$mx" "$my" click 3
          echo "worker $idle sent to look where resource $r lay" >&2
        fi
        # Home again: H selects the command centre and brings it into view.
        xdotool key h
      fi
    fi
    if [ -n "$res" ]; then
      echo "worker $idle sent to resource $r ($res)" >&2
      sent[$r]=$idle
      [ "$r" = $CARBON ] || [ "$r" = $FOOD ] && source[$r]=$res
    fi
  fi
  xdotool key Escape
done
for r in $FOOD $CARBON; do
  [ -n "${used[$r]:-}" ] || stop "resource ${source[$r]:-} ($r) was never used up"
  [ -n "${moved[$r]:-}" ] || stop "no worker of ${on[$r]:-${sent[$r]}} went on to another of its kind after ${source[$r]} was used up"
  [ -n "${again[$r]:-}" ] || stop "the counter of resource $r did not rise again after ${source[$r]} was used up"
done
[ -n "$finished" ] || stop "house $house was never finished"
[ -n "$learnt" ] || stop "research $research never ended"
done_all || stop "not every counter rose (risen: $rose)"

# ---- saved, left for the Main Menu, loaded: the game comes back as saved ----
look final
xdotool mousemove 778 11 click 1
TRIES=50 wait_for none bright $MENU_BUTTON || true
sleep 0.5
# The Menu Dialog's Quit, then Yes: the Achievements Screen, whose main button leads to the
# Main Menu.
xdotool mousemove 408 178 click 1
sleep 0.5
xdotool mousemove 305 328 click 1
{ TRIES=150 wait_for all dark 200 260 700 450 && wait_for some bright 641 496 777 535; } ||
  stop "quitting did not reach the Achievements Screen"
click_until 709 515 all bright 68 438 72 442 || stop "the Achievements Screen did not lead to the Main Menu"
click_until 347 250 some bright 540 164 660 176 || stop "the Single Player page never showed"
click_until 603 286 none bright 641 496 777 535 || stop "the Load Saved Game Screen never showed"
# OK loads the game saved last, which the list marks.
click_until 178 568 some bright $MENU_BUTTON || stop "OK on the Load Saved Game Screen loaded nothing"
TRIES=100 wait_for some not_dark 604 432 796 596 || stop "the loaded game shows no mini-map"
look loaded
"$PY" - "$WORK/final.txt" "$WORK/loaded.txt" <<'EOP' || stop "the loaded game is not the one saved"
import sys
def read(path):
    d = {"object": {}, "research": {}}
    for line in open(path):
        f = line.split()
        if not f: continue
        if f[0] == "object": d["object"][int(f[1])] = f[2:]
        elif f[0] == "research": d["research"][f[1]] = f[2]
        elif f[0] in ("stock", "time", "speed"): d[f[0]] = f[1:]
    return d
a, b = read(sys.argv[1]), read(sys.argv[2])
dt = int(b["time"][0]) - int(a["time"][0])
bad = []
# The clock goes on from where it was, a few seconds of play later at most.
if not 0 <= dt <= 12000: bad.append("the clock went from %s to %s" % (a["time"][0], b["time"][0]))
if a["speed"] != b["speed"]: bad.append("the speed went from %s to %s" % (a["speed"], b["speed"]))
if a["research"] != b["research"]: bad.append("research %s became %s" % (a["research"], b["research"]))
if sorted(a["object"]) != sorted(b["object"]): bad.append("objects %s became %s" % (sorted(a["object"]), sorted(b["object"])))
for i, o in a["object"].items():
    p = b["object"].get(i)
    if not p: continue
    if o[0] != p[0] or o[5] != p[5]: bad.append("object %d was %s, is %s" % (i, o, p))
    # Units walk on in those seconds (slower than three tiles a second); buildings stand.
    d = abs(float(o[1]) - float(p[1])) + abs(float(o[2]) - float(p[2]))
    if d > max(0.01, 3.0 * dt / 1000): bad.append("object %d moved %.2f tiles in %d ms" % (i, d, dt))
# The stock comes back, with at most a load or two more of each brought home meanwhile.
for k, (x, y) in enumerate(zip(a["stock"], b["stock"])):
    if not 0 <= float(y) - float(x) <= 40: bad.append("stock %d went from %s to %s" % (k, x, y))
# Saved before its first step (the clock still where it was), it is the very game saved.
if dt == 0 and (a["object"] != b["object"] or a["stock"] != b["stock"]):
    bad.append("saved again at once, it differs: %s %s against %s %s" % (a["stock"], a["object"], b["stock"], b["object"]))
print("\n".join(bad) or "loaded %d ms of play later, as saved" % dt, file=sys.stderr)
sys.exit(1 if bad else 0)
EOP
quit_game_by_close_request
EOS
TESTING="$here/../../testing" PY="$py" WORK="$work" APP_TESTS="$3" SHORT="${4:-0}" \
  bash "$here/../../platform/smoke/with_xvfb.sh" -s "-screen 0 800x600x24" bash "$work/run.sh" ||
  { echo "FAIL: exit code $? (files in $work)" >&2; exit 1; }
rm -rf "$work"
if [ "${4:-0}" = 1 ]; then
  echo "ok: a new player's game started, sped up, a worker set on a bush by mouse, saved by F12 and read back; the close request asked and Yes ended the program"
else
  echo "ok: a new player's game: sped up, research, training and a house by mouse; every resource gathered, the counters rose, a used-up bush went and its workers went on; Pause held the clock and the counters; saved, left, loaded back as saved; the close request asked and Yes ended the program"
fi
