// The array of events on a small 4/4 work: reading entries back, storing at an index, appending
// areas, spans, measures and neighbours after the last used entry, clearing and thinning, and
// the sorts; each row starts from entries it sets up and checks the entries afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kadel/rules/KadelRul.h"
#include "kadel/rules/KadelRulData.h"
#include "kadel/rules/search/KadelSrchArray.h"
#include "kadel/tests/SrchFake.h"
#include "kadel/tests/WorkFixture.h"

using kadeltest::FakeData;
using kadeltest::MakeSrch;
using kadeltest::SrchArg;
using kadeltest::SrchMaker;

namespace {

// Notes n0..n5 in one block: (time, key, duration, string) = (0, 60, 480, 0), (0, 64, 480, 1),
// (480, 62, 240, 0), (960, 67, 240, 1), (1920, 59, 480, 0) in measure 2, (2400, 65, 240, 1).
struct Scene : kadeltest::SrchScene {
  CKadelRul rul{&work.wrk, nullptr, nullptr, nullptr, nullptr};
  std::vector<CKadelWrkEvnt*> n;
  Scene() {
    work.Beat(1, 4, 4);
    const int rows[][4] = {{0, 60, 480, 0}, {0, 64, 480, 1}, {480, 62, 240, 0},
                           {960, 67, 240, 1}, {1920, 59, 480, 0}, {2400, 65, 240, 1}};
    for (const auto& r : rows) {
      CKadelWrkEvnt* e = work.Note(r[0], static_cast<BYTE>(r[1]), 80, r[2]);
      e->SetFngrInfo(0, static_cast<BYTE>(r[3]), 0, 0);
      n.push_back(e);
    }
    n[0]->SetNoteInfo(3, 10);
    work.wrk.Renumber();
    set.rul = &rul;
    set.current = n[2];
  }
  // The note of each entry as its index in n, -1 for an empty entry.
  std::vector<int> Entries() {
    std::vector<int> out;
    for (int i = 0; i < rul.RulDataEvntArray()->GetSize(); ++i) {
      CKadelRulDataEvnt* d = rul.RulDataEvntAt(static_cast<unsigned long>(i));
      CKadelWrkEvnt* e = d ? d->Evnt(0) : nullptr;
      int k = -1;
      for (size_t j = 0; j < n.size(); ++j)
        if (n[j] == e) k = static_cast<int>(j);
      out.push_back(k);
    }
    return out;
  }
  void Fill(const std::vector<int>& entries) {
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i] >= 0) rul.SetRulDataEvnt(static_cast<unsigned long>(i), n[static_cast<size_t>(entries[i])]);
  }
  CKadelRulElm* Ev(int i) {
    FakeData* d = host.Data("CKadelRulDataEvnt", 1);
    d->note = n[static_cast<size_t>(i)];
    return host.Ref(d, 1);
  }
};

// Arguments in rule-text order: a text "nK" is note K; the out variable, when the row has one,
// is appended (a value, or an event for the get functions).
struct Row {
  const char* name;
  SrchMaker make;
  std::vector<int> before;
  std::vector<SrchArg> args;
  int result;
  int out;  // -2: no out argument; a value, or for event outs the note index (-1 none)
  std::vector<int> after;
  bool eventOut = false;
};

void RunRows(const std::vector<Row>& rows) {
  for (const Row& r : rows) {
    Scene s;
    s.Fill(r.before);
    FakeData* val = s.host.Data("CKadelRulDataVal", 2, -99);
    FakeData* evt = s.host.Data("CKadelRulDataEvnt", 3);
    evt->note = s.n[5];  // replaced by every call
    std::vector<CKadelRulElm*> e;
    for (const SrchArg& a : r.args)
      e.push_back(a.text && a.text[0] == 'n' ? s.Ev(a.text[1] - '0') : a.Make(s.host));
    if (r.out != -2) e.push_back(r.eventOut ? s.host.Ref(evt) : s.host.Ref(val));
    auto f = r.make(s.host.Set(&s.set), e);
    EXPECT_EQ(f->Search(), r.result) << r.name;
    if (r.out != -2 && r.eventOut) {
      CKadelWrkEvnt* want = r.out >= 0 ? s.n[static_cast<size_t>(r.out)] : nullptr;
      EXPECT_EQ(evt->note, want) << r.name;
    } else if (r.out != -2) {
      EXPECT_EQ(val->val, r.out) << r.name;
    }
    EXPECT_EQ(s.Entries(), r.after) << r.name;
  }
}

