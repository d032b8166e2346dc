#!/usr/bin/env bash
# Installs what is missing, builds the tree once and runs every test in it: the clang tree with
# ASan and UBSan (scripts/sanitize.sh address, in build-asan/ or $ZEP_ASAN_BUILD), so the tests,
# the program the end-to-end tests drive and the fuzz smoke run come from one build; then the
# thread sanitizer's tree over the tests of threads (scripts/sanitize.sh thread, in build-tsan/
# or $ZEP_TSAN_BUILD), where a report fails the run. Ends with each tree's build and test time.
# Extra arguments go to the ASan run's ctest, and the thread pass is left out. ZEP_JOBS: build
# and test jobs (all cores unless set). scripts/run.sh builds the program itself with g++ in
# build/.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
"$src/scripts/setup.sh"
export ZEP_JOBS=${ZEP_JOBS:-$(nproc)}
status=0
# Memory errors, undefined behaviour and a leak at a program's exit fail a test: scripts/sanitize.sh
# sets the sanitizers' options and the leak suppressions (outside libraries only).
"$src/scripts/sanitize.sh" address "$@" || status=1
if [ $# -eq 0 ]; then
  "$src/scripts/sanitize.sh" thread || status=1
fi
exit $status
