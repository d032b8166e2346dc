#!/usr/bin/env bash
# Runs a command on an X server of its own. The server picks a free display itself (-displayfd),
# so tests started side by side never race for one number, as they do when each scans the lock
# files first. The server ends with the command, also when CTest stops it at its time limit. It never
# resets when its last client leaves, which would refuse a program started in that moment.
# Usage: testing/xvfb.sh WIDTHxHEIGHTxDEPTH command [args...]
set -u
if [ $# -lt 2 ]; then
  echo "usage: $0 WIDTHxHEIGHTxDEPTH command [args...]" >&2
  exit 2
fi
screen=$1
shift
if ! command -v Xvfb >/dev/null; then
  exec bash "$(dirname "$0")/missing-tool.sh" "Xvfb (package xvfb)"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/zep-xvfb.XXXXXX") || exit 1
server=
child=
finish() {
  [ -n "$child" ] && kill "$child" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$work/display" >"$work/log" 2>&1 &
server=$!
# The number is written once the server accepts clients: a minute by the clock (a loaded machine
# makes each turn of the loop slow).
deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$deadline" ]; do
  if grep -q '^[0-9]' "$work/display" 2>/dev/null; then break; fi
  if ! kill -0 "$server" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$work/log" >&2
    exit 1
  fi
  sleep 0.05
done
display=$(head -n 1 "$work/display")
if [ -z "$display" ]; then
  echo "Xvfb gave no display within 60 s:" >&2
  cat "$work/log" >&2
  exit 1
fi
export DISPLAY=":$display"
unset XAUTHORITY

"$@" &
child=$!
wait "$child"
rc=$?
child=
exit "$rc"
