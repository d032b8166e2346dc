// Small work data of one track and the rule text the document writes for given sets, loaded by
// the rule loader and run by the creation run.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kadel/expr/KadelExp.h"
#include "kadel/loader/KadelLoadMgr.h"
#include "kadel/params/KadelRulPrm.h"
#include "kadel/rules/KadelCreExpMgr.h"
#include "kadel/rules/KadelRul.h"
#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/tests/ExprFixture.h"
#include "kadel/tests/LoaderFixture.h"
#include "kadel/tests/fake/FakeHost.h"
#include "kadel/tests/fake/TestView.h"

namespace kadeltest {

// The song whose conductor the rules read, as a run in the program does: a new song's 4/4 and
// 120 from its start (the meter the work data counts its measures in), read through the bridge's
// panel and editor manager on that song.
struct RuleSong {
  struct Held {
    zep::kadel::test::FakeHost* p = new zep::kadel::test::FakeHost;
    Held() { p->AddRef(); }
    ~Held() { p->Release(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
  } held;
  zep::kadel::test::FakeHost* host = held.p;
  zep::kadel::test::TestView view{host};
  CKadelEditorMgr mgr{host, host};
  RuleSong() {
    CKadelEditorUtil::SetView(&view);
    CKadelEditorUtil::SetEditorMgr(&mgr);
  }
  ~RuleSong() {
    CKadelEditorUtil::SetView(nullptr);
    CKadelEditorUtil::SetEditorMgr(nullptr);
  }
};

// Notes of one track and the rule text the document writes for the given sets, loaded and run.
struct RuleRun {
  RuleSong song;
  ExpTree t;
  CKadelRul rul{&t.w.wrk, song.host, nullptr, nullptr, nullptr};
  kadeltest::RecordingLoader loader{&t.w.wrk, &t.exp, &rul, nullptr, nullptr, nullptr};
  CKadelCreExpMgr mgr{&t.w.wrk, &t.exp, &rul};
  std::vector<CKadelWrkEvnt*> notes;

  // Expressions of the master (track 0, block 0) go to a block of their own.
  void AddMaster() {
    auto* master = new CKadelExpTrk(&t.exp, 0, static_cast<unsigned long>(-2), static_cast<unsigned long>(-1));
    t.exp.AddHead(master);
    master->AddTail(new CKadelExpBlk(master, 0));
  }
  RuleRun(std::initializer_list<std::pair<int64_t, int64_t>> onsetsAndLengths) {
    AddMaster();
    for (auto [onset, length] : onsetsAndLengths) notes.push_back(t.w.Note(onset, 60, 80, length));
    t.w.wrk.Renumber();
  }
  // Notes 480 ticks apart with these velocities.
  explicit RuleRun(const std::vector<int>& velocities) {
    AddMaster();
    int64_t onset = 0;
    for (int v : velocities) {
      notes.push_back(t.w.Note(onset, 60, static_cast<BYTE>(v), 240));
      onset += 480;
    }
    t.w.wrk.Renumber();
  }
  // The init section, then each set in the order given; `extra` are whole sets of the test's own,
  // and so is `between`, which stands after the first set given.
  int Load(CKadelRulPrmSet& params, std::initializer_list<int> sets, const std::string& extra = "",
           const std::string& between = "") {
    params.init.MakeInit();
    std::string text = params.init.GetText().str() + extra;
    for (int n : sets) {
      CKadelRulPrm* g = params.SetOwner(n);
      if (!g || !g->BuildSet(n)) return -1;
      text += g->GetText().str();
      if (n == *sets.begin()) text += between;
    }
    CStringList lines;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.AddTail(CString(text.substr(start, end - start).c_str()));
    return loader.LoadRul(lines);
  }
  std::vector<int> NoteInfo(int slot) const {
    std::vector<int> out;
    for (const CKadelWrkEvnt* n : notes) out.push_back(n->GetNoteInfo(slot));
    return out;
  }
  // The expressions the run made, one line each.
  std::vector<std::string> Dump() {
    CStringList lines;
    mgr.OutExpStrList(lines);
    std::vector<std::string> out;
    for (POSITION p = lines.GetHeadPosition(); p;) out.push_back(lines.GetNext(p).str());
    return out;
  }
  std::vector<double> Prob(int set) const {
    std::vector<double> out;
    for (const CKadelWrkEvnt* n : notes) out.push_back(n->GetProb(set));
    return out;
  }
};

// Two chords, 120 ticks apart, their notes (lowest first) on strings 3, 2, 1 ...
inline void TwoChordsOnStrings(RuleRun& r, const std::vector<BYTE>& first, const std::vector<BYTE>& second) {
  for (auto [at, keys] : {std::pair<int64_t, const std::vector<BYTE>*>{0, &first}, {120, &second}})
    for (size_t k = 0; k < keys->size(); ++k) {
      r.notes.push_back(r.t.w.Note(at, (*keys)[k], 80, 110));
      r.notes.back()->SetFngrInfo(0, static_cast<BYTE>(3 - k), 0, 0);
    }
  r.t.w.wrk.Renumber();
}

// The text the owning group writes for one set or subroutine.
inline std::string SetText(CKadelRulPrmSet& params, int number) {
  CKadelRulPrm* g = params.SetOwner(number);
  g->BuildSet(number);
  return g->GetText().str();
}
inline std::string SubText(CKadelRulPrmSet& params, int number) {
  CKadelRulPrm* g = params.SubOwner(number);
  g->BuildSub(number);
  return g->GetText().str();
}

// Whether the text holds this whole line.
inline bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text + "\n").find("\n" + line + "\n") != std::string::npos;
}

}  // namespace kadeltest
