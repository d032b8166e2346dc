// Walking a million events of a song through the document's typed calls against the same walk
// through the host's IMPEventList directly.
#include <benchmark/benchmark.h>

#include "main/host/PluginManager.h"
#include "main/song/BrevanoDoc.h"

// The document's side (WalkDoc.cpp), apart from the song's headers.
void* ConnectDocument(IUnknown* host);
// Returns the sum over the events and stores in count how many were visited, so the result can be
// checked against the raw walk.
int64_t WalkThroughDocument(void* doc, POSITION track, POSITION block, int* count);

namespace {

constexpr int kEvents = 1000000;

struct Song {
  CBrevanoDoc doc;
  POSITION track = nullptr;
  POSITION block = nullptr;
  void* plug = nullptr;
  Song() {
    doc.CreateDefaultSong();
    track = doc.Tracks().FindIndex(10);
    // One edit encloses the block and all the inserted events; it closes only when the constructor
    // ends.
    CSongDocEdit edit(&doc, 1, "Build");
    BlockData bd;
    // The last event starts at 9,999,990, just inside the block's end of 10,000,000.
    bd.end = kEvents * 10;
    block = doc.InsertBlock(track, &bd, FALSE, 0, nullptr);
    for (int i = 0; i < kEvents; ++i) {
      SongEventData d;
      InitSongEventData(&d);
      d.kind = EVK_NOTE;
      d.time = i * 10;
      d.bytes[0] = static_cast<BYTE>(36 + i % 60);
      d.bytes[1] = 100;
      d.value = 5;
      doc.InsertEvent(track, block, &d, FALSE, 0);
    }
    plug = ConnectDocument(doc.GetMasterPluginManager()->HostUnknown());
  }
};

Song& TheSong() {
  // Built on first use and shared by both benchmarks, so they walk the same events and the million
  // inserts happen once. It is never deleted, so no teardown runs at exit.
  static Song* song = new Song;
  return *song;
}

void RawEventListWalk(benchmark::State& state) {
  Song& s = TheSong();
  IMPEventList* list = s.doc.GetMasterPluginManager()->EventList();
  for (auto _ : state) {
    int64_t sum = 0;
    int n = 0;
    list->BeginEdit(0, nullptr);
    // Track and block are the input; the list fills in the event's handle, which the loop tests
    // along with the result code.
    MPOBJECTID ids{s.track, s.block, nullptr};
    tagMPEVENT rec{};
    POSITION next = nullptr;
    HRESULT hr = list->GetFirst(&ids, 3, &rec, &next, MPFILTER_ALLKINDS);
    while (SUCCEEDED(hr) && ids.event) {
      // Reads fields from each record, so the walk depends on the data being delivered and not
      // just on the handles.
      sum += rec.time + rec.bytes[0];
      ++n;
      // A null next marks the last event, and leaving here avoids asking for one beyond it.
      if (!next) break;
      hr = list->GetNext(&ids, 3, &rec, &next, MPFILTER_ALLKINDS);
    }
    list->EndEdit(FALSE);
    benchmark::DoNotOptimize(sum);
    // A walk that ended early would look fast, so a wrong count is reported as an error instead of
    // a time.
    if (n != kEvents) state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(RawEventListWalk)->Unit(benchmark::kMillisecond);

void DocumentWrapperWalk(benchmark::State& state) {
  Song& s = TheSong();
  for (auto _ : state) {
    int n = 0;
    // Covers the whole walk in one call, with the same count check as the raw version.
    const int64_t sum = WalkThroughDocument(s.plug, s.track, s.block, &n);
    benchmark::DoNotOptimize(sum);
    if (n != kEvents) state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(DocumentWrapperWalk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
