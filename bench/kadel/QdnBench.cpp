// Loading the work part of a note-and-expression file of 100,000 notes (and the time
// signature of its measure block) into work data, side
// by side with reading the same bytes one at a time through the archive alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "kadel/loader/KadelDat.h"
#include "platform/afx/File.h"

namespace {

constexpr int kEvents = 100000;

const std::vector<BYTE>& FileBytes() {
  static const std::vector<BYTE> bytes = [] {
    // Track 0 holds the measure block with its time signature, as in every saved file.
    CKadelWrk w;
    auto* t0 = new CKadelWrkTrk(&w, 0, 0xFFFFFFFE, 0xFFFFFFFF);
    w.AddTail(t0);
    auto* m = new CKadelWrkBlk(t0, 0);
    t0->AddTail(m);
    w.SetMeasBlk(m);
    auto* beat = new CKadelWrkEvnt(m, kEvents);
    const BYTE data[4] = {4, 2, 24, 8};
    beat->SetStatus(0xFF);
    beat->SetMeta(0x58, data, 4);
    m->AddTail(beat, 1);
    auto* t = new CKadelWrkTrk(&w, 1, 0, 0);
    w.AddTail(t);
    auto* b = new CKadelWrkBlk(t, 0);
    t->AddTail(b);
    for (int i = 0; i < kEvents; ++i) {
      auto* e = new CKadelWrkEvnt(b, static_cast<DWORD>(i));
      e->SetStatus(0x90);
      e->SetPost1(static_cast<BYTE>(36 + i % 60));
      e->SetPost2(100);
      e->SetGateTime(120);
      e->SetTime(int64_t{120} * i, 0);
      e->SetFngrInfo(0, static_cast<BYTE>(i % 6), 0, 0);
      b->AddTail(e, 1);
    }
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      CKadelDat dat;
      dat.SetWrk(&w);
      dat.SaveWrk(&ar);
      ar.Close();
    }
    const ULONGLONG n = file.GetLength();
    BYTE* p = file.Detach();
    std::vector<BYTE> out(p, p + n);
    free(p);
    return out;
  }();
  return bytes;
}

void BM_QdnLoadOurs(benchmark::State& state) {
  std::vector<BYTE> bytes = FileBytes();
  CKadelWrk w;
  for (auto _ : state) {
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    CKadelDat dat;
    if (dat.LoadWrk(&ar, &w)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(w.GetCount());
    ar.Close();
    // Emptying the work data is not part of the load.
    state.PauseTiming();
    w.Clear();
    state.ResumeTiming();
  }
}

void BM_QdnArchiveBytes(benchmark::State& state) {
  std::vector<BYTE> bytes = FileBytes();
  for (auto _ : state) {
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    unsigned sum = 0;
    BYTE b;
    while (ar.Read(&b, 1) == 1) sum += b;
    benchmark::DoNotOptimize(sum);
    ar.Close();
  }
}

}  // namespace

BENCHMARK(BM_QdnLoadOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QdnArchiveBytes)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
