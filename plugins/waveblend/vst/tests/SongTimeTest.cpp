// A plug-in's time request reaches the song's tempo map from the streaming thread while the
// user-interface thread publishes new maps: run with the real-time guard preloaded, which sees
// every free the request would make.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "main/host/SongValues.h"
#include "main/song/BrevanoDoc.h"
#include "platform/rt/RealTime.h"
#include "testing/rtguard/Guard.h"

namespace {

// The time request's conversion (real time to ticks, as the mixer's time answer asks the song)
// runs in a real-time scope over and over while the song's tempo map is replaced over and over:
// the request drops its copy of a map the song has replaced, and never frees it.
TEST(SongTimeRequest, ARequestWhileTheTempoMapIsReplacedFreesNothing) {
  const zep::rtguard::Guard* guard = zep::rtguard::Find();
  ASSERT_NE(guard, nullptr) << "the real-time guard is not loaded (LD_PRELOAD=libzep_rtguard.so)";
  CBrevanoDoc doc;
  const zep::host::CSongValues values(&doc, nullptr);
  std::atomic<bool> stop{false};
  std::atomic<long> requests{0};
  guard->reset();
  std::thread block([&] {
    for (int64_t t = 0; !stop; t += 1000) {
      const zep::rt::RealTimeScope request;
      int64_t ticks = 0;
      if (SUCCEEDED(values.ConvertTime(t, MPTIME_REALTIME, 0, &ticks, MPTIME_TICKS, 0))) ++requests;
    }
  });
  while (requests.load() == 0) std::this_thread::yield();
  for (int i = 0; i < 20000; ++i) doc.ClearTempoMap();
  stop = true;
  block.join();
  // Whatever the song still keeps goes on its own thread.
  doc.ClearTempoMap();
  EXPECT_GT(requests.load(), 0);
  ZepRtGuardFinding last{};
  EXPECT_EQ(guard->faults(), 0) << (guard->last(&last) ? last.kind : "");
}

}  // namespace
