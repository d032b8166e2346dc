// Song model costs: event insertion in time and random order, tick / real-time conversion
// over a long tempo map, and undo / redo of an edit that moves many events.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "main/song/BrevanoDoc.h"

namespace {

SongEventData NoteAt(int time) {
  SongEventData d;
  InitSongEventData(&d);
  d.kind = EVK_NOTE;
  d.time = time;
  d.bytes[0] = 60;
  d.bytes[1] = 100;
  d.value = 10;
  return d;
}

// The edit is closed on return, so the block's creation stays apart from the edit a caller opens
// next to fill it.
POSITION MakeBlock(CBrevanoDoc& doc, POSITION track, int end) {
  BlockData bd;
  bd.end = end;
  CSongDocEdit e(&doc, 1, "Block");
  return doc.InsertBlock(track, &bd, FALSE, 0, nullptr);
}

// With n = 10000 the notes fall at 0, 10, up to 99990, all distinct and inside a block that ends
// at 100000.
void InsertEvents(benchmark::State& state, bool shuffled) {
  const int n = static_cast<int>(state.range(0));
  std::vector<int> times(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) times[static_cast<size_t>(i)] = i * 10;
  // The fixed seed repeats the same shuffle from run to run, so timings stay comparable.
  if (shuffled) std::shuffle(times.begin(), times.end(), std::mt19937(7));
  for (auto _ : state) {
    // Each iteration fills a new document, so no insert meets events left by the one before;
    // building and deleting it stay off the clock.
    state.PauseTiming();
    auto* doc = new CBrevanoDoc;
    POSITION track = doc->Tracks().FindIndex(10);
    POSITION block = MakeBlock(*doc, track, n * 10);
    state.ResumeTiming();
    {
      // The inner scope ends the edit while the clock still runs, so closing it is timed too, and
      // before the document it refers to is deleted.
      CSongDocEdit e(doc, 1, "Insert");
      for (int t : times) {
        SongEventData d = NoteAt(t);
        doc->InsertEvent(track, block, &d, FALSE, 0);
      }
    }
    state.PauseTiming();
    delete doc;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_InsertEventsInTimeOrder(benchmark::State& state) { InsertEvents(state, false); }
void BM_InsertEventsInRandomOrder(benchmark::State& state) { InsertEvents(state, true); }
BENCHMARK(BM_InsertEventsInTimeOrder)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertEventsInRandomOrder)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

// Tick -> time -> tick over a conductor track holding `range` tempo changes.
void BM_TickTimeRoundTrip(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  CBrevanoDoc doc;
  POSITION conductor = doc.Tracks().GetHeadPosition();
  POSITION cb = doc.GetFirstBlockPosition(conductor);
  {
    CSongDocEdit e(&doc, 1, "Tempi");
    BYTE data[4];
    for (int i = 1; i <= n; ++i) {
      SongEventData d;
      InitSongEventData(&d);
      d.kind = EVK_META;
      d.size = 4;
      d.data = data;
      d.time = i * 240;
      // Values run from 300000 to 699000 and wrap: i = 399 gives 699000, i = 400 gives 300000.
      // Neighbouring changes therefore always differ.
      SetTempoInEventData(300000 + static_cast<DWORD>(i % 400) * 1000, data);
      doc.InsertEvent(conductor, cb, &d, FALSE, 0);
    }
  }
  std::mt19937 rng(3);
  int64_t sink = 0;
  for (auto _ : state) {
    // Ticks lie in 0 to n * 240 - 1, below the last tempo change at n * 240. The draw itself is
    // part of the timed loop.
    const int tick = static_cast<int>(rng() % static_cast<unsigned>(n * 240));
    sink += doc.TimeToTick(doc.TickToTime(tick));
  }
  // Using the sum keeps the compiler from dropping the conversions.
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_TickTimeRoundTrip)->RangeMultiplier(10)->Range(100, 10000);

// One undo and one redo of a split that moved `range` events into the new block.
void BM_UndoRedoOfSplit(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  CBrevanoDoc doc;
  POSITION track = doc.Tracks().FindIndex(10);
  POSITION block = MakeBlock(doc, track, 100);
  {
    CSongDocEdit e(&doc, 1, "Fill");
    for (int i = 0; i < n; ++i) {
      // Notes start at 1000, so the split at 500 has all n of them behind it.
      SongEventData d = NoteAt(1000 + i);
      doc.InsertEvent(track, block, &d, FALSE, 0);
    }
  }
  {
    // An edit of its own lets one Undo take back the split and leave the fill in place.
    CSongDocEdit e(&doc, 1, "Split");
    doc.SplitBlock(track, block, 500);
  }
  // Each pass ends with the block split again, the state the next Undo needs.
  for (auto _ : state) {
    doc.Undo();
    doc.Redo();
  }
  // Every event counts twice, once for the undo and once for the redo: n = 10000 gives 20000 items
  // a pass.
  state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(BM_UndoRedoOfSplit)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
