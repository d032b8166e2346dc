#!/usr/bin/env bash
# Runs the tests that failed in a tree's last CTest run again, one at a time, twice at most, and
# fails when they still fail (or when no failed test is on record). The tests are taken by name:
# a run given -R or -E numbers its tests within those it selected, and CTest's --rerun-failed
# reads the numbers of the last run against the whole list, so after such a run it starts other
# tests than the ones that failed.
# Usage: scripts/ctest-again.sh <tree> <what> [ctest arguments]
set -euo pipefail
out=$1 what=$2
shift 2
failed="$out/Testing/Temporary/LastTestsFailed.log"
for rerun in 1 2; do
  if [ ! -s "$failed" ]; then
    echo "$what: no failed test is on record in $failed" >&2
    exit 1
  fi
  mapfile -t names < <(cut -d: -f2- "$failed")
  echo "$what run again alone (rerun $rerun): ${names[*]}"
  pattern="^($(printf '%s\n' "${names[@]}" | sed 's/[][\.*^$+?(){}|/]/\\&/g' | paste -sd'|'))\$"
  if ctest --test-dir "$out" --output-on-failure -j 1 -R "$pattern" "$@"; then
    exit 0
  fi
done
exit 1
