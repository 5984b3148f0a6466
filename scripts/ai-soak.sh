#!/bin/sh
# The long soak of the computer players, outside CI: games of 2, 4 and 8 players on maps of
# 120, 168 and 200 tiles, 20 seeds of each map type, with the checks of the CI soak; each
# game is played to its end and must end in a victory within its steps, every player having
# trained units, reached the Iron Age and attacked. Then 10 games of the hardest level against
# the easiest, of which the hardest must win 9.
# Usage: scripts/ai-soak.sh [BUILD_DIR]   (build by default)
set -e
build=${1:-build}
tool=$(cd "$build" && pwd)/tools/skarn-tool
game=$(cd "$build" && pwd)/game
here=$(dirname "$0")
status=0
for spec in "2 120 36000" "4 168 54000" "8 200 72000"; do
  set -- $spec
  echo "== $1 players on $2 x $2, games of $3 steps"
  python3 "$here/../tools/tests/ai_soak_check.py" "$tool" "$game" --players "$1" --size "$2" --seeds 20 \
    --steps "$3" --long-steps 0 --victory-seed 0 --until-over || status=1
done
echo "== the hardest level against the easiest, 2 players on land"
python3 "$here/../tools/tests/ai_soak_check.py" "$tool" "$game" --seeds 0 --long-steps 0 --save-step 0 \
  --victory-seed 0 --levels 10 || status=1
exit $status
