# Sourced by the tests that run the real program in a copy of the built game folder:
#   copy_game_folder GAME_DIR DEST
# Copies everything but data/load/, where nothing of the built folder's belongs; each copy
# gets an empty one of its own.
copy_game_folder() {
  (
    shopt -s dotglob nullglob
    mkdir -p "$2/data/load"
    for e in "$1"/*; do
      [ "${e##*/}" = data ] || cp -r "$e" "$2/" || exit 1
    done
    for e in "$1"/data/*; do
      [ "${e##*/}" = load ] || cp -r "$e" "$2/data/" || exit 1
    done
  ) || { echo "cannot copy the game folder $1 to $2" >&2; return 1; }
}
