#!/usr/bin/env bash
# Installs what is missing, builds, registers the built modules and starts the program.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=${ZEP_BUILD:-$src/build}
"$src/scripts/build.sh"
# A module that keeps files beside it lies in a folder of its own (the staff with its fonts).
for m in "$out"/bin/*.so "$out"/bin/staff/*.so; do
  [ -e "$m" ] || continue
  case "$(basename "$m")" in lib*) continue ;; esac
  # Test modules (afx_test_module, ui_clip_module) carry no registration entry points: code 3.
  "$out/bin/zepregsvr" -s "$m" || { rc=$?; [ "$rc" -eq 3 ] || exit "$rc"; }
done
# The song connects the first database manager named here; EntryBank is the one the tree builds.
[ -e "$out/bin/EntryBank.so" ] && "$out/bin/zepregkey" 'Software\Veltra\DatabaseManager' '{9815CF9D-B24E-40E8-8450-9B63E8BF9C89}'
exec "$out/bin/ZepMain" "$@"
