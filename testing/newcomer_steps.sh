# Sourced by the run scripts of the program tests that walk a newcomer's path at 800 x 600,
# after program_run.sh (or a `stop`, `shot` and the screen probe of their own): the steps of
# our own campaign's first mission and of the Scenario Editor that more than one test takes.
# The program's standard error is WORK/stderr.txt.

# Waits until the program has printed a line matching $1 (at most $2 looks).
said() {
  for _ in $(seq 1 "${2:-150}"); do
    grep -q "$1" "$WORK/stderr.txt" && return 0
    kill -0 $pid 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}

# ---- the campaign ----
CAMPAIGN_CAPTION="320 298 480 316"
MISSION1="100 256 240 270"
MISSION2="300 256 440 270"
MISSION_BUTTON1="100 150 240 250" MISSION_BUTTON2="330 150 470 250"
# From the Single Player page: Campaigns, the campaign map's one campaign, the mission map
# (which offers only the first mission; its buttons' digests kept in first1 and first2).
open_mission_map() {
  click_until 603 111 some bright $CAMPAIGN_CAPTION || stop "the campaign map shows no campaign"
  shot campaign_map
  click_until 400 230 some bright $MISSION1 || stop "the campaign's button opened no mission map"
}
# From the mission map: the first mission asks the difficulty once; OK starts it with its
# beginning scene (its narration, the picture and both texts over the backdrop); a press ends
# the scene; the game starts and shows its objectives, which OK closes.
play_first_mission_start() {
  local before
  click_until 170 200 some bright 300 120 500 140 || stop "the first mission asked no difficulty"
  shot difficulty
  xdotool mousemove 319 480 click 1
  said "^scene: beginning of campaign 1, scenario 1" || stop "no beginning scene"
  said "^scene: 1 s-snd" || stop "the narration never started"
  said "^scene: 4 s-txt" || stop "the scene's story text never came"
  TRIES=50 wait_for some dark 300 140 500 250 || stop "the scene's picture was not drawn"
  TRIES=50 wait_for some bright 100 372 700 420 || stop "the scene's text was not drawn"
  shot scene
  grep "^scene: .*cannot\|^scene: .*not a plain" "$WORK/stderr.txt" && stop "the scene reported a problem"
  xdotool mousemove 400 560 click 1
  wait_for_game_screen "the end of the beginning scene"
  TRIES=50 wait_for some bright 140 120 530 135 || stop "the game showed no objectives"
  shot objectives
  before=$(digest 100 40 700 560)
  xdotool mousemove 589 502 click 1
  TRIES=50 wait_changed "$before" 100 40 700 560 || stop "OK did not close the objectives"
}
# After the first mission was won: its end scene plays; Space ends it; the Aftermath Screen
# shows the victory text; its button leads to the Achievements Screen (kept as the shot
# "achievements"), whose Next goes back to the menus.
finish_first_mission() {
  local before
  said "^scene: end of campaign 1, scenario 1" 5 || stop "the won game showed no end scene"
  said "^scene: 3 s-txt" || stop "the end scene's title never came"
  TRIES=50 wait_for some bright 100 372 700 420 || stop "the end scene's text was not drawn"
  shot end_scene
  xdotool key space
  TRIES=100 wait_for some bright 100 100 700 500 || stop "nothing followed the end scene"
  shot aftermath
  before=$(digest 0 0 800 600)
  xdotool mousemove 400 567 click 1
  TRIES=50 wait_changed "$before" 0 0 800 600 || stop "the Aftermath Screen led nowhere"
  sleep 1
  shot achievements
  click_until 709 515 all bright 68 438 72 442 || stop "Next of the Achievements Screen did not lead to the menus"
}
# From the Main Menu: the mission map again, where the first mission shows its done picture
# and the second is offered (against the digests open_mission_map's caller kept).
second_mission_offered() {
  click_until 347 250 some bright 540 164 660 176 || stop "the Single Player page never showed again"
  click_until 603 111 some bright $CAMPAIGN_CAPTION || stop "the campaign map did not show again"
  click_until 400 230 some bright $MISSION1 || stop "the mission map did not show again"
  TRIES=50 wait_for some bright $MISSION2 || stop "the mission map offers no second mission"
  TRIES=25 wait_changed "$first2" $MISSION_BUTTON2 || stop "the second mission has no button"
  TRIES=25 wait_changed "$first1" $MISSION_BUTTON1 || stop "the first mission does not show it is done"
  shot missions_after
}

