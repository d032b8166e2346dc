// Writing a work block of 20,000 notes into a song block, beside inserting the same 20,000
// prepared records with bare Inserts in the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "kadel/tests/fake/BenchSong.h"

namespace {

using zep::kadel::bench::kNotes;

struct Setup : zep::kadel::bench::BenchSong {
  CKadelWrk wrk;
  POSITION out = nullptr;
  std::vector<tagMPEVENT> records;
  Setup() {
    out = host->AddTrack(2, 1, 0xFFFFFFFF);
    CKadelPosList positions;
    positions.AddTail(new CKadelPos(trk, blk, nullptr));
    int count = 0;
    mgr.GetUsedArrayCh()->ScanUsedCh(host, host, &positions, &count);
    CKadelEditorUtil::ConvWrk_ch(host, host, &positions, 0, 0, 0, 0, -1, &wrk);
    CKadelEditorUtil::ClearPosList(&positions);
    // The peer's records: what the write hands the song, made once.
    for (int i = 0; i < kNotes; ++i) {
      tagMPEVENT r{};
      r.kind = MPEVENT_NOTE;
      r.format = MPTIME_TICKS;
      r.time = i * 480;
      r.duration = 400;
      r.bytes[0] = static_cast<BYTE>(36 + i % 48);
      r.bytes[1] = 100;
      r.bytes[2] = 0x40;
      records.push_back(r);
    }
    host->BeginEdit(1, u"bench");
  }
};

Setup& S() {
  static Setup setup;
  return setup;
}

// A fresh empty output block per iteration, made and removed outside the timing.
template <class F>
void EachIntoFreshBlock(benchmark::State& state, F f) {
  Setup& s = S();
  for (auto _ : state) {
    state.PauseTiming();
    MPOBJECTID ids{s.out, nullptr, nullptr};
    _MPBLOCKINFO b{};
    b.type = 2;
    b.end = kNotes * 480;
    b.format = MPTIME_TICKS;
    s.host->Insert(&ids, MPLEVEL_BLOCK, &b);
    state.ResumeTiming();
    if (f(s, ids.block)) state.SkipWithError("write failed");
    state.PauseTiming();
    s.host->Delete(MPLEVEL_BLOCK, &ids);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kNotes);
}

void BM_WriteBlock(benchmark::State& state) {
  EachIntoFreshBlock(state, [](Setup& s, POSITION blk) {
    return CKadelEditorUtil::ConvEvnt(s.wrk.GetTrkAt(1)->GetBlkAt(0), s.host, s.out, blk, 0);
  });
}
BENCHMARK(BM_WriteBlock)->Unit(benchmark::kMillisecond);

// The peer: the same notes as bare Inserts.
void BM_BareInserts(benchmark::State& state) {
  EachIntoFreshBlock(state, [](Setup& s, POSITION blk) {
    for (tagMPEVENT& r : s.records) {
      MPOBJECTID ids{s.out, blk, nullptr};
      if (FAILED(s.host->Insert(&ids, MPLEVEL_EVENT, &r))) return 1;
    }
    return 0;
  });
}
BENCHMARK(BM_BareInserts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
