// The articulation engine's work data, each measured beside its peer in the same run: a deep
// copy of 100,000 events against copying their records, each into a record of its own.
#include <benchmark/benchmark.h>

#include <vector>

#include "kadel/work/KadelWrk.h"

namespace {

constexpr int kEvents = 100000;

struct Song {
  CKadelWrk wrk;
  Song() {
    wrk.NewTrk(0)->NewBlk();
    CKadelWrkBlk* blk = wrk.NewTrk(0)->NewBlk();
    for (int i = 0; i < kEvents; ++i) {
      auto* e = new CKadelWrkEvnt(blk, static_cast<DWORD>(i));
      e->SetStatus(0x90);
      e->SetPost1(static_cast<BYTE>(36 + i % 48));
      e->SetPost2(100);
      e->SetGateTime(200);
      e->SetTime(i * 240, 0);
      blk->AddTail(e, 1);
    }
  }
};

Song& TheSong() {
  static Song song;
  return song;
}

void BM_DeepCopyWork(benchmark::State& state) {
  Song& song = TheSong();
  for (auto _ : state) {
    CKadelWrk copy;
    copy = song.wrk;
    benchmark::DoNotOptimize(copy.GetEvntPosArray()->GetSize());
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_DeepCopyWork)->Unit(benchmark::kMillisecond);

// The peer: each event's record copied into a record of its own, held in a list.
void BM_CopyRecords(benchmark::State& state) {
  Song& song = TheSong();
  CKadelEvntList* list = song.wrk.GetTrkAt(1)->GetBlkAt(0)->GetEvntList();
  for (auto _ : state) {
    CPtrList records;
    for (POSITION p = list->GetHeadPosition(); p;) {
      auto* r = new _WRK_EVNT;
      list->GetNext(p)->Get(*r);
      records.AddTail(r);
    }
    benchmark::DoNotOptimize(records.GetCount());
    while (!records.IsEmpty()) delete static_cast<_WRK_EVNT*>(records.RemoveHead());
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_CopyRecords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
