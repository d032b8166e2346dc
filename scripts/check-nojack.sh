#!/usr/bin/env bash
# Builds the tree without the JACK backend (-DZEP_JACK=OFF) in build-nojack/ (or
# $ZEP_NOJACK_BUILD), checks that no built binary needs libjack, and runs every test that does
# not need JACK. The fuzz smoke run (its own tree, no audio) is left to the main build.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=${ZEP_NOJACK_BUILD:-$src/build-nojack}
"$src/scripts/setup.sh"
cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEP_JACK=OFF \
  -DZEP_BENCH=OFF "$@" >/dev/null
cmake --build "$out" -j "${ZEP_JOBS:-4}"
linked=$(for f in "$out"/bin/*; do
  [ -f "$f" ] && readelf -d "$f" 2>/dev/null | grep -q 'NEEDED.*libjack' && echo "$f"
done || true)
if [ -n "$linked" ]; then
  echo "check-nojack: built without JACK, yet these need libjack:" >&2
  echo "$linked" >&2
  exit 1
fi
ctest --test-dir "$out" --output-on-failure -j "${ZEP_JOBS:-4}" -E '^(fuzz_smoke|jack_driver_tests)$'
