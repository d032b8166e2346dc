#!/usr/bin/env bash
# Runs a test with the real-time guard (libzep_rtguard.so) preloaded into every program it
# starts, in every-lock mode (every blocking lock a real-time scope takes is reported, a try-lock
# is counted apart), each thread's first real-time cycle left out. The run fails with status 86
# when a program's real-time scope did anything the guard reports as a fault
# (testing/rtguard/README.md), so that CI fails it at once instead of running it again. The
# listed locks taken, findings in outside libraries (plug-ins), try-locks and futex wakes to waiting
# threads are counted in the output,
# with each watched program's totals at its exit.
# A run in which the guard watched no real-time scope at all (its preload lost, the program's
# mark not found) fails, unless the test skipped itself (77, or a test program whose every test
# skipped, as its report says). The test's own result stands otherwise.
# Usage: testing/rtguarded.sh <guard library> <command> [arguments]
# Environment: ZEP_RTGUARD_EVERY_LOCK=0 reports only the locks that had to wait.
set -u
finding=86
guard=$1
shift
if [ ! -f "$guard" ]; then
  echo "rtguarded: the real-time guard $guard is not built" >&2
  exit 1
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/zep-rtguard.XXXXXX")
trap 'rm -rf "$dir"' EXIT
log=$dir/log
report=$dir/tests.xml
LD_PRELOAD="$guard${LD_PRELOAD:+:$LD_PRELOAD}" ZEP_RTGUARD_STEADY=1 ZEP_RTGUARD_EVERY_LOCK=${ZEP_RTGUARD_EVERY_LOCK:-1} \
  ZEP_RTGUARD_LOG="$log" GTEST_OUTPUT=${GTEST_OUTPUT:-xml:$report} "$@"
rc=$?
if grep -qs '^zep-rtguard: fault' "$log"; then
  echo "rtguarded: the real-time guard found faults in the run's real-time scopes:"
  head -c 30000 "$log"
  exit $finding
fi
if grep -qs '^zep-rtguard: \(listed\|outside\|try\|wake\)' "$log"; then
  echo "rtguarded: listed locks (the first stacks), findings in outside libraries, try-locks and futex wakes (one in a thousand named):"
  grep '^zep-rtguard: \(listed\|outside\|try\|wake\)' "$log" | sort | uniq -c
fi
# Each program that saw a real-time scope or counted something: its counts, kept by the guard in
# a file of the program's own (testing/rtguard/Guard.cpp), which outlives a program killed.
for counts in "$log".counts.*; do
  [ -s "$counts" ] || continue
  read -r scope faults listed outside tries wakes < <(od -An -t d8 -N 48 -v "$counts" | tr -s ' \n' ' ')
  [ "$scope$faults$listed$outside$tries$wakes" = 000000 ] && continue
  program=$(tail -c +49 "$counts" | tr -d '\0')
  id=${counts#"$log".counts.}
  echo "rtguarded: ${program##*/} (${id%%.*}): $faults faults, $listed listed locks, $outside outside findings, $tries tries, $wakes futex wakes"
done
if [ $rc -eq 0 ] && ! grep -qs '^zep-rtguard: scope' "$log"; then
  if [ -s "$report" ] && grep -q '<testcase' "$report" && ! grep -q 'result="completed"' "$report"; then
    echo "rtguarded: every test skipped itself; the guard watched nothing"
    exit 0
  fi
  echo "rtguarded: the guard watched no real-time scope in this run (not preloaded, or the program's mark not found)"
  exit 1
fi
exit $rc
