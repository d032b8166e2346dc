#!/usr/bin/env bash
# Installs what is missing, builds, registers the built modules and starts the program.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=${ZEP_BUILD:-$src/build}
"$src/scripts/build.sh"
for m in "$out"/bin/*.so; do
  [ -e "$m" ] || continue
  case "$(basename "$m")" in lib*) continue ;; esac
  # Test modules (afx_test_module, ui_clip_module) carry no registration entry points: code 3.
  "$out/bin/zepregsvr" -s "$m" || { rc=$?; [ "$rc" -eq 3 ] || exit "$rc"; }
done
exec "$out/bin/ZepMain" "$@"
