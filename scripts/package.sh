#!/usr/bin/env bash
# Builds the Debian package (build/<preset>/packages/hopbeat_<version>_<arch>.deb)
# and checks it: installed into a scratch root, it wins Level1 from its shipped
# replay, and it removes cleanly. Preset: release unless given.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
scripts/setup.sh
scripts/build.sh "$preset"
(cd "build/$preset" && cpack)
deb=$(ls -t build/"$preset"/packages/hopbeat_*.deb | head -n 1)
tests/install/deb-install.sh "$deb"
echo "package: $deb"
