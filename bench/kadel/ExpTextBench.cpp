// Reading 100,000 lines of expression text into expression data, side by side with splitting
// the same lines into their tokens with the engine's string class alone.
#include <benchmark/benchmark.h>

#include "kadel/expr/KadelExp.h"
#include "kadel/loader/KadelLoadMgr.h"
#include "kadel/rules/KadelRul.h"

namespace {

constexpr int kLines = 100000;
constexpr int kNotes = 1000;

// `wrk` must stay declared before `rul`, which is handed its address on construction. The text
// lines name tracks and events by number, so they only fit this one work object.
struct Song {
  CKadelWrk wrk;
  CKadelRul rul{&wrk, nullptr, nullptr, nullptr, nullptr};
  CKadelExp exp;
  CStringList lines;
  Song() {
    CKadelWrkTrk* cond = wrk.NewTrk(0);
    // The first track supplies the measure block; the notes go into the second.
    wrk.SetMeasBlk(cond->NewBlk());
    CKadelWrkTrk* trk = wrk.NewTrk(0);
    CKadelWrkBlk* blk = trk->NewBlk();
    for (int i = 0; i < kNotes; ++i) {
      auto* e = new CKadelWrkEvnt(blk, static_cast<DWORD>(i));
      e->SetStatus(0x90);
      e->SetPost1(static_cast<BYTE>(40 + i % 40));
      e->SetPost2(80);
      e->SetGateTime(240);
      // Each note starts where the one before ends: note 1 at 240, note 999 at 239,760.
      e->SetTime(int64_t{240} * i, 1);
      blk->Sort(e, 1);
    }
    // The numbers are settled here, before GetTrkNo and GetEvntNo are written into the text below;
    // renumbering later could leave lines pointing at the wrong notes.
    wrk.Renumber();
    CString head;
    head.Format("TRK:%lu, ch1, port0", static_cast<unsigned long>(trk->GetTrkNo()));
    lines.AddTail(head);
    lines.AddTail(CString("BLK:0"));
    // Four kinds in turn, each with two targets.
    for (int i = 0; i < kLines - 2; ++i) {
      // Neighbouring notes are paired and the pair wraps: i = 999 names note 999 and note 0.
      const DWORD a = blk->GetEvnt(i % kNotes)->GetEvntNo(), b = blk->GetEvnt((i + 1) % kNotes)->GetEvntNo();
      CString line;
      switch (i % 4) {
        case 0: line.Format("e%d:CKadelExpDurRel( 2{:w%u,:w%u}, 80 )", i, a, b); break;
        case 1: line.Format("e%d:CKadelExpStresVeloNoteRel( 2{:w%u,:w%u}, -12 )", i, a, b); break;
        case 2: line.Format("e%d:CKadelExpTimeSwing( 2{:w%u,:w%u}, 1, 480, 2, 1, 240 )", i, a, b); break;
        default: line.Format("e%d:CKadelExpStresContCcNoteCreAbs( 2{:w%u,:w%u}, 0, 64, -120, 127 )", i, a, b); break;
      }
      lines.AddTail(line);
    }
  }
};

// The song and its text are built on first use, ahead of either timed loop.
Song& S() {
  static Song song;
  return song;
}

void BM_LoadExpOurs(benchmark::State& state) {
  Song& s = S();
  CKadelLoadMgr loader(&s.wrk, &s.exp, &s.rul, nullptr, nullptr, nullptr);
  for (auto _ : state) {
    // A nonzero result from LoadExp means failure.
    if (loader.LoadExp(s.lines)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(s.exp.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_LoadExpOurs)->Unit(benchmark::kMillisecond);

// The peer: every line copied, its blanks taken out and cut into its tokens.
void BM_SplitLines(benchmark::State& state) {
  Song& s = S();
  for (auto _ : state) {
    int tokens = 0;
    for (POSITION p = s.lines.GetHeadPosition(); p;) {
      // Working on a copy leaves the list as it was, so every pass cuts the same text.
      CExString line = s.lines.GetNext(p);
      line.EraseSpaceOutsideQuotes();
      while (!line.IsEmpty()) {
        CString rest;
        line.GetToken(&rest, ":,(){}");
        // What GetToken left over becomes the next line to cut, and the loop ends when nothing
        // remains.
        line = rest;
        ++tokens;
      }
    }
    benchmark::DoNotOptimize(tokens);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_SplitLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
