# Sourced by the program tests that read a saved scenario back with the game's own reader
# (skarn-tool scenario dump): checks of the dump's lines.
# Fails the test (exit 1) unless the dump $1 has a line matching $2 (what it is: $3).
expect_dumped() {
  grep -q "$2" "$1" || { echo "FAIL: the dump lacks: $3"; grep '^trigger\|^player\|^header players' "$1"; exit 1; }
}
# The one trigger make_timed_victory_trigger makes, with the message $2, in dump $1.
expect_timed_victory_trigger() {
  expect_dumped "$1" '^triggers: 1$' "one trigger"
  expect_dumped "$1" '^trigger 0: .*name "Trigger 0", .*valid$' "the trigger named Trigger 0, valid"
  expect_dumped "$1" '^trigger 0 condition 0: .*(type 10), .*=20.* valid$' "its condition of 20 s"
  expect_dumped "$1" "^trigger 0 effect 0: .*(type 20), fields 12=10 22=0, objects none, message \"$2\", sound \"\", valid\$" \
    "its instruction of 10 s"
  expect_dumped "$1" '^trigger 0 effect 1: .*(type 13), fields 7=1, .* valid$' "its victory for player 1"
  [ "$(grep -c '^trigger 0 \(condition\|effect\)' "$1")" = 3 ] ||
    { echo "FAIL: the trigger has other records"; grep '^trigger' "$1"; exit 1; }
}
