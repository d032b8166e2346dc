#!/usr/bin/env bash
# The long fuzz run (not in CI): every fuzz target for a number of minutes with a fresh random
# seed, under ASan and UBSan, in the same tree as fuzz/run.sh. A target that finds something is
# started again from its grown corpus until its minutes are used up, so one fault does not end
# its run. Findings land in <tree>/fuzz-long/<target>/findings; the summary gives minutes,
# inputs executed and findings per target. Mend each finding and add its input to
# fuzz/<name>/corpus.
# Usage: scripts/fuzz-long.sh [minutes-per-target] [parallel-targets] [target ...]
# Environment: ZEP_FUZZ_BUILD (tree, default build-asan).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-30}
parallel=${2:-2}
shift 2 || shift $# || true
out=${ZEP_FUZZ_BUILD:-$src/build-asan}
"$src/scripts/sanitized-tree.sh" "$out" address fuzzers >"$out.log" 2>&1 || { tail -n 40 "$out.log"; exit 1; }
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cd "$out/bin" && ls fuzz_* 2>/dev/null)
fi
long="$out/fuzz-long"
mkdir -p "$long"

one() {
  local t=$1 dir="$long/$1" seeds="$src/fuzz/${1#fuzz_}/corpus"
  mkdir -p "$dir/corpus" "$dir/findings"
  local end=$((SECONDS + minutes * 60)) runs=0 crashes=0 left n
  while left=$((end - SECONDS)); [ "$left" -gt 5 ]; do
    if "$out/bin/$t" -seed=0 -max_total_time="$left" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 \
        -artifact_prefix="$dir/findings/" -print_final_stats=1 "$dir/corpus" $([ -d "$seeds" ] && echo "$seeds") \
        >"$dir/last.log" 2>&1; then :; else
      crashes=$((crashes + 1))
      grep -m1 "^SUMMARY" "$dir/last.log" >>"$dir/summaries" || echo "SUMMARY: $(grep -m1 ERROR "$dir/last.log")" >>"$dir/summaries"
    fi
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/last.log" | tail -n1)
    runs=$((runs + ${n:-0}))
  done
  local kinds
  kinds=$( [ -f "$dir/summaries" ] && sort "$dir/summaries" | uniq -c | sed 's/^/    /' || true)
  printf '%s: %d min, %d inputs, %d findings\n%s\n' "$t" "$minutes" "$runs" "$crashes" "$kinds" >"$dir/result"
  cat "$dir/result"
}
export -f one
export src out long minutes
printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'one {}'
echo "== summary (findings in $long/<target>/findings)"
for t in "${targets[@]}"; do cat "$long/$t/result"; done
