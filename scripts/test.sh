#!/usr/bin/env bash
# Installs what is missing, builds the tree once and runs every test in it: the clang tree with
# ASan and UBSan (scripts/sanitize.sh address, in build-asan/ or $ZEP_ASAN_BUILD), so the tests,
# the program the end-to-end tests drive and the fuzz smoke run come from one build. Ends with
# the build and the test time. Extra arguments go to ctest. ZEP_JOBS: build and test jobs (all
# cores unless set). scripts/run.sh builds the program itself with g++ in build/.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
"$src/scripts/setup.sh"
export ZEP_JOBS=${ZEP_JOBS:-$(nproc)}
# Memory errors, undefined behaviour and a leak at a program's exit fail a test: scripts/sanitize.sh
# sets the sanitizers' options and the leak suppressions (outside libraries only).
exec "$src/scripts/sanitize.sh" address "$@"
