#!/usr/bin/env bash
# Builds the tests with sanitizers, each kind in its own tree, and runs them:
#   address  ASan + UBSan, every test of the tree (build-asan, shared with the fuzz targets; the
#            tree and the run of scripts/test.sh, and so of CI)
#   thread   TSan, the engine, media, files, transport, song, score data, the VST host's threads and
#            the mixing engine's streaming tests (build-tsan); run by scripts/test.sh after the
#            address run, so a report of the thread sanitizer fails CI
# Usage: scripts/sanitize.sh [address|thread|all] [extra ctest arguments]
# Environment: ZEP_JOBS (build and test jobs, default 4), ZEP_ASAN_BUILD, ZEP_TSAN_BUILD.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-all}
shift || true
jobs=${ZEP_JOBS:-4}
status=0

run_address() {
  local out=${ZEP_ASAN_BUILD:-$src/build-asan} start=$SECONDS built
  "$src/scripts/sanitized-tree.sh" "$out" address
  built=$SECONDS
  # Every run starts from empty private registries, as a clean clone's does: what an earlier run
  # registered must never make a test pass.
  rm -rf "$out/testreg"
  # Every program that shows a window meets the toolkit's font library, which keeps what it made
  # for the process: the window layer's suppressions apply to the whole run.
  # No strict_string_checks: it makes strndup read a whole C string, and the X keyboard library
  # hands it counted buffers with no terminator, so every program on an X server would stop there.
  # Plug-in libraries the program loads stay mapped, so what an outside plug-in keeps after it
  # is unloaded is reported under its name (main/host/vst/LeakCheck.h).
  # No interception of __tls_get_addr: clang 14's runtime takes a thread-local block that the C
  # library's malloc placed 16 bytes into a page for one with an old header, reads a made-up
  # range from the two words before it, and the leak check's tracer then dies on that range at
  # the program's exit ("Tracer caught signal 11", seen with a plug-in editor's threads). Those
  # blocks are heap blocks the thread's own data points to, so the check still scans them.
  export ZEP_LEAK_CHECK_KEEP_MAPPED=1
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1:intercept_tls_get_addr=0}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$src/platform/afx/ui/tests/lsan.supp}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  sanitized_ctest() { ctest --test-dir "$out" --output-on-failure "$@"; }
  run_ctest() { sanitized_ctest "$@" || status=1; }
  # A run the real-time guard failed (testing/rtguarded.sh) fails CI at once: a fault of the
  # program's real-time code is no lost cycle, and running the test again could only hide it.
  guard_found() {
    if grep -q '^rtguarded: the real-time guard found faults' "$out/Testing/Temporary/LastTest.log"; then
      echo "address: the real-time guard found faults (above): not run again"
      return 0
    fi
    return 1
  }
  if [ $# -eq 0 ]; then
    # The tests whose programs play on a private JACK server's clock (those named for JACK, and
    # the others that start a server) lose cycles and notes on a machine whose every core runs a
    # sanitized program: they run after the others, a third as many at a time. The server's
    # dummy clock is a thread like any other, and a shared machine can stall it or its clients
    # past what a real-time test allows: one that fails is run again alone, twice at most, and
    # the run names it. A fault of the program fails every time; a finding of the real-time
    # guard fails the run without another try.
    local realtime='jack|^(playdeck_xvfb.*|testing_midirecord_tests|shell_e2e_tests|shell_bars_xvfb|files_tnq_xvfb|engine_tests|waveblend_engine_thread_tests|media_asio_tests|transport_e2e_tests|audio_e2e_tests)$'
    # A window run (its name has "xvfb") drives ZepMain by what it shows and waits for each step,
    # but on a full machine a wait can still run out: one that fails among the others is run
    # again alone the same way. Any other test that fails fails the run.
    local failed="$out/Testing/Temporary/LastTestsFailed.log"
    # Slots: a test program takes two, a window run one (cmake/Zep.cmake), so twice the jobs.
    if ! sanitized_ctest -j "$((2 * jobs))" -E "$realtime"; then
      if [ -s "$failed" ] && ! cut -d: -f2 "$failed" | grep -qv xvfb && ! guard_found; then
        "$src/scripts/ctest-again.sh" "$out" "Window runs" || status=1
      else
        status=1
      fi
    fi
    # Here a window run plays through the engine and is no lighter than a test program: the
    # slots are a third of the jobs, so no more of these run side by side than window runs did
    # before, and half as many of their programs; but at least two where there are two jobs:
    # these runs mostly wait for the server's clock, and one at a time left two cores idle for
    # four fifths of the group's time.
    local rt_slots=$(((jobs + 2) / 3))
    if [ "$jobs" -ge 2 ] && [ "$rt_slots" -lt 2 ]; then rt_slots=2; fi
    if ! sanitized_ctest -j "$rt_slots" -R "$realtime"; then
      if guard_found; then
        status=1
      else
        "$src/scripts/ctest-again.sh" "$out" "JACK-clocked tests" || status=1
      fi
    fi
  else
    run_ctest -j "$((2 * jobs))" "$@"
  fi
  echo "address: build $((built - start)) s, tests $((SECONDS - built)) s"
}

run_thread() {
  local out=${ZEP_TSAN_BUILD:-$src/build-tsan} start=$SECONDS built
  local tests=(engine_tests media_wave_tests media_midi_tests media_midi_sync_tests media_asio_tests files_tests transport_tests song_tests scoredata_tests host_vst_thread_tests waveblend_engine_thread_tests)
  # The engine tests load the engine and driver modules, the score data tests register theirs.
  "$src/scripts/sanitized-tree.sh" "$out" thread "${tests[@]}" EngineHub zepasio ScoreData zepregsvr
  built=$SECONDS
  rm -rf "$out/testreg"
  local pattern
  pattern="^($(IFS='|'; echo "${tests[*]}"))\$"
  export TSAN_OPTIONS=${TSAN_OPTIONS:-second_deadlock_stack=1:history_size=4}
  # A report of the sanitizer fails the run. A test that failed without one (a JACK-clocked test
  # that lost cycles on a full machine) is run again alone, twice at most.
  if ! ctest --test-dir "$out" -j "$jobs" --output-on-failure -R "$pattern" "$@"; then
    if [ $# -gt 0 ] || grep -q "WARNING: ThreadSanitizer" "$out/Testing/Temporary/LastTest.log"; then
      status=1
    else
      "$src/scripts/ctest-again.sh" "$out" "Thread-checked tests" || status=1
    fi
  fi
  echo "thread: build $((built - start)) s, tests $((SECONDS - built)) s"
}

case $kind in
  address) run_address "$@" ;;
  thread) run_thread "$@" ;;
  all) run_address "$@"; run_thread "$@" ;;
  *) echo "usage: scripts/sanitize.sh [address|thread|all] [ctest arguments]" >&2; exit 2 ;;
esac
exit $status
