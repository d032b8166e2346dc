// Arbitrary rule text: init sections, subroutines and rule sets are cut out and compiled; what
// loaded then runs once, event by event and set by set, over four fixed notes. Loading and
// running must end without a crash whatever the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kadel/rules/KadelCreExpMgr.h"
#include "kadel/rules/KadelRulSub.h"
#include "kadel/rules/KadelRulUtil.h"
#include "kadel/shell/KadelUtil.h"

namespace {
void LoadSection(CKadelRul& rul, CKadelWrk& wrk, CStringList& lines, bool sub) {
  if (lines.IsEmpty()) return;
  CKadelRulSet* set = sub ? new CKadelRulSub(&rul, &wrk) : new CKadelRulSet(&rul, &wrk);
  if (set->Load(lines) != 0) delete set;
  else if (sub) rul.AddSubTail(set);
  else rul.AddTail(set);
  lines.RemoveAll();
}

// Cuts the lines into sections at the lines that start with `head` and loads each.
void LoadAll(CKadelRul& rul, CKadelWrk& wrk, CStringList& text, const char* head, bool sub) {
  CStringList section;
  for (POSITION p = text.GetHeadPosition(); p;) {
    const CString line = text.GetNext(p);
    if (CKadelRulSet::Normalise(line).Left(4) == head) LoadSection(rul, wrk, section, sub);
    section.AddTail(line);
  }
  LoadSection(rul, wrk, section, sub);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  CKadelWrk wrk;
  CKadelWrkTrk* cond = wrk.NewTrk(0);
  wrk.SetMeasBlk(cond->NewBlk());
  CKadelWrkTrk* trk = wrk.NewTrk(0);
  CKadelWrkBlk* blk = trk->NewBlk();
  for (int i = 0; i < 4; ++i) {
    auto* e = new CKadelWrkEvnt(blk, static_cast<DWORD>(i));
    e->SetStatus(0x90);
    e->SetPost1(static_cast<BYTE>(60 + 4 * i));
    e->SetPost2(80);
    e->SetGateTime(900);
    e->SetTime(960 * (i + 1), 1);
    e->SetFngrInfo(i, static_cast<BYTE>(i % 2), 1, 0);
    blk->Sort(e, 1);
  }
  CKadelExp exp;
  for (DWORD no : {0u, trk->GetTrkNo()}) {
    auto* t = new CKadelExpTrk(&exp, no, static_cast<unsigned long>(-2), static_cast<unsigned long>(-1));
    exp.AddTail(t);
    t->AddTail(new CKadelExpBlk(t, 0));
  }
  CKadelRul rul(&wrk, nullptr, nullptr, nullptr, nullptr);

  CStringList text, init0, init1, subs;
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    std::string line = input.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text.AddTail(CString(line.c_str()));
    start = end + 1;
  }
  CString err;
  CKadelRulUtil::GetRulInit(text, init0, err);
  CKadelRulUtil::GetRulInit(text, init1, err);
  CKadelRulUtil::GetRulSub(text, subs, err);
  if (!init0.IsEmpty()) rul.GetInit(0)->Load(init0);
  if (!init1.IsEmpty()) rul.GetInit(1)->Load(init1);
  LoadAll(rul, wrk, subs, "#sub", true);
  LoadAll(rul, wrk, text, "#set", false);

  CKadelCreExpMgr mgr(&wrk, &exp, &rul);
  for (int mode = 0; mode < 2; ++mode) {
    rul.SetProcNest(mode);
    CKadelUtil::InitRand(1);
    mgr.Create();
    CStringList out;
    mgr.OutExpStrList(out);
  }
  return 0;
}
