#!/usr/bin/env bash
# Installs what is missing, builds, registers the built modules and starts the program.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=${ZEP_BUILD:-$src/build}
"$src/scripts/build.sh"
for m in "$out"/bin/*.so; do
  [ -e "$m" ] || continue
  case "$(basename "$m")" in lib*) continue ;; esac
  "$out/bin/zepregsvr" -s "$m"
done
exec "$out/bin/ZepMain" "$@"