# ---- the Scenario Editor ----
EDITOR_TABS="10 4 100 20"
EDITOR_MINI="650 520 670 530"
SCENARIO_MENU="200 120 600 160"
# From the Editors page: New Scenario, the editor with its tabs, mini-map and view.
open_new_scenario() {
  click_until 603 111 some bright $EDITOR_TABS || stop "the Scenario Editor never opened"
  TRIES=100 wait_for some not_dark $EDITOR_MINI || stop "the editor's mini-map was never drawn"
  TRIES=100 wait_for some not_dark 300 150 500 300 || stop "the editor's map view was never drawn"
}
# A tab button of the editor clicked: its page replaces the last one in the tool panel
# (kept as the shot tab_NAME).
editor_tab() {
  local x=$1 y=$2 name=$3 before
  before=$(digest 2 450 530 596)
  xdotool mousemove "$x" "$y" click 1
  xdotool mousemove 540 590
  TRIES=50 wait_changed "$before" 2 450 530 596 || stop "the $name tab showed no page"
  shot "tab_$name"
}
# Ctrl+T, the Terrain tab: its second line, Dark Forest (21), and the 9-tile brush chosen, a
# drag on the map from x0 y0 to x1 y1 paints it (seen in the view, x0 y0 x1 y1 $5..$8).
paint_dark_forest() {
  local page before
  page=$(digest 10 450 150 470)
  xdotool key ctrl+t
  TRIES=50 wait_changed "$page" 10 450 150 470 || stop "Ctrl+T did not change the tab"
  xdotool mousemove 210 496 click 1
  xdotool mousemove 377 558 click 1
  before=$(digest "${@:5:4}")
  xdotool mousemove "$1" "$2" mousedown 1 mousemove $(( ($1 * 2 + $3) / 3 )) $(( ($2 * 2 + $4) / 3 )) \
    mousemove $(( ($1 + $3 * 2) / 3 )) $(( ($2 + $4 * 2) / 3 )) mousemove "$3" "$4" mouseup 1
  xdotool mousemove 480 590
  TRIES=100 wait_changed "$before" "${@:5:4}" || stop "the drag painted nothing"
  shot painted
}
# A click that changes an area of the screen (x y, what it is, then the area); made again
# while it changes nothing (the first click after typing only takes the keys from the field).
click_changes() {
  local x=$1 y=$2 what=$3 before; shift 3
  before=$(digest "$@")
  for _ in 1 2 3; do
    xdotool mousemove "$x" "$y" click 1
    xdotool mousemove 480 300
    TRIES=15 wait_changed "$before" "$@" && return 0
  done
  stop "$what changed nothing"
}
# A drop-down list opened by a click on its arrow, and a click on a line of it (the lines
# are 21 high from the list's top at 4, or, for a list that opens above its box, up from it).
# The open list is seen in OPEN_AREA (by default above the tool panel).
choose_line() {
  local x=$1 y=$2 line_x=$3 line_y=$4 what=$5 before open=${OPEN_AREA:-6 4 400 440}; shift 5
  before=$(digest $open)
  for _ in 1 2 3; do
    xdotool mousemove "$x" "$y" click 1
    TRIES=15 wait_changed "$before" $open && break
  done
  [ "$(digest $open)" != "$before" ] || stop "$what did not open"
  before=$(digest "$@")
  xdotool mousemove "$line_x" "$line_y" click 1
  xdotool mousemove 480 300
  TRIES=50 wait_changed "$before" "$@" || stop "$what took no line"
}
# Typed into a field of the tool panel: a click on it gives it the keys (until then they are
# the map view's), the text shows in it.
type_into() {
  local x=$1 y=$2 text=$3 what=$4 before; shift 4
  before=$(digest "$@")
  for _ in 1 2 3; do
    xdotool mousemove "$x" "$y" click 1
    xdotool type --delay 30 "$text"
    TRIES=15 wait_changed "$before" "$@" && return 0
  done
  stop "$what took no keys"
}
# In the editor, Ctrl+R: the Triggers tab's side column left of the view; the areas its
# list, records and type box take are in TRIGGERS, RECORDS and TYPE.
open_triggers_tab() {
  local before
  before=$(digest 0 60 224 440)
  xdotool key ctrl+r
  TRIES=50 wait_changed "$before" 0 60 224 440 || stop "Ctrl+R showed no trigger column"
  shot triggers_tab
  TRIGGERS="0 77 179 190" RECORDS="0 240 179 401" TYPE="6 470 205 489"
}
# In the Triggers tab: New makes a trigger ($2 names it) whose condition (type 10) is $1
# seconds passed, typed into its time field.
new_timed_trigger() {
  click_changes 112 201 "New ($2)" $TRIGGERS
  click_changes 56 412 "New Condition ($2)" $RECORDS
  choose_line 195 480 60 228 "the condition type list ($2)" $TYPE
  type_into 270 480 "$1" "the time field ($2)" 232 470 322 489
}
# An effect of type 20, display instructions (shown 10 s), with the message $1 typed.
add_instruction_effect() {
  click_changes 168 412 "New Effect (the instruction)" $RECORDS
  choose_line 195 480 60 438 "the effect type list (the instruction)" $TYPE
  type_into 300 540 "$1" "the message field" 232 533 562 546
}
# An effect of type 13, declare victory, for player 1.
add_victory_effect() {
  click_changes 168 412 "New Effect (the victory)" $RECORDS
  choose_line 195 480 60 291 "the effect type list (the victory)" $TYPE
  choose_line 372 480 300 312 "the player list (the victory)" 232 470 381 489
}
# In the editor, Ctrl+R's Triggers tab: New makes a trigger whose condition is 20 seconds
# passed, whose effects are "display instructions" with the message $1 and "declare
# victory" for player 1; Apply keeps it. The trigger's line is kept in trigger_line.
make_timed_victory_trigger() {
  open_triggers_tab
  new_timed_trigger 20 "trigger"
  add_instruction_effect "$1"
  add_victory_effect
  shot effects
  click_changes 187 201 "Apply" $TRIGGERS
  shot applied
  trigger_line=$(digest 0 77 179 95)
}
# In the editor: Menu, Save As, the name typed; waits for scenario/NAME.scx and the editor.
save_scenario_as() {
  local before
  click_until 768 24 some bright $SCENARIO_MENU || stop "Menu opened no Scenario Menu"
  before=$(digest 0 0 800 600)
  xdotool mousemove 400 239 click 1
  TRIES=50 wait_changed "$before" 0 0 800 600 || stop "Save As showed nothing"
  xdotool type --delay 50 "$1"
  xdotool key Return
  for _ in $(seq 1 100); do [ -f "scenario/$1.scx" ] && break; sleep 0.1; done
  [ -f "scenario/$1.scx" ] || stop "Save As wrote no scenario"
  TRIES=100 wait_for some bright $EDITOR_TABS || stop "the editor did not come back after the save"
}
# In the editor whose tab buttons showed as $1 (a digest of 10 4 400 50): Menu, Test plays
# the test copy; its trigger's victory ends the game and brings the editor back.
test_until_victory() {
  local back=0
  click_until 768 24 some bright $SCENARIO_MENU || stop "Menu opened no Scenario Menu for the test"
  xdotool mousemove 400 389 click 1
  wait_for_game_screen "Test the Scenario"
  [ -f scenario/default0.scx ] || stop "the test wrote no copy"
  shot test_game
  for _ in $(seq 1 300); do
    [ "$(digest 10 4 400 50)" = "$1" ] && { back=1; break; }
    sleep 0.2
  done
  [ $back = 1 ] || stop "the trigger's victory did not end the test game and bring the editor back"
  TRIES=100 wait_for some not_dark $EDITOR_MINI || stop "the editor after the test has no mini-map"
  shot after_test
}
