// The measure builder over the one-million-note file beside a bare walk of the same events.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/staff/BenchSong.h"
#include "plugins/staff/notation/StaffMeasure.h"

namespace {

using zep::bench::staff::Block;
using zep::bench::staff::kFilter;
using zep::bench::staff::TheSong;
using Song = zep::bench::staff::Song;

// Compares reading the song's events with turning them into finished staff measures. Both
// benchmarks go through the same blocks of the shared song, which the Setup hook opens before they
// run. The walk releases each attachment it is handed and reuses one event record for a block. The
// builder takes a block's measures in rising order, because one cursor and one list of carried
// heads pass from measure to measure.
void BM_EventWalk(benchmark::State& state) {
  Song& song = TheSong();
  size_t events = 0;
  for (auto _ : state) {
    events = 0;
    for (const Block& b : song.m_blocks) {
      POSITION event = nullptr, next = nullptr;
      tagMPEVENT e{};
      BOOL ok = song.m_staff->GetFirstEventEx(b.track, b.block, &event, &e, &next, kFilter);
      while (ok && event) {
        ++events;
        if (e.attach) {
          e.attach->Release();
          e.attach = nullptr;
        }
        if (!next) break;
        ok = song.m_staff->GetNextEventEx(b.track, b.block, &event, &e, &next, kFilter);
      }
      ClearEventRecord(&e);
    }
    benchmark::DoNotOptimize(events);
  }
  state.counters["events"] = static_cast<double>(events);
}

void BM_BuildAndFinish(benchmark::State& state) {
  Song& song = TheSong();
  size_t heads = 0, measures = 0;
  for (auto _ : state) {
    // Starting from zero in each pass makes the counters report one pass, not the sum of three.
    heads = measures = 0;
    for (const Block& b : song.m_blocks) {
      int first = 1, last = 1, beat = 0;
      UINT tick = 0;
      // Only the measure numbers are used. The end's measure is included, so an end on the first
      // tick of measure 5 builds measure 5 too.
      song.m_staff->TicksToPosition(b.start, &first, &beat, &tick, MPTIME_TICKS, 0);
      song.m_staff->TicksToPosition(b.end, &last, &beat, &tick, MPTIME_TICKS, 0);
      StaffEventCursor cursor;
      cursor.Start(song.m_staff, b.track, b.block);
      CPtrList carry(10);
      std::unique_ptr<CStaffMeasure> previous;
      for (int m = first; m <= last; ++m) {
        auto measure = std::make_unique<CStaffMeasure>();
        CPtrList carryOut(10);
        measure->Build(song.m_staff, b.track, b.block, &cursor, m, &song.m_font, &carry, &carryOut, 7, 5, 0, song.m_q,
                       nullptr, 0, b.start);
        measure->Finish(0);
        heads += measure->Work().size();
        ++measures;
        // This copies the pointers, so the heads outlive carryOut and reach the next Build.
        carry.AddTail(&carryOut);
        // A measure lives while the next one may tie from its heads.
        previous = std::move(measure);
      }
      // CPtrList frees its nodes but not the objects in them, so heads left over and not placed
      // are deleted here. The last measure is still alive in previous while the flags are read.
      while (!carry.IsEmpty()) {
        auto* h = static_cast<CSymHead*>(carry.RemoveHead());
        if (!h->m_placed) delete h;
      }
    }
    benchmark::DoNotOptimize(heads);
  }
  state.counters["heads"] = static_cast<double>(heads);
  state.counters["measures"] = static_cast<double>(measures);
}

BENCHMARK(BM_EventWalk)->Setup(zep::bench::staff::OpenTheSong)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildAndFinish)->Setup(zep::bench::staff::OpenTheSong)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
