// The MIDI mixer following one 50 ms played chunk of 2,000 events (notes and controllers on
// sixteen channels) through the host event list, beside a bare walk of the same list. The
// counter "share_of_slice" is the call's time as a part of the 50 ms it covers (goal: the
// mixer within 1.5 times the walk, below 0.05).
#include <benchmark/benchmark.h>

#include "framework/doc/PlugApp.h"
#include "main/host/HostEventList.h"
#include "main/song/BrevanoDoc.h"
#include "plugins/partblend/doc/PartBlendDoc.h"

namespace {

constexpr int kEvents = 2000;
constexpr int kSliceTicks = 96;  // 50 ms at 120 beats per minute, 960 ticks to the quarter
constexpr double kSliceSeconds = 0.050;

// Reads every event of the chunk and nothing more.
class WalkingPlugin : public IMPClientMode {
 public:
  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP ProcessEvents(IMPEventListLocal* list, EventRange*) override {
    POSITION cur, next;
    tagMPEVENT rec;
    int64_t sum = 0;
    for (HRESULT hr = list->GetFirst(&cur, &rec, &next, 0x1036E); SUCCEEDED(hr) && cur;
         hr = list->GetNext(&cur, &rec, &next, 0x1036E))
      sum += rec.bytes[1];
    benchmark::DoNotOptimize(sum);
    return S_OK;
  }
  STDMETHODIMP GetModes(int*, int*, int*) override { return E_NOTIMPL; }
  STDMETHODIMP SetMode(int) override { return E_NOTIMPL; }
};

void Fill(CHostEventList& list) {
  list.Reserve(kEvents);
  static const BYTE kControllers[4] = {7, 10, 91, 1};
  for (int i = 0; i < kEvents; ++i) {
    HostEventEntry e;
    e.origin = 1;
    e.event.kind = i % 2 ? MPEVENT_CONTROL : MPEVENT_NOTE;
    e.event.port = 0;
    e.event.channel = static_cast<DWORD>(i % 16);
    e.event.time = i * kSliceTicks / kEvents;
    e.event.bytes[0] = i % 2 ? kControllers[(i / 2) % 4] : static_cast<BYTE>(36 + i % 60);
    e.event.bytes[1] = static_cast<BYTE>(1 + i % 126);
    e.event.duration = 48;
    list.Append(e);
  }
}

void Run(benchmark::State& state, IMPClientMode* mode) {
  CBrevanoDoc doc;
  CHostEventList list(&doc, 0);
  Fill(list);
  PluginSliceTarget target;
  target.mode = mode;
  target.occasions = MPOCCASION_REALTIME;
  for (auto _ : state) {
    std::lock_guard<std::recursive_mutex> g(list.Lock());
    HandSliceToPlugin(&list, target, 0, kSliceTicks, MPTIME_TICKS, 0, MPOCCASION_REALTIME, 0, 0);
  }
  state.counters["share_of_slice"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kSliceSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * kEvents);
}

void BM_MixerFollowsPlayedChunk(benchmark::State& state) {
  auto* mixer = new CPartBlendDoc;
  IUnknown* identity = mixer->GetIdentity();
  identity->AddRef();
  // Every channel heard, so that no note is taken out and each pass meets the same chunk.
  for (int c = 0; c < 16; ++c) mixer->ApplyParameter(MixWord(c, MIXPRM_MUTE, 0));
  IMPClientMode* mode = nullptr;
  identity->QueryInterface(IID_IMPClientMode, reinterpret_cast<void**>(&mode));
  Run(state, mode);
  mode->Release();
  identity->Release();
}
BENCHMARK(BM_MixerFollowsPlayedChunk)->Unit(benchmark::kMicrosecond);

void BM_BareWalkOfTheSameChunk(benchmark::State& state) {
  WalkingPlugin walk;
  Run(state, &walk);
}
BENCHMARK(BM_BareWalkOfTheSameChunk)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
