#!/usr/bin/env bash
# Sets up, builds and runs every test. `scripts/test.sh asan` runs the suite
# under AddressSanitizer and UndefinedBehaviorSanitizer instead.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
scripts/setup.sh
scripts/build.sh "$preset"
export SDL_AUDIODRIVER=dummy
ctest --preset "$preset" -j "$(nproc)"
