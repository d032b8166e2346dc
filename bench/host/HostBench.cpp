// Reading a long song through the plug-in interface against the song model's own walk.
#include <benchmark/benchmark.h>

#include "main/host/EventConversion.h"
#include "main/host/PluginManager.h"
#include "main/song/BrevanoDoc.h"

namespace {

constexpr int kEvents = 100000;

// Events stand 10 ticks apart, so the last one, at 999,990, lies inside the block's end of
// 1,000,000. The edit object lives to the end of the constructor and so spans the block and every
// insert.
struct Song {
  CBrevanoDoc doc;
  POSITION track = nullptr;
  POSITION block = nullptr;
  Song() {
    doc.CreateDefaultSong();
    track = doc.Tracks().FindIndex(10);
    CSongDocEdit edit(&doc, 1, "Build");
    BlockData bd;
    bd.end = kEvents * 10;
    block = doc.InsertBlock(track, &bd, FALSE, 0, nullptr);
    for (int i = 0; i < kEvents; ++i) {
      SongEventData d;
      InitSongEventData(&d);
      d.kind = EVK_NOTE;
      d.time = i * 10;
      // Runs from 36 to 95 and starts over: i = 60 gives 36 again.
      d.bytes[0] = static_cast<BYTE>(36 + i % 60);
      d.bytes[1] = 100;
      d.value = 5;
      doc.InsertEvent(track, block, &d, FALSE, 0);
    }
  }
};

Song& TheSong() {
  // Built once and never deleted, so both walks read the same song and no destructor runs for it
  // at exit.
  static Song* song = new Song;
  return *song;
}

void SongModelWalk(benchmark::State& state) {
  Song& s = TheSong();
  for (auto _ : state) {
    int64_t sum = 0;
    int n = 0;
    POSITION pos = s.doc.GetFirstEventPosition(s.track, s.block);
    SongEventData d;
    while (pos && s.doc.GetNextEvent(s.track, s.block, &pos, &d, FALSE)) {
      sum += d.time + d.bytes[0];
      ++n;
    }
    benchmark::DoNotOptimize(sum);
    // A walk that stopped early would look fast, so a wrong count marks the run as failed.
    if (n != kEvents) state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(SongModelWalk)->Unit(benchmark::kMillisecond);

void PluginInterfaceWalk(benchmark::State& state) {
  Song& s = TheSong();
  IMPEventList* list = s.doc.GetMasterPluginManager()->EventList();
  for (auto _ : state) {
    int64_t sum = 0;
    int n = 0;
    // BeginEdit and EndEdit stand inside the timed loop, so their cost is part of each walk.
    list->BeginEdit(0, nullptr);
    MPOBJECTID ids{s.track, s.block, nullptr};
    tagMPEVENT rec{};
    POSITION next = nullptr;
    // The track and block in `ids` pick the list; the loop then goes by the event field and stops
    // at a null `next`.
    HRESULT hr = list->GetFirst(&ids, 3, &rec, &next, MPFILTER_ALLKINDS);
    while (SUCCEEDED(hr) && ids.event) {
      sum += rec.time + rec.bytes[0];
      ++n;
      if (!next) break;
      hr = list->GetNext(&ids, 3, &rec, &next, MPFILTER_ALLKINDS);
    }
    list->EndEdit(TRUE);
    benchmark::DoNotOptimize(sum);
    if (n != kEvents) state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(PluginInterfaceWalk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
