#!/usr/bin/env bash
# Configures and builds the tree into build/ (or $ZEP_BUILD).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=${ZEP_BUILD:-$src/build}
"$src/scripts/setup.sh"
if [ ! -f "$out/build.ninja" ]; then
  cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
fi
cmake --build "$out"
