#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need (scripts/packages/*.txt,
# one package a line, '#' comments). Quiet and quick when everything is there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
want=$(cat "$here"/packages/*.txt | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
missing=()
for p in $want; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""; [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  # Another install on the machine (a second checkout's setup, say) holds apt's locks for a
  # while: wait for it, up to 15 minutes, rather than fail at once.
  apt_get() {
    local tries=0 err
    err=$(mktemp)
    until $sudo_cmd apt-get "$@" >/dev/null 2>"$err"; do
      if ! grep -q "Could not get lock" "$err" || [ $((tries += 1)) -gt 180 ]; then
        cat "$err" >&2; rm -f "$err"; return 1
      fi
      sleep 5
    done
    grep -v "^debconf: delaying" "$err" >&2 || true
    rm -f "$err"
  }
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi
