#!/usr/bin/env bash
# Stands in for a test whose tool or package is missing: fails under CI=true, where
# scripts/setup.sh has installed everything, else exits 77 (CTest's skip code here).
# Usage: testing/missing-tool.sh "what is missing (package)"
what=${1:-a test tool}
case ${CI:-} in
  true|TRUE|True|1) echo "$what is missing; CI=true needs it (scripts/setup.sh installs it)" >&2; exit 1 ;;
esac
echo "$what is missing (scripts/setup.sh installs it): skipped" >&2
exit 77
