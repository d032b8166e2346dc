// The rule language and the expressions, each beside its peer in the same run: a creation run
// of a 20-set rule text over 10,000 notes against a hand-written loop that makes the same
// decisions through the same search function and toolkit calls, and the four conversion
// passes over 20,000 expressions against making the same edits directly.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "kadel/expr/KadelExpDur.h"
#include "kadel/expr/KadelExpStres.h"
#include "kadel/rules/KadelCreExpMgr.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/work/KadelWrkUtil.h"

namespace {

constexpr int kNotes = 10000;
constexpr int kSets = 20;

struct Phrase {
  CKadelWrk wrk;
  CKadelWrkBlk* blk;
  CKadelExp exp;
  CKadelExpBlk* expBlk;
  explicit Phrase(int notes) {
    CKadelWrkTrk* cond = wrk.NewTrk(0);
    wrk.SetMeasBlk(cond->NewBlk());
    CKadelWrkTrk* trk = wrk.NewTrk(0);
    blk = trk->NewBlk();
    for (int i = 0; i < notes; ++i) {
      auto* e = new CKadelWrkEvnt(blk, static_cast<DWORD>(i));
      e->SetStatus(0x90);
      e->SetPost1(static_cast<BYTE>(48 + (i * 7) % 24));
      e->SetPost2(static_cast<BYTE>(60 + (i * 13) % 60));
      e->SetGateTime(400);
      e->SetTime(static_cast<int64_t>(i) * 480, 0);
      blk->AddTail(e, 1);
    }
    for (DWORD no : {0u, trk->GetTrkNo()}) {
      auto* t = new CKadelExpTrk(&exp, no, static_cast<unsigned long>(-2), static_cast<unsigned long>(-1));
      exp.AddTail(t);
      auto* b = new CKadelExpBlk(t, 0);
      t->AddTail(b);
      expBlk = b;
    }
  }
};

// Set n accents notes whose velocity lies above its threshold and that rise from the note
// before (a search function compares the keys): probability (velocity - threshold) / 60.
void LoadRules(CKadelRul& rul, CKadelWrk& wrk) {
  for (int n = 0; n < kSets; ++n) {
    CString lines[7];
    lines[0].Format("#set:%d", 100 + n);
    lines[1] = "#evnt1:_thisEvnt.WrkPre";
    lines[2].Format("#val1:(_thisEvnt.Velo-%d)/60", 60 + 2 * n);
    lines[3] = "#func1:CKadelSrchKeyMore(_thisEvnt,_evnt1.Key,&_val2)";
    lines[4] = "#val3:_val1*_val2";
    lines[5] = "#prob:_val3";
    lines[6] = "#exp1:CKadelExpStresVeloNoteRel(1{_thisEvnt},20)";
    CStringList list;
    for (const CString& l : lines) list.AddTail(l);
    auto* set = new CKadelRulSet(&rul, &wrk);
    set->Load(list);
    rul.AddTail(set);
  }
}

void BM_CreationRun(benchmark::State& state) {
  Phrase p(kNotes);
  CKadelRul rul(&p.wrk, nullptr, nullptr, nullptr, nullptr);
  LoadRules(rul, p.wrk);
  CKadelCreExpMgr mgr(&p.wrk, &p.exp, &rul);
  for (auto _ : state) {
    CKadelUtil::InitRand(1);
    benchmark::DoNotOptimize(mgr.Create());
  }
  state.SetItemsProcessed(state.iterations() * kNotes * kSets);
}
BENCHMARK(BM_CreationRun)->Unit(benchmark::kMillisecond);

// The peer: the same per-event decisions written out by hand over the same work data, asking
// the same search function (the key against the previous note's) for each set and event.
void BM_HandWrittenRun(benchmark::State& state) {
  Phrase p(kNotes);
  CKadelEvntList* list = p.blk->GetEvntList();
  CStringList* texts = p.expBlk->GetEvntStrListPtr();
  CKadelRul rul(&p.wrk, nullptr, nullptr, nullptr, nullptr);
  auto* search = new CKadelRulSet(&rul, &p.wrk);
  {
    CStringList lines;
    for (const char* l : {"#set:1", "#evnt1:_thisEvnt.WrkPre", "#func1:CKadelSrchKeyMore(_thisEvnt,_evnt1.Key,&_val2)"})
      lines.AddTail(CString(l));
    search->Load(lines);
    rul.AddTail(search);
  }
  CKadelSrchEvnt* keyMore = search->SrchEvntAt(1);
  CKadelRulDataVal* rises = search->DataValAt(2);
  if (!keyMore || !rises) {
    state.SkipWithError("the search function did not load");
    return;
  }
  for (auto _ : state) {
    CKadelUtil::InitRand(1);
    texts->RemoveAll();
    for (POSITION q = list->GetHeadPosition(); q;) {
      CKadelWrkEvnt* e = list->GetNext(q);
      e->ClearProbArray();
      e->ClearOutArray();
      e->ClearExpEvntListArray();
    }
    for (int n = 0; n < kSets; ++n) {
      const int setNo = 100 + n;
      double total = 0;
      for (POSITION q = list->GetHeadPosition(); q;) {
        CKadelWrkEvnt* e = list->GetNext(q);
        search->SetWrkEvnt(e);
        keyMore->Search();
        const double prob = (e->GetPost2() - (60.0 + 2 * n)) / 60 * rises->GetData();
        e->SetProb(setNo, prob);
        if (prob > 0) {
          char text[64];
          std::snprintf(text, sizeof text, "CKadelExpStresVeloNoteRel(1{:w%d}, 20)", static_cast<int>(e->GetEvntNo()));
          CStringList one;
          one.AddTail(CString(text));
          e->SetExpEvntList(setNo, &one);
          total += prob;
        }
      }
      double count = total, mass = total;
      for (POSITION q = list->GetHeadPosition(); q && mass > 0;) {
        CKadelWrkEvnt* e = list->GetNext(q);
        const double w = CKadelCreExpMgr::DrawWeight(e->GetProb(setNo));
        if (CKadelUtil::Rand2() < w / mass * count) {
          count -= 1.0;
          e->SetOut(setNo, 1);
          texts->AddTail(e->GetExpEvntList(setNo)->GetHead());
        }
        mass -= w;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kNotes * kSets);
}
BENCHMARK(BM_HandWrittenRun)->Unit(benchmark::kMillisecond);

constexpr int kPassNotes = 10000;

struct Converted {
  Phrase p{kPassNotes};
  CKadelExpBlk sorted{nullptr, 0};
  std::vector<CKadelEvntList*> lists;
  Converted() {
    for (POSITION q = p.blk->GetHeadPos(); q;) {
      CKadelWrkEvnt* e = p.blk->GetNext(q);
      auto* one = new CKadelEvntList;
      one->AddTail(e);
      lists.push_back(one);
      sorted.AddTail(new CKadelExpDurRel(&sorted, 0, one, 100));
      sorted.AddTail(new CKadelExpStresVeloNoteRel(&sorted, 0, one, 1));
    }
  }
  ~Converted() {
    for (auto* l : lists) delete l;
  }
};

void BM_FourPasses(benchmark::State& state) {
  Converted c;
  for (auto _ : state) {
    c.sorted.ConvToWrk();
    c.sorted.ConvToWrkCombine();
    c.sorted.ConvToWrk2();
    c.sorted.ConvToWrk3();
  }
  state.SetItemsProcessed(state.iterations() * kPassNotes * 2);
}
BENCHMARK(BM_FourPasses)->Unit(benchmark::kMillisecond);

// The peer: the same gate and velocity edits made on the notes directly.
void BM_DirectEdits(benchmark::State& state) {
  Converted c;
  for (auto _ : state) {
    for (CKadelEvntList* one : c.lists) {
      CKadelWrkEvnt* e = one->GetHead();
      CKadelWrkUtil::SetExpEvnt(nullptr);
      e->SetGateTime((static_cast<int32_t>(e->GetGateTime()) * CKadelExpDurRel::Factor(100)) >> 10);
      const int v = e->GetPost2() + 1;
      e->SetPost2(static_cast<BYTE>(v > 127 ? 127 : v));
    }
  }
  state.SetItemsProcessed(state.iterations() * kPassNotes * 2);
}
BENCHMARK(BM_DirectEdits)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
