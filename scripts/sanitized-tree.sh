#!/usr/bin/env bash
# Configures the whole tree with clang and sanitizers in its own folder and builds the given
# targets. Shared by scripts/sanitize.sh, fuzz/run.sh and scripts/fuzz-long.sh, so the fuzz
# targets and the tests of a sanitizer tree come from one configuration.
# Usage: scripts/sanitized-tree.sh <folder> <address|thread> [target ...]
#   address: ASan + UBSan, with the libFuzzer targets and the benchmarks: the tree CI builds
#   (scripts/test.sh); thread: TSan.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=$1 kind=$2
shift 2
for tool in clang clang++; do
  command -v "$tool" >/dev/null || { echo "sanitized-tree: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
case $kind in
  address) opts=(-DZEP_SANITIZE=address,undefined -DZEP_FUZZ=ON -DZEP_BENCH=ON) ;;
  thread) opts=(-DZEP_SANITIZE=thread -DZEP_FUZZ=OFF -DZEP_BENCH=OFF) ;;
  *) echo "sanitized-tree: unknown kind $kind" >&2; exit 2 ;;
esac
# Line tables are all the sanitizers' stack reports need; full debug information makes the
# programs half as large again (the compile took as long either way, and so did -O1).
flags="-O2 -gline-tables-only -DNDEBUG"
# These trees are built to be checked: the test programs' own sources need no optimiser, nor do
# the window, dialog and editor libraries, which never run in the server's cycles (compiled in
# about 0.6 of the time; their tests took about 2 % more CPU), and the targets compile in unity
# batches (cmake/Zep.cmake, ZEP_TEST_OPTIMIZE, ZEP_UI_OPTIMIZE and ZEP_UNITY).
opts+=(-DZEP_TEST_OPTIMIZE=-O0 -DZEP_UI_OPTIMIZE=-O0 -DZEP_UNITY=ON)
# Configured every time: folders the tree finds by listing (fuzz targets, tests) may be new.
cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" \
  "${opts[@]}" >/dev/null
cmake --build "$out" -j "${ZEP_JOBS:-4}" ${1:+--target "$@"}
