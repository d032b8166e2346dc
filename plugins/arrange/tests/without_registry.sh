#!/bin/sh
# A test program of the arranger run without a registry of its own: it must fail with the
# fixture's message, not crash and not touch the user's registry.
# usage: without_registry.sh <test program> <gtest filter>
out=$(env -u ZEP_REGISTRY_DIR "$1" --gtest_filter="$2" 2>&1)
rc=$?
printf '%s\n' "$out" | tail -20
if [ "$rc" -ne 1 ]; then
  echo "exit status $rc, expected 1 (failed tests)"
  exit 1
fi
printf '%s\n' "$out" | grep -q 'ZEP_REGISTRY_DIR is not set' || { echo "no message naming ZEP_REGISTRY_DIR"; exit 1; }
