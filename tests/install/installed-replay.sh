#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the installed tree, and
# wins Level1 with the installed game from another working folder while the
# build and source folders are hidden behind empty mounts.
#   installed-replay.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
. "$here/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/installed" >"$work/install.log"

fail=0
for f in bin/hopbeat bin/hopbeat-author share/hopbeat/Scenes/Start.json share/hopbeat/Replays/Level1.json \
  share/hopbeat/ExcelData/Levels_table share/hopbeat/ExcelData/Language_languagetable \
  share/hopbeat/Music/Level1.ogg share/applications/org.hopbeat.Hopbeat.desktop \
  share/metainfo/org.hopbeat.Hopbeat.metainfo.xml share/icons/hicolor/48x48/apps/org.hopbeat.Hopbeat.png \
  share/icons/hicolor/256x256/apps/org.hopbeat.Hopbeat.png share/man/man6/hopbeat.6.gz \
  share/man/man1/hopbeat-author.1.gz; do
  [ -f "$work/installed/$f" ] || { echo "not installed: $f" >&2; fail=1; }
done
# A link would lead back into the checkout; the tables' sources stay out.
links=$(find "$work/installed" -type l)
[ -z "$links" ] || { echo "installed links: $links" >&2; fail=1; }
strays=$(find "$work/installed/share/hopbeat" -name '*.csv' -o -name README.md)
[ -z "$strays" ] || { echo "build-only sources installed: $strays" >&2; fail=1; }
[ "$fail" -eq 0 ] || exit 1

# Moved after installing: the game may rely on nothing but its own place.
mv "$work/installed" "$work/moved"
prefix=$work/moved
touch "$work/before-run"

# Hide the build and the checkout; as another user than root a user
# namespace stands in for root.
ns=(unshare --mount)
[ "$(id -u)" -eq 0 ] || ns+=(--map-root-user)
if ! "${ns[@]}" true 2>/dev/null; then
  echo "cannot make a mount namespace here to hide the build folder; skipped" >&2
  exit 77
fi
hide="mount -t tmpfs none '$build' && mount -t tmpfs none '$source' && exec \"\$@\""
run_replay "$prefix/bin/hopbeat" "$prefix/share/hopbeat/Replays/Level1.json" "$work/home" "$work/run.log" \
  "${ns[@]}" sh -c "$hide" hide || { cat "$work/run.log" >&2; exit 1; }
check_won "$work/home" "$work/run.log"

# Nothing was written into the installed tree.
written=$(find "$prefix" -newer "$work/before-run")
[ -z "$written" ] || { echo "the game wrote into its installed tree: $written" >&2; exit 1; }
echo "installed game won Level1 from $prefix"
