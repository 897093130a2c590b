# Shared by the install checks: play the shipped Level1 replay with an
# installed game and tell whether it won.

# run_replay GAME REPLAY HOME_DIR LOG [RUNNER...]
# Plays from HOME_DIR as the working folder and the player's home. A replay
# keeps its preferences in memory unless a file is named, so the progress file
# in that home's XDG data folder is named on purpose.
run_replay() {
  local game=$1 replay=$2 home=$3 log=$4
  shift 4
  mkdir -p "$home"
  (cd "$home" && env -u XDG_DATA_HOME HOME="$home" SDL_AUDIODRIVER=dummy \
    "$@" "$game" --headless --replay "$replay" --prefs "$home/.local/share/hopbeat/prefs.json" >"$log" 2>&1)
}

# check_won HOME_DIR LOG: the run went on to the next level and saved it.
check_won() {
  local home=$1 log=$2 prefs=$1/.local/share/hopbeat/prefs.json
  if grep -q "GameController , Fall" "$log" || ! grep -q "CurrentLevelID=" "$log"; then
    echo "the replay did not win Level1; its log:" >&2
    cat "$log" >&2
    return 1
  fi
  if [ ! -f "$prefs" ]; then
    echo "no progress file at $prefs" >&2
    return 1
  fi
  # Level1 is row 10000; a win stores the next row.
  if ! grep -Eq '"CurrentLevelID": *[0-9]+' "$prefs" || grep -Eq '"CurrentLevelID": *10000\b' "$prefs"; then
    echo "the progress file does not show Level1 won:" >&2
    cat "$prefs" >&2
    return 1
  fi
}
