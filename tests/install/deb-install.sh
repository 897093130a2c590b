#!/usr/bin/env bash
# Installs the Debian package into an empty root with dpkg --root, wins Level1
# with the installed game, removes and purges the package, and checks that only
# the player's data is left.
#   deb-install.sh PACKAGE.deb
#   deb-install.sh --build BUILD_DIR    make the package from a build first
# dpkg's database in that root starts as a copy of this machine's, so the
# package's dependencies are checked against what is installed here, which is
# also what the game runs on.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
. "$here/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "${1:-}" = --build ]; then
  (cd "$2" && cpack -B "$work/packages" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }
  deb=$(ls "$work"/packages/hopbeat_*.deb)
else
  deb=$(realpath "$1")
fi

dpkg=(dpkg)
[ "$(id -u)" -eq 0 ] || dpkg+=(--force-not-root)
root=$work/root
db=$root/var/lib/dpkg
mkdir -p "$db/info" "$db/updates" "$db/triggers"
cp /var/lib/dpkg/status "$db/status"
touch "$db/available"

echo "package: $deb"
dpkg-deb --field "$deb" Package Version Depends
"${dpkg[@]}" --root="$root" --install "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; exit 1; }

game=$root/usr/bin/hopbeat
[ -x "$game" ] || { echo "the package installed no $game" >&2; exit 1; }
run_replay "$game" "$root/usr/share/hopbeat/Replays/Level1.json" "$root/home/player" "$work/run.log" ||
  { cat "$work/run.log" >&2; exit 1; }
check_won "$root/home/player" "$work/run.log"

"${dpkg[@]}" --root="$root" --remove hopbeat >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; exit 1; }
"${dpkg[@]}" --root="$root" --purge hopbeat >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; exit 1; }

# Left behind may be dpkg's own records and the player's data, nothing else.
left=$(cd "$root" && find . -mindepth 1 \( -path ./var/lib/dpkg -o -path ./home \) -prune -o -print |
  grep -v -x -e ./var -e ./var/lib || true)
[ -z "$left" ] || { echo "left behind after purging: $left" >&2; exit 1; }
[ -f "$root/home/player/.local/share/hopbeat/prefs.json" ] || { echo "the player's progress went too" >&2; exit 1; }
status=$(dpkg-query --root="$root" -W -f='${db:Status-Status}' hopbeat 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = not-installed ] || { echo "dpkg still has hopbeat as $status" >&2; exit 1; }
echo "installed, won Level1, removed cleanly"
