#!/usr/bin/env bash
# Runs a test with the real-time guard (libzep_rtguard.so) preloaded into every program it
# starts, each thread's first real-time cycle left out: the test fails when a program's
# real-time scope did anything the guard reports as a fault (testing/rtguard/README.md). Waits on
# listed locks, and findings in outside libraries (plug-ins), are counted in the output. The
# test's own result stands otherwise (77: skipped).
# Usage: testing/rtguarded.sh <guard library> <command> [arguments]
set -u
guard=$1
shift
if [ ! -f "$guard" ]; then
  echo "rtguarded: the real-time guard $guard is not built" >&2
  exit 1
fi
log=$(mktemp "${TMPDIR:-/tmp}/zep-rtguard.XXXXXX")
trap 'rm -f "$log"' EXIT
LD_PRELOAD="$guard${LD_PRELOAD:+:$LD_PRELOAD}" ZEP_RTGUARD_STEADY=1 ZEP_RTGUARD_LOG="$log" "$@"
rc=$?
if grep -q '^zep-rtguard: fault' "$log"; then
  echo "rtguarded: the real-time guard found faults in the run's real-time scopes:"
  head -c 30000 "$log"
  exit 1
fi
if grep -q '^zep-rtguard: \(listed\|outside\)' "$log"; then
  echo "rtguarded: waits on listed locks, and findings in outside libraries (one in a thousand named):"
  grep '^zep-rtguard: \(listed\|outside\)' "$log" | sort | uniq -c
fi
exit $rc
