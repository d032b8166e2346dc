// A program for the guarded-run wrapper's test (testing/rtguarded.sh): what it does is named by
// its argument. "clean" runs two real-time cycles that do nothing they must not; "fault"
// allocates in its second cycle (the first is left out in the guarded runs); "unwatched" enters
// no real-time scope; "skipped" exits with the skip status 77; "skippedtests" enters no scope
// and, as a test program whose every test skipped itself, says so in the report GTEST_OUTPUT
// names; "failing" runs a clean cycle and exits with 3; "killed" takes a listed lock in its
// second cycle and is killed, as a guarded run ends the program it drives.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <mutex>

#include "platform/rt/RealTime.h"

namespace {
void* volatile g_block = nullptr;
}

int main(int argc, char** argv) {
  const char* what = argc > 1 ? argv[1] : "";
  if (std::strcmp(what, "unwatched") == 0) return 0;
  if (std::strcmp(what, "skipped") == 0) return 77;
  if (std::strcmp(what, "skippedtests") == 0) {
    const char* output = std::getenv("GTEST_OUTPUT");
    if (!output || std::strncmp(output, "xml:", 4) != 0) return 2;
    FILE* report = std::fopen(output + 4, "w");
    if (!report) return 2;
    std::fputs("<testsuites><testsuite name=\"Probe\"><testcase name=\"Skips\" status=\"run\" result=\"skipped\"/>"
               "</testsuite></testsuites>\n", report);
    std::fclose(report);
    return 0;
  }
  const bool fault = std::strcmp(what, "fault") == 0, killed = std::strcmp(what, "killed") == 0;
  static std::mutex listed;
  zep::rt::NameRealTimeLock(&listed, "guard test lock");
  for (int cycle = 0; cycle < 2; ++cycle) {
    const zep::rt::RealTimeScope marked;
    if (fault && cycle == 1) g_block = std::malloc(16);
    if (killed && cycle == 1) {
      const std::lock_guard g(listed);
    }
  }
  if (killed) std::raise(SIGKILL);
  std::free(g_block);
  return std::strcmp(what, "failing") == 0 ? 3 : 0;
}
