#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=${ZEP_BUILD:-$src/build}
"$src/scripts/build.sh"
jobs=$(nproc)
ctest --test-dir "$out" --output-on-failure -j "$jobs" "$@"
