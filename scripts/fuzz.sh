#!/usr/bin/env bash
# Runs the libFuzzer targets (fuzz/targets/*.cpp) built by the fuzz preset
# (clang, AddressSanitizer, UndefinedBehaviorSanitizer).
#
#   scripts/fuzz.sh                  every target, 60 seconds each
#   scripts/fuzz.sh TARGET [SECONDS] one target (replay, prefs, table, csv, bson, scene, manifest)
#   scripts/fuzz.sh all SECONDS      every target, SECONDS each
#
# Extra libFuzzer options go in FUZZ_ARGS, e.g. FUZZ_ARGS="-runs=10000000 -jobs=4 -workers=4".
# Each target's working corpus is build/fuzz/corpus/TARGET (seeded from
# the build's content/ and fuzz/seeds/); crashes, hangs and leaks land in
# build/fuzz/findings/TARGET. Keep a finding as a regression input by copying
# it to fuzz/regressions/TARGET/ once it is fixed: every test run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:-all}"
seconds="${2:-60}"

scripts/setup.sh fuzz
cmake --preset fuzz >/dev/null
names=()
if [ "$target" = all ]; then
  for f in fuzz/targets/*.cpp; do names+=("$(basename "$f" .cpp)"); done
else
  [ -f "fuzz/targets/$target.cpp" ] || { echo "fuzz.sh: no target \"$target\" in fuzz/targets/" >&2; exit 2; }
  names=("$target")
fi
build_targets=()
for n in "${names[@]}"; do build_targets+=("fuzz_$n"); done
cmake --build --preset fuzz -j "${FUZZ_BUILD_JOBS:-8}" --target "${build_targets[@]}" fuzz_seeds content_tables

status=0
for n in "${names[@]}"; do
  corpus="build/fuzz/corpus/$n"
  findings="build/fuzz/findings/$n"
  mkdir -p "$corpus" "$findings"
  seeds=$(awk -v t="$n" '$1 == t { $1 = ""; print }' build/fuzz/fuzz-seeds.txt)
  regressions="fuzz/regressions/$n"
  [ -d "$regressions" ] || regressions=""
  echo "fuzz.sh: $n for ${seconds}s"
  # Seeds and kept findings are read, new inputs go to the working corpus only.
  # shellcheck disable=SC2086
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" \
    "build/fuzz/fuzz/fuzz_$n" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" -print_final_stats=1 ${FUZZ_ARGS:-} \
    "$corpus" $seeds $regressions || status=1
done
exit $status
