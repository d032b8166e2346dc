// One 50 ms playback slice of 2,000 events read and rewritten by two MIDI plug-ins through the
// host event list, beside the same reads and rewrites on a plain array of records. The counter
// "share_of_slice" is the slice call's time as a part of the 50 ms it covers (goal: below 0.05).
#include <benchmark/benchmark.h>

#include <vector>

#include "main/host/EventConversion.h"
#include "main/host/HostEventList.h"
#include "main/song/BrevanoDoc.h"

namespace {

constexpr int kEvents = 2000;
constexpr int kSliceTicks = 96;  // 50 ms at 120 beats per minute, 960 ticks to the quarter
constexpr double kSliceSeconds = 0.050;

// Reads every event of the slice and writes it back with a new velocity.
class RewritingPlugin : public IMPClientMode {
 public:
  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP ProcessEvents(IMPEventListLocal* list, EventRange*) override {
    POSITION cur, next;
    tagMPEVENT rec;
    for (HRESULT hr = list->GetFirst(&cur, &rec, &next, MPFILTER_ALLKINDS); SUCCEEDED(hr) && cur;
         hr = list->GetNext(&cur, &rec, &next, MPFILTER_ALLKINDS)) {
      rec.bytes[1] = static_cast<BYTE>(rec.bytes[1] ^ 1);
      list->Set(cur, &rec);
    }
    return S_OK;
  }
  STDMETHODIMP GetModes(int*, int*, int*) override { return E_NOTIMPL; }
  STDMETHODIMP SetMode(int) override { return E_NOTIMPL; }
};

tagMPEVENT Note(int i) {
  tagMPEVENT e{};
  e.kind = EVK_NOTE;
  e.port = 1;
  e.time = i * kSliceTicks / kEvents;
  e.bytes[0] = static_cast<BYTE>(36 + i % 60);
  e.bytes[1] = 100;
  e.duration = 48;
  return e;
}

void BM_SliceThroughHostList(benchmark::State& state) {
  CBrevanoDoc doc;
  CHostEventList list(&doc, 0);
  list.Reserve(kEvents);
  for (int i = 0; i < kEvents; ++i) {
    HostEventEntry e;
    e.origin = 1;
    e.event = Note(i);
    list.Append(e);
  }
  RewritingPlugin first, second;
  PluginSliceTarget a, b;
  a.mode = &first;
  b.mode = &second;
  a.occasions = b.occasions = 0x77;
  for (auto _ : state) {
    std::lock_guard<std::recursive_mutex> g(list.Lock());
    HandSliceToPlugin(&list, a, 0, kSliceTicks, MPTIME_TICKS, 0, MPOCCASION_PLAYBACK, 0, 0);
    HandSliceToPlugin(&list, b, 0, kSliceTicks, MPTIME_TICKS, 0, MPOCCASION_PLAYBACK, 0, 0);
  }
  state.counters["share_of_slice"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kSliceSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * kEvents * 2);
}
BENCHMARK(BM_SliceThroughHostList)->Unit(benchmark::kMicrosecond);

// The same two read-and-rewrite passes over a plain array: the floor any list can reach.
void BM_SliceOverPlainArray(benchmark::State& state) {
  std::vector<tagMPEVENT> events;
  for (int i = 0; i < kEvents; ++i) events.push_back(Note(i));
  for (auto _ : state) {
    for (int pass = 0; pass < 2; ++pass) {
      for (tagMPEVENT& e : events) {
        tagMPEVENT copy = e;
        copy.bytes[1] = static_cast<BYTE>(copy.bytes[1] ^ 1);
        e = copy;
      }
      benchmark::DoNotOptimize(events.data());
    }
  }
  state.counters["share_of_slice"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kSliceSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * kEvents * 2);
}
BENCHMARK(BM_SliceOverPlainArray)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
