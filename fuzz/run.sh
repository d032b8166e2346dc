#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in their own tree and runs each briefly.
# Usage: fuzz/run.sh [seconds-per-target] [target ...]
# A fixed seed and a bounded number of runs keep the test run repeatable; for a long session:
#   ZEP_FUZZ_RUNS=-1 fuzz/run.sh 600 fuzz_name
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
secs=${1:-10}; shift || true
out=${ZEP_FUZZ_BUILD:-$src/build-fuzz}
cmake -S "$src" -B "$out" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DZEP_FUZZ=ON -DZEP_BENCH=OFF -DZEP_GUI=OFF \
  "-DZEP_DIRS=platform/win32;platform/com;platform/afx;platform/media;interfaces;main;plugins;fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" --target fuzzers >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cd "$out/bin" && ls fuzz_* 2>/dev/null)
fi
for t in "${targets[@]}"; do
  corpus="$out/corpus/$t"; mkdir -p "$corpus"
  seeds=()
  name=${t#fuzz_}
  [ -d "$src/fuzz/$name/corpus" ] && seeds=("$src/fuzz/$name/corpus")
  echo "fuzzing $t for ${secs}s"
  "$out/bin/$t" -seed=1 -runs="${ZEP_FUZZ_RUNS:-100000}" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
    "$corpus" "${seeds[@]}" >"$out/$t.log" 2>&1 || { tail -n 60 "$out/$t.log"; exit 1; }
done
