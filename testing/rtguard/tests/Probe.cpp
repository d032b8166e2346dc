// A program for the guarded-run wrapper's test (testing/rtguarded.sh): what it does is named by
// its argument. "clean" runs two real-time cycles that do nothing they must not; "fault"
// allocates in its second cycle (the first is left out in the guarded runs); "unwatched" enters
// no real-time scope; "skipped" exits with the skip status 77; "failing" runs a clean cycle and
// exits with 3.
#include <cstdlib>
#include <cstring>

#include "platform/rt/RealTime.h"

namespace {
void* volatile g_block = nullptr;
}

int main(int argc, char** argv) {
  const char* what = argc > 1 ? argv[1] : "";
  if (std::strcmp(what, "unwatched") == 0) return 0;
  if (std::strcmp(what, "skipped") == 0) return 77;
  const bool fault = std::strcmp(what, "fault") == 0;
  for (int cycle = 0; cycle < 2; ++cycle) {
    const zep::rt::RealTimeScope marked;
    if (fault && cycle == 1) g_block = std::malloc(16);
  }
  std::free(g_block);
  return std::strcmp(what, "failing") == 0 ? 3 : 0;
}
