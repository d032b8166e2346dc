// Reading a selected block of 20,000 notes into work data, beside walking the same events
// through the host's event list in the same run.
#include <benchmark/benchmark.h>

#include "kadel/tests/fake/BenchSong.h"

namespace {

using zep::kadel::bench::kNotes;
using Setup = zep::kadel::bench::BenchSong;

Setup& S() {
  static Setup setup;
  return setup;
}

void BM_ReadSelection(benchmark::State& state) {
  Setup& s = S();
  CKadelPosList positions;
  positions.AddTail(new CKadelPos(s.trk, s.blk, nullptr));
  for (auto _ : state) {
    int count = 0;
    s.mgr.GetUsedArrayCh()->ScanUsedCh(s.host, s.host, &positions, &count);
    auto* wrk = new CKadelWrk;
    if (CKadelEditorUtil::ConvWrk_ch(s.host, s.host, &positions, 0, 0, 0, 0, -1, wrk)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(wrk->GetEvntNum());
    // Letting the work data go is not part of reading it.
    state.PauseTiming();
    delete wrk;
    state.ResumeTiming();
  }
  CKadelEditorUtil::ClearPosList(&positions);
  state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_ReadSelection)->Unit(benchmark::kMillisecond);

// The peer: every event of the block fetched through the event list, record by record.
void BM_WalkEvents(benchmark::State& state) {
  Setup& s = S();
  for (auto _ : state) {
    MPOBJECTID ids{s.trk, s.blk, nullptr};
    POSITION next = nullptr;
    tagMPEVENT e{};
    int n = 0;
    HRESULT hr = s.host->GetFirst(&ids, MPLEVEL_EVENT, &e, &next, MPFILTER_ALLKINDS);
    while (SUCCEEDED(hr) && ids.event) {
      ++n;
      CKadelEditorUtil::FreeMemEvnt(e);
      if (!next) break;
      hr = s.host->GetNext(&ids, MPLEVEL_EVENT, &e, &next, MPFILTER_ALLKINDS);
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_WalkEvents)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