TEST(SrchArray, GettingAndStoring) {
  RunRows({
      {"get entry 1", MakeSrch<CKadelSrchGetArrayEvnt>(), {0, 3}, {1}, 0, 3, {0, 3, -1, -1, -1}, true},
      {"get beyond the end", MakeSrch<CKadelSrchGetArrayEvnt>(), {0, 3}, {7}, 0, -1, {0, 3, -1, -1, -1}, true},
      {"get a negative index", MakeSrch<CKadelSrchGetArrayEvnt>(), {0}, {-1}, 1, -1, {0, -1, -1, -1, -1}, true},
      {"first by key", MakeSrch<CKadelSrchGetArrayEvntType>(), {2, 3, 2}, {0, 62}, 0, 2, {2, 3, 2, -1, -1}, true},
      {"last by string", MakeSrch<CKadelSrchGetArrayEvntType>(), {1, 0, 3}, {5, 1}, 0, 3, {1, 0, 3, -1, -1}, true},
      {"first by time", MakeSrch<CKadelSrchGetArrayEvntType>(), {3, 2}, {2, 480}, 0, 2, {3, 2, -1, -1, -1}, true},
      {"no such key", MakeSrch<CKadelSrchGetArrayEvntType>(), {3}, {0, 1}, 0, -1, {3, -1, -1, -1, -1}, true},
      {"kind 6", MakeSrch<CKadelSrchGetArrayEvntType>(), {3}, {6, 1}, 1, -1, {3, -1, -1, -1, -1}, true},
      // A store at index 6 of an empty array grows it by two steps of five.
      {"put at 6", MakeSrch<CKadelSrchPutArrayEvnt>(), {}, {6, "n4"}, 0, -2, {-1, -1, -1, -1, -1, -1, 4, -1, -1, -1}},
      {"put replaces", MakeSrch<CKadelSrchPutArrayEvnt>(), {0, 1}, {1, "n5"}, 0, -2, {0, 5, -1, -1, -1}},
      {"put at a negative index", MakeSrch<CKadelSrchPutArrayEvnt>(), {}, {-1, "n4"}, 1, -2, {}},
      {"put under switch 0", MakeSrch<CKadelSrchPutArrayEvntType>(), {}, {0, 0, "n4"}, 0, -2, {}},
      {"put under switch 1", MakeSrch<CKadelSrchPutArrayEvntType>(), {}, {1, 0, "n4"}, 0, -2, {4, -1, -1, -1, -1}},
      {"switch 0 still checks the index", MakeSrch<CKadelSrchPutArrayEvntType>(), {}, {0, -1, "n4"}, 1, -2, {}},
  });
}

TEST(SrchArray, Appending) {
  RunRows({
      // After the last used entry; an empty entry before it stays empty.
      {"block area", MakeSrch<CKadelSrchPutArrayEvntArea>(), {5, -1, 5}, {0, 480}, 0, 3, {5, -1, 5, 0, 1, 2, -1, -1, -1, -1}},
      {"area of one tick", MakeSrch<CKadelSrchPutArrayEvntArea>(), {}, {960, 960}, 0, 1, {3, -1, -1, -1, -1}},
      {"area backwards", MakeSrch<CKadelSrchPutArrayEvntArea>(), {}, {960, 480}, 1, 0, {}},
      {"work area", MakeSrch<CKadelSrchPutArrayEvntAreaWrk>(), {}, {900, 2000}, 0, 2, {3, 4, -1, -1, -1}},
      {"between two notes", MakeSrch<CKadelSrchPutArrayEvntAreaEvnt>(), {}, {"n4", "n2"}, 0, 3, {2, 3, 4, -1, -1}},
      {"one note twice", MakeSrch<CKadelSrchPutArrayEvntAreaEvnt>(), {}, {"n3", "n3"}, 0, 1, {3, -1, -1, -1, -1}},
      {"chord span", MakeSrch<CKadelSrchPutArrayEvntChord>(), {5}, {"n2", 480}, 0, 3, {5, 2, 3, -1, -1}},
      {"chord span backwards", MakeSrch<CKadelSrchPutArrayEvntChord>(), {}, {"n2", -480}, 0, 3, {0, 1, 2, -1, -1}},
      // n0 sounds 0 to 480: n1 (0 to 480) with it, n2 starts at its end; from 240 on only n1.
      {"sounding together", MakeSrch<CKadelSrchPutArrayEvntHarmo>(), {}, {"n0", 0}, 0, 3, {0, 1, 2, -1, -1}},
      {"sounding after a margin", MakeSrch<CKadelSrchPutArrayEvntHarmo>(), {}, {"n2", 100}, 0, 1, {2, -1, -1, -1, -1}},
      {"a margin past the end", MakeSrch<CKadelSrchPutArrayEvntHarmo>(), {}, {"n2", 300}, 0, 0, {}},
      {"measure", MakeSrch<CKadelSrchPutArrayEvntMeas>(), {}, {"n4"}, 0, 2, {4, 5, -1, -1, -1}},
      {"measure in the work", MakeSrch<CKadelSrchPutArrayEvntMeasWrk>(), {}, {"n0"}, 0, 4, {0, 1, 2, 3, -1}},
      {"next in work order", MakeSrch<CKadelSrchPutArrayEvntNumWrkNext>(), {}, {"n1", 3}, 0, 3, {1, 2, 3, -1, -1}},
      {"the note alone", MakeSrch<CKadelSrchPutArrayEvntNumWrkNext>(), {}, {"n1", 1}, 0, 1, {1, -1, -1, -1, -1}},
      {"previous in work order", MakeSrch<CKadelSrchPutArrayEvntNumWrkPre>(), {}, {"n3", 9}, 0, 4, {3, 2, 1, 0, -1}},
      {"next on the same string", MakeSrch<CKadelSrchPutArrayEvntNumNext>(), {}, {"n0", 3}, 0, 3, {0, 2, 4, -1, -1}},
      {"previous on the same string", MakeSrch<CKadelSrchPutArrayEvntNumPre>(), {}, {"n5", 2}, 0, 2, {5, 3, -1, -1, -1}},
      {"n of 0", MakeSrch<CKadelSrchPutArrayEvntNumNext>(), {}, {"n0", 0}, 1, 0, {}},
  });
}

