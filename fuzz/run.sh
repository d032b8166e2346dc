#!/usr/bin/env bash
# The fuzz smoke run: builds the fuzz targets in an ASan + UBSan tree (scripts/sanitized-tree.sh)
# and gives each the same run on every machine: every committed corpus input once, then a fixed
# number of inputs mutated from a fixed seed. The time limit is only a safety bound.
# Usage: fuzz/run.sh [inputs-per-target] [target ...]
# Environment: ZEP_FUZZ_BUILD (tree, default build-asan), ZEP_FUZZ_SEED (default 1),
# ZEP_FUZZ_BUILT=1 (the tree is built already: the smoke test of the sanitizer tree itself).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3000}
shift || true
out=${ZEP_FUZZ_BUILD:-$src/build-asan}
if [ "${ZEP_FUZZ_BUILT:-}" != 1 ]; then
  for tool in clang clang++; do
    command -v "$tool" >/dev/null || exec "$src/testing/missing-tool.sh" "$tool (package clang)"
  done
  "$src/scripts/sanitized-tree.sh" "$out" address fuzzers >"$out.log" 2>&1 || { tail -n 40 "$out.log"; exit 1; }
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cd "$out/bin" && ls fuzz_* 2>/dev/null)
  [ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $out/bin"; exit 1; }
fi
# Fixed addresses (no ASLR) and no timed corpus reloads: with the same seed every machine then
# runs the same inputs (pointer-ordered containers otherwise steer coverage, and so mutation).
fixed=()
if setarch "$(uname -m)" -R true 2>/dev/null; then fixed=(setarch "$(uname -m)" -R); fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings="$out/findings"
mkdir -p "$findings"
failed=0
for t in "${targets[@]}"; do
  bin="$out/bin/$t"
  seeds="$src/fuzz/${t#fuzz_}/corpus"
  log="$work/$t.log"
  mapfile -t inputs < <(find "$seeds" -type f 2>/dev/null | sort)
  start=$SECONDS
  if [ ${#inputs[@]} -gt 0 ]; then
    if ! "$bin" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 "${inputs[@]}" >"$log" 2>&1; then
      echo "$t: a corpus input fails"; tail -n 60 "$log"; failed=1; continue
    fi
  fi
  # New inputs go to a scratch folder, never into the committed corpus.
  mkdir -p "$work/$t"
  if ! "${fixed[@]}" "$bin" -seed="${ZEP_FUZZ_SEED:-1}" -runs="$runs" -reload=0 -max_total_time=1200 -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 \
      -artifact_prefix="$findings/$t-" -print_final_stats=1 "$work/$t" ${inputs[@]:+"$seeds"} >"$log" 2>&1; then
    echo "$t failed (input kept in $findings)"; grep -m1 -A12 "^==.*ERROR\|^SUMMARY\|ERROR: libFuzzer" "$log" || tail -n 30 "$log"
    failed=1; continue
  fi
  if ! grep -q "Done $runs runs" "$log"; then
    echo "$t stopped before $runs inputs"; tail -n 20 "$log"; failed=1; continue
  fi
  echo "$t: ${#inputs[@]} corpus inputs, $runs runs, $((SECONDS - start)) s"
done
exit $failed