TEST(SrchArray, ClearingAndSorting) {
  RunRows({
      {"clear all", MakeSrch<CKadelSrchClrAllArrayEvnt>(), {1, 2}, {}, 0, -2, {}},
      {"clear all under switch 0", MakeSrch<CKadelSrchClrAllArrayEvntType>(), {1}, {0}, 0, -2, {1, -1, -1, -1, -1}},
      {"clear one", MakeSrch<CKadelSrchClrArrayEvnt>(), {1, 2}, {0}, 0, -2, {-1, 2, -1, -1, -1}},
      {"clear beyond the end", MakeSrch<CKadelSrchClrArrayEvnt>(), {1}, {6}, 0, -2,
       {1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
      {"keep the first two used", MakeSrch<CKadelSrchClrNumArrayEvnt>(), {0, -1, 1, 2, 3}, {0, 2}, 0, 2,
       {0, -1, 1, -1, -1}},
      {"empty the first two used", MakeSrch<CKadelSrchClrNumArrayEvnt>(), {0, -1, 1, 2, 3}, {1, 2}, 0, 2,
       {-1, -1, -1, 2, 3}},
      {"mode 2", MakeSrch<CKadelSrchClrNumArrayEvnt>(), {0}, {2, 1}, 1, 0, {0, -1, -1, -1, -1}},
      {"repeats", MakeSrch<CKadelSrchClrDupArrayEvnt>(), {0, -1, 1, 0, 2}, {}, 0, 3, {0, 1, 2}},
      {"within a span of the first", MakeSrch<CKadelSrchRmvArrayEvntTimeCmp>(), {2, 0, 4, 3, 1}, {480}, 0, 4, {2, 0, 3, 1}},
      {"negative span", MakeSrch<CKadelSrchRmvArrayEvntTimeCmp>(), {2, 0}, {-1}, 1, 0, {2, 0, -1, -1, -1}},
      // The window is that of entry 0, not of the first note standing in the array.
      {"entry 0 empty", MakeSrch<CKadelSrchRmvArrayEvntTimeCmp>(), {-1, 2, 0}, {480}, 0, 0, {}},
      // Chords: notes starting within the window of the chord's first note.
      {"keep the top of each chord", MakeSrch<CKadelSrchRmvArrayEvntChord>(), {0, 1, 2, 3}, {0, 10}, 0, 3, {1, 2, 3}},
      {"drop the top of each chord", MakeSrch<CKadelSrchRmvArrayEvntChord>(), {0, 1, 2}, {2, 10}, 0, 2, {0, 2}},
      {"keep the bottom of a wide chord", MakeSrch<CKadelSrchRmvArrayEvntChord>(), {0, 1, 2, 3}, {1, 500}, 0, 2, {0, 3}},
      {"a chord of one note twice", MakeSrch<CKadelSrchRmvArrayEvntChord>(), {0, 0}, {2, 10}, 0, 1, {0}},
      {"a single note", MakeSrch<CKadelSrchRmvArrayEvntChord>(), {2}, {0, 10}, 0, 0, {2, -1, -1, -1, -1}},
      {"chord mode 4", MakeSrch<CKadelSrchRmvArrayEvntChord>(), {0, 1}, {4, 10}, 1, 0, {0, 1, -1, -1, -1}},
      {"keys up to 316 mod 256", MakeSrch<CKadelSrchRmvArrayEvntType>(), {0, 1, 2, 3, 4, 5}, {9, 316}, 0, 2, {0, 4}},
      {"times up to a negative bound", MakeSrch<CKadelSrchRmvArrayEvntType>(), {2, 0, 3, 1}, {1, -5}, 0, 2, {0, 1}},
      {"durations from 480", MakeSrch<CKadelSrchRmvArrayEvntType>(), {0, 2, 4}, {2, 480}, 0, 2, {0, 4}},
      {"kind 10", MakeSrch<CKadelSrchRmvArrayEvntType>(), {0}, {10, 1}, 1, 0, {0, -1, -1, -1, -1}},
      {"note information at least", MakeSrch<CKadelSrchRmvArrayEvntNoteInfoType>(), {0, 1, 2}, {3, 0, 5}, 0, 1, {0}},
      {"note information kind 2", MakeSrch<CKadelSrchRmvArrayEvntNoteInfoType>(), {0, 1}, {3, 2, 5}, 0, 0,
       {0, 1, -1, -1, -1}},
      // Modes 2 and 3 keep nothing; a mode beyond them is refused and the entries stay.
      {"probability mode 2", MakeSrch<CKadelSrchRmvArrayEvntProb>(), {0, 1}, {2, 0}, 0, 0, {}},
      {"probability mode 3", MakeSrch<CKadelSrchRmvArrayEvntProb>(), {0, 1}, {3, 0}, 0, 0, {}},
      {"probability mode 4", MakeSrch<CKadelSrchRmvArrayEvntProb>(), {0, 1}, {4, 0}, 1, 0, {0, 1, -1, -1, -1}},
      {"probability 0 for set 1", MakeSrch<CKadelSrchRmvArrayEvntProb>(), {0, 1}, {1, 1}, 0, 2, {0, 1}},
      // Equal keys keep their order; a note standing twice is placed twice.
      {"by key up", MakeSrch<CKadelSrchSortArrayEvntFwdKey>(), {3, -1, 0, 2, 0}, {}, 0, 4, {0, 0, 2, 3}},
      {"by key down", MakeSrch<CKadelSrchSortArrayEvntRvsKey>(), {0, 3, 2}, {}, 0, 3, {3, 2, 0}},
      {"by time down", MakeSrch<CKadelSrchSortArrayEvntRvsTime>(), {0, 4, 2}, {}, 0, 3, {4, 2, 0}},
      {"by time up", MakeSrch<CKadelSrchSortArrayEvntFwdTime>(), {4, 1, 2}, {}, 0, 3, {1, 2, 4}},
      {"by string down", MakeSrch<CKadelSrchSortArrayEvntType>(), {0, 1, 2, 3}, {11}, 0, 4, {1, 3, 0, 2}},
      {"by duration up", MakeSrch<CKadelSrchSortArrayEvntType>(), {0, 2, 4, 3}, {6}, 0, 4, {2, 3, 0, 4}},
      {"kind 12", MakeSrch<CKadelSrchSortArrayEvntType>(), {1, 0}, {12}, 1, 0, {1, 0, -1, -1, -1}},
      {"an empty array", MakeSrch<CKadelSrchSortArrayEvntFwdKey>(), {}, {}, 0, 0, {}},
      {"note information field 10", MakeSrch<CKadelSrchSortArrayEvntNoteInfoType>(), {1, 0}, {0, 10}, 1, 0,
       {1, 0, -1, -1, -1}},
  });
}

// Some range failures name their argument in the set's error text, others fail silently.
TEST(SrchArray, RangeFailuresNameTheArgumentOrNot) {
  const struct {
    const char* name;
    SrchMaker make;
    std::vector<SrchArg> args;
    bool out, named;
  } rows[] = {
      {"keep mode 2", MakeSrch<CKadelSrchClrNumArrayEvnt>(), {2, 1}, true, false},
      {"keep a negative count", MakeSrch<CKadelSrchClrNumArrayEvnt>(), {0, -1}, true, false},
      {"clear a negative index", MakeSrch<CKadelSrchClrArrayEvnt>(), {-1}, false, false},
      {"sort by note information field 10", MakeSrch<CKadelSrchSortArrayEvntNoteInfoType>(), {0, 10}, true, false},
      {"sort kind 12", MakeSrch<CKadelSrchSortArrayEvntType>(), {12}, true, true},
      {"a negative span", MakeSrch<CKadelSrchRmvArrayEvntTimeCmp>(), {-1}, true, true},
      {"probability mode 4", MakeSrch<CKadelSrchRmvArrayEvntProb>(), {4, 0}, true, true},
      {"probability of a negative set", MakeSrch<CKadelSrchRmvArrayEvntProb>(), {0, -1}, true, true},
  };
  for (const auto& r : rows) {
    Scene s;
    s.Fill({0, 1});
    FakeData* val = s.host.Data("CKadelRulDataVal", 2, -99);
    std::vector<CKadelRulElm*> e;
    for (const SrchArg& a : r.args) e.push_back(a.Make(s.host));
    if (r.out) e.push_back(s.host.Ref(val));
    auto f = r.make(s.host.Set(&s.set), e);
    EXPECT_EQ(f->Search(), 1) << r.name;
    EXPECT_EQ(s.set.errText.str() != "", r.named) << r.name << ": " << s.set.errText.str();
    EXPECT_EQ(s.Entries(), (std::vector<int>{0, 1, -1, -1, -1})) << r.name;
  }
}

TEST(SrchArray, WithoutLoadedRulesNothingIsStored) {
  Scene s;
  s.set.rul = nullptr;
  FakeData* val = s.host.Data("CKadelRulDataVal", 2, -99);
  auto put = MakeSrch<CKadelSrchPutArrayEvntArea>()(s.host.Set(&s.set), {s.host.Lit(0), s.host.Lit(480), s.host.Ref(val)});
  EXPECT_EQ(put->Search(), 1);
  EXPECT_EQ(val->val, 0);  // the out value is written also then
  auto clear = MakeSrch<CKadelSrchClrAllArrayEvnt>()(s.host.Set(&s.set), {});
  EXPECT_EQ(clear->Search(), 0);
  // A text where a number belongs is named in the error text.
  s.set.rul = &s.rul;
  auto bad = MakeSrch<CKadelSrchPutArrayEvntArea>()(s.host.Set(&s.set), {s.host.Text("x"), s.host.Lit(480), s.host.Ref(val)});
  EXPECT_EQ(bad->Search(), 1);
  EXPECT_NE(s.set.errText.str(), "");
  EXPECT_TRUE(s.Entries().empty());
}

}  // namespace

#include "kadel/rules/KadelSrchUtil.h"

namespace {
TEST(SrchArray, MadeByName) {
  for (const char* name : {"CKadelSrchPutArrayEvntNumWrkNext", "CKadelSrchSortArrayEvntType", "CKadelSrchClrAllArrayEvnt",
                           "CKadelSrchProNum"}) {
    CExString n(name);
    CKadelSrchEvnt* made = nullptr;
    ASSERT_EQ(CKadelSrchUtil::MakeEvnt(nullptr, n, 4, nullptr, &made), 0) << name;
    EXPECT_EQ(made->GetClassNameA().str(), name);
    EXPECT_EQ(made->GetEvntNo(), 4);
    delete made;
  }
}
}  // namespace

#include "kadel/rules/search/KadelSrchArray.h"

namespace {
// Notes of the given keys, 240 ticks apart (durations 240 unless given), all in the array of
// events; the function's out value after one call, or -1 when the call failed.
double Evaluate(const SrchMaker& make, const std::vector<int>& keys, std::vector<SrchArg> args,
                const std::vector<int64_t>& times = {}, const std::vector<int64_t>& durations = {}) {
  kadeltest::SrchScene s;
  CKadelRul rul(&s.work.wrk, nullptr, nullptr, nullptr, nullptr);
  s.set.rul = &rul;
  for (size_t i = 0; i < keys.size(); ++i) {
    const int64_t t = times.empty() ? static_cast<int64_t>(240 * i) : times[i];
    CKadelWrkEvnt* e = s.work.Note(t, static_cast<BYTE>(keys[i]), static_cast<BYTE>(60 + i),
                                   durations.empty() ? 240 : durations[i]);
    rul.SetRulDataEvnt(static_cast<unsigned long>(i), e);
  }
  s.work.wrk.Renumber();
  FakeData* out = s.host.Data("CKadelRulDataVal", 1, -99);
  std::vector<CKadelRulElm*> e;
  for (const SrchArg& a : args) e.push_back(a.Make(s.host));
  e.push_back(s.host.Ref(out));
  auto f = make(s.host.Set(&s.set), e);
  return f->Search() == 0 ? out->val : -1;
}

TEST(SrchArray, Evaluation) {
  const int C = 60, D = 62, E = 64, F = 65, G = 67, A = 69;
  struct Row {
    const char* what;
    SrchMaker make;
    std::vector<int> keys;
    std::vector<SrchArg> args;
    double want;
    std::vector<int64_t> times = {}, durations = {};
  };
  const Row rows[] = {
      {"three-note cycles", MakeSrch<CKadelSrchEvaArrayEvntArp>(), {C, E, G, C, E, G}, {0}, 3},
      {"no cycle", MakeSrch<CKadelSrchEvaArrayEvntArp>(), {C, E, G, E, C, G}, {0}, 0},
      {"rising pairs that start lower", MakeSrch<CKadelSrchEvaArrayEvntArp>(), {C, E, D, F, E, G, F, A}, {0}, 2},
      {"five notes", MakeSrch<CKadelSrchEvaArrayEvntArp>(), {C, E, G, C, E}, {0}, 0},
      {"one pitch", MakeSrch<CKadelSrchEvaArrayEvntArp>(), {C, C, C, C}, {0}, 0},
      {"uneven spans beyond the tolerance", MakeSrch<CKadelSrchEvaArrayEvntArp>(), {C, E, G, C, E, G}, {10}, 0,
       {0, 240, 480, 720, 1000, 1240}},
      {"uneven spans within the tolerance", MakeSrch<CKadelSrchEvaArrayEvntArp>(), {C, E, G, C, E, G}, {40}, 3,
       {0, 240, 480, 720, 1000, 1240}},
      {"negative tolerance", MakeSrch<CKadelSrchEvaArrayEvntArp>(), {C, E, G, C}, {-1}, -1},
      {"no notes", MakeSrch<CKadelSrchEvaArrayEvntArp>(), {}, {0}, -1},
      {"highest key", MakeSrch<CKadelSrchEvaArrayEvntRng>(), {C, G, E}, {0}, G},
      {"mean key rounds up", MakeSrch<CKadelSrchEvaArrayEvntRng>(), {60, 61}, {2}, 61},
      {"shortest duration", MakeSrch<CKadelSrchEvaArrayEvntRng>(), {C, E}, {4}, 100, {}, {100, 200}},
      {"lowest velocity", MakeSrch<CKadelSrchEvaArrayEvntRng>(), {C, E, G}, {7}, 60},
      {"kind 9", MakeSrch<CKadelSrchEvaArrayEvntRng>(), {C}, {9}, -1},
      {"steps within 3", MakeSrch<CKadelSrchEvaArrayEvntType>(), {60, 62, 60}, {2, 3}, 1},
      {"a step of 3", MakeSrch<CKadelSrchEvaArrayEvntType>(), {60, 63}, {2, 3}, 0},
      {"steps within 0", MakeSrch<CKadelSrchEvaArrayEvntType>(), {60, 60}, {2, 0}, 0},
      {"legato without gap", MakeSrch<CKadelSrchEvaArrayEvntType>(), {C, E}, {0, 0}, 0, {0, 480}, {480, 240}},
      {"legato with a gap of 1", MakeSrch<CKadelSrchEvaArrayEvntType>(), {C, E}, {0, 1}, 1, {0, 480}, {480, 240}},
      {"one note", MakeSrch<CKadelSrchEvaArrayEvntType>(), {C}, {1, 480}, 0},
      {"negative parameter", MakeSrch<CKadelSrchEvaArrayEvntType>(), {C, E}, {1, -1}, -1},
  };
  for (const Row& r : rows) EXPECT_EQ(Evaluate(r.make, r.keys, r.args, r.times, r.durations), r.want) << r.what;
}
}  // namespace

namespace {
// The array variables of a set: gathered from the array of events, appended to it, taken out
// of it, and compared with each other.
TEST(SrchArray, ArrayVariables) {
  struct Row {
    const char* what;
    SrchMaker make;
    std::vector<int> entries;              // the array of events before
    std::vector<std::vector<int>> inputs;  // array inputs (notes by index); {-1} for the event n2
    int result;
    std::vector<int> outArray;  // the out array after (when the function has one)
    double outValue;
    std::vector<int> after;     // the array of events after
  };
  const Row rows[] = {
      {"gather the used entries", MakeSrch<CKadelSrchGetArrayEvntAry>(), {3, -1, 1}, {}, 0, {3, 1}, 2,
       {3, -1, 1, -1, -1}},
      {"gather repeats once", MakeSrch<CKadelSrchGetDupArrayEvnt>(), {0, 1, 0, 2, 1, 0}, {}, 0, {0, 1}, 2,
       {0, 1, 0, 2, 1, 0, -1, -1, -1, -1}},
      // n0 and n1 last from 0 to 480: n2 at 480 is not sounding with them, n2 itself is.
      {"sounding at the event's start", MakeSrch<CKadelSrchGetHarmoArrayEvntAry>(), {0, 2, 1}, {{-1}}, 0, {2}, 1,
       {0, 2, 1, -1, -1}},
      {"append an array", MakeSrch<CKadelSrchPutArrayEvntAry>(), {5, -1, 5}, {{1, 0}}, 0, {}, 5, {5, -1, 5, 1, 0}},
      {"take out an array's notes", MakeSrch<CKadelSrchClrExvArrayEvnt>(), {0, 1, 2, 1}, {{1}}, 0, {}, 2, {0, 2}},
      {"the same notes in another order", MakeSrch<CKadelSrchCmpAry>(), {}, {{0, 1, 0}, {1, 0}}, 0, {}, 1, {}},
      {"two empty arrays differ", MakeSrch<CKadelSrchCmpAry>(), {}, {{}, {}}, 0, {}, 0, {}},
      {"one note more", MakeSrch<CKadelSrchCmpAry>(), {}, {{0, 1}, {1}}, 0, {}, 0, {}},
      {"shared notes once", MakeSrch<CKadelSrchGetDupAry>(), {}, {{0, 1, 0}, {0}}, 0, {0}, 1, {}},
      {"notes the second lacks, repeats kept", MakeSrch<CKadelSrchGetExvAry>(), {}, {{0, 1, 0}, {1}}, 0, {0, 0}, 2, {}},
  };
  for (const Row& r : rows) {
    Scene s;
    s.Fill(r.entries);
    std::vector<CKadelRulElm*> e;
    for (const auto& in : r.inputs) {
      if (in.size() == 1 && in[0] == -1) {
        e.push_back(s.Ev(2));
        continue;
      }
      FakeData* a = s.host.Data("CKadelRulDataAry", 1);
      for (int k : in) a->events.push_back(s.n[static_cast<size_t>(k)]);
      e.push_back(s.host.Ref(a));
    }
    FakeData* outAry = s.host.Data("CKadelRulDataAry", 9);
    outAry->events = {s.n[5]};  // replaced by the call
    FakeData* outVal = s.host.Data("CKadelRulDataVal", 2, -99);
    auto f = r.make(s.host.Set(&s.set), {});
    const bool hasAry = f->GetOutNum() == 2;
    if (hasAry) e.push_back(s.host.Ref(outAry));
    e.push_back(s.host.Ref(outVal));
    f = r.make(s.host.Set(&s.set), e);
    EXPECT_EQ(f->Search(), r.result) << r.what;
    EXPECT_EQ(outVal->val, r.outValue) << r.what;
    if (hasAry) {
      std::vector<int> got;
      for (CKadelWrkEvnt* ev : outAry->events)
        got.push_back(static_cast<int>(std::find(s.n.begin(), s.n.end(), ev) - s.n.begin()));
      EXPECT_EQ(got, r.outArray) << r.what;
    }
    EXPECT_EQ(s.Entries(), r.after) << r.what;
  }
  // A value where an array belongs is named and fails; the out count is written with 0.
  Scene s;
  FakeData* val = s.host.Data("CKadelRulDataVal", 2, -99);
  auto f = MakeSrch<CKadelSrchPutArrayEvntAry>()(s.host.Set(&s.set), {s.host.Lit(1), s.host.Ref(val)});
  EXPECT_EQ(f->Search(), 1);
  EXPECT_EQ(val->val, 0);
  EXPECT_NE(s.set.errText.str(), "");
}
}  // namespace

#include "kadel/rules/search/KadelSrchNoteInfo.h"

namespace {
// A field or property of note K after the call.
struct Expect {
  int note;
  int field;  // 0-9, or -1 on time, -2 key
  int64_t value;
};

int64_t ValueOf(const CKadelWrkEvnt* e, int field) {
  if (field == -1) return e->GetTime();
  if (field == -2) return e->GetPost1();
  return e->GetNoteInfo(field);
}

// The exchange and the running sum over the entries: each row sets fields (note, field, value),
// fills the entries and checks result, out value (-2 none), whether the error text names an
// argument, and the notes afterwards.
TEST(SrchArray, NoteInformationOverTheEntries) {
  const int kOn = -1, kKey = -2;
  struct Row {
    const char* name;
    SrchMaker make;
    std::vector<int> entries;
    std::vector<Expect> fields;
    std::vector<SrchArg> args;
    int result;
    int out;
    bool named;
    std::vector<Expect> after;
  };
  const int32_t kMax = INT32_MAX;
  const std::vector<Row> rows = {
      // An empty entry is passed over; with start 0 the field becomes the prefix sum.
      {"prefix sum", MakeSrch<CKadelSrchAddArrayEvntNoteInfo>(), {0, -1, 1, 2},
       {{0, 1, 100}, {1, 1, 200}, {2, 1, 300}}, {1, 0}, 0, -2, false, {{0, 1, 100}, {1, 1, 300}, {2, 1, 600}}},
      {"from a start", MakeSrch<CKadelSrchAddArrayEvntNoteInfo>(), {0}, {}, {3, 5.9}, 0, -2, false, {{0, 3, 15}}},
      // A note standing in two entries is added twice, the second time with its new value.
      {"one note twice", MakeSrch<CKadelSrchAddArrayEvntNoteInfo>(), {4, 4}, {{4, 2, 7}}, {2, 1}, 0, -2, false,
       {{4, 2, 16}}},
      {"the sum wraps at 32 bits", MakeSrch<CKadelSrchAddArrayEvntNoteInfo>(), {0, 1}, {{0, 1, kMax}, {1, 1, 1}},
       {1, 0}, 0, -2, false, {{0, 1, kMax}, {1, 1, INT32_MIN}}},
      {"no entries", MakeSrch<CKadelSrchAddArrayEvntNoteInfo>(), {}, {}, {1, 7}, 0, -2, false, {}},
      {"field 10", MakeSrch<CKadelSrchAddArrayEvntNoteInfo>(), {0}, {{0, 1, 4}}, {10, 0}, 1, -2, true, {{0, 3, 10}}},
      {"field -1", MakeSrch<CKadelSrchAddArrayEvntNoteInfo>(), {0}, {}, {-1, 0}, 1, -2, true, {{0, 3, 10}}},
      {"start unreadable", MakeSrch<CKadelSrchAddArrayEvntNoteInfo>(), {0}, {}, {3, "x"}, 1, -2, true, {{0, 3, 10}}},
      // n2 at 480 with 960 in field 1: moved to 960, its old time kept; n0 exchanged with 0.
      {"on time", MakeSrch<CKadelSrchSwapArrayEvntNoteInfo>(), {2, -1, 0}, {{2, 1, 960}}, {0, 1}, 0, 1, false,
       {{2, kOn, 960}, {2, 1, 480}, {0, kOn, 0}, {0, 1, 0}}},
      {"key held to 127", MakeSrch<CKadelSrchSwapArrayEvntNoteInfo>(), {2}, {{2, 1, 200}}, {2, 1}, 0, 1, false,
       {{2, kKey, 127}, {2, 1, 62}}},
      {"a negative time becomes 0", MakeSrch<CKadelSrchSwapArrayEvntNoteInfo>(), {3}, {{3, 4, -10}}, {0.7, 4}, 0, 1,
       false, {{3, kOn, 0}, {3, 4, 960}}},
      {"kind 5", MakeSrch<CKadelSrchSwapArrayEvntNoteInfo>(), {0, 1}, {{0, 1, 9}}, {5, 1}, 1, 0, false,
       {{0, 1, 9}, {0, kOn, 0}}},
      {"only empty entries", MakeSrch<CKadelSrchSwapArrayEvntNoteInfo>(), {}, {}, {0, 1}, 1, 1, false, {}},
      {"field 10", MakeSrch<CKadelSrchSwapArrayEvntNoteInfo>(), {2}, {}, {0, 10}, 1, 0, false, {{2, kOn, 480}}},
      {"kind unreadable", MakeSrch<CKadelSrchSwapArrayEvntNoteInfo>(), {2}, {{2, 1, 960}}, {"k", 1}, 1, 0, true,
       {{2, kOn, 480}, {2, 1, 960}}},
  };
  for (const Row& r : rows) {
    Scene s;
    for (const Expect& f : r.fields) s.n[static_cast<size_t>(f.note)]->SetNoteInfo(f.field, static_cast<int32_t>(f.value));
    s.Fill(r.entries);
    FakeData* val = s.host.Data("CKadelRulDataVal", 2, -99);
    std::vector<CKadelRulElm*> e;
    for (const SrchArg& a : r.args) e.push_back(a.Make(s.host));
    if (r.out != -2) e.push_back(s.host.Ref(val));
    auto f = r.make(s.host.Set(&s.set), e);
    EXPECT_EQ(f->Search(), r.result) << r.name;
    if (r.out != -2) {
      EXPECT_EQ(val->val, r.out) << r.name;
    }
    EXPECT_EQ(s.set.errText.str() != "", r.named) << r.name << ": " << s.set.errText.str();
    for (const Expect& x : r.after) EXPECT_EQ(ValueOf(s.n[static_cast<size_t>(x.note)], x.field), x.value) << r.name;
  }
  // The entries hold notes only, so the running sum goes over notes: a controller put among them
  // is neither added nor changed.
  Scene s;
  CKadelWrkEvnt* cc = s.work.Cc(240, 7, 100);
  s.work.wrk.Renumber();
  cc->SetNoteInfo(1, 50);
  s.n[0]->SetNoteInfo(1, 100);
  s.n[1]->SetNoteInfo(1, 200);
  s.rul.SetRulDataEvnt(0, s.n[0]);
  s.rul.SetRulDataEvnt(1, cc);
  s.rul.SetRulDataEvnt(2, s.n[1]);
  auto sum = MakeSrch<CKadelSrchAddArrayEvntNoteInfo>()(s.host.Set(&s.set), {s.host.Lit(1), s.host.Lit(0)});
  EXPECT_EQ(sum->Search(), 0);
  EXPECT_EQ(s.n[1]->GetNoteInfo(1), 300);
  EXPECT_EQ(cc->GetNoteInfo(1), 50);
}

TEST(SrchArray, TheAddingBaseIsNotMadeByName) {
  CExString base("CKadelSrchAddArrayEvnt"), derived("CKadelSrchAddArrayEvntNoteInfo");
  CKadelSrchEvnt* made = nullptr;
  EXPECT_EQ(CKadelSrchUtil::MakeEvnt(nullptr, base, 1, nullptr, &made), 1);
  EXPECT_EQ(made, nullptr);
  ASSERT_EQ(CKadelSrchUtil::MakeEvnt(nullptr, derived, 1, nullptr, &made), 0);
  EXPECT_EQ(made->GetInNum(), 2);
  EXPECT_EQ(made->GetOutNum(), 0);
  delete made;
}
}  // namespace
