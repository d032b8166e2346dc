// The rule interpreter with the real search functions: the factory makes the class each name
// stands for, and rule text runs them through the interpreter's own host.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kadel/rules/KadelRul.h"
#include "kadel/rules/KadelRulSet.h"
#include "kadel/rules/KadelRulSub.h"
#include "kadel/rules/KadelSrchUtil.h"
#include "kadel/tests/SrchFake.h"
#include "kadel/tests/WorkFixture.h"

using namespace kadeltest;

namespace {

void Fill(CStringList& list, const std::vector<const char*>& lines) {
  for (const char* l : lines) list.AddTail(CString(l));
}

TEST(KadelSrchMakers, EveryMadeFunctionIsTheNamedClassWithItsSignature) {
  CStringList names;
  CKadelSrchUtil::GetNames(names);
  std::set<std::string> made;
  CKadelRulElm given[CKadelSrchUtil::kMaxIn + CKadelSrchUtil::kMaxOut];
  for (POSITION p = names.GetHeadPosition(); p;) {
    CExString name(names.GetNext(p));
    int in = 0, out = 0;
    ASSERT_EQ(CKadelSrchUtil::GetArgmentInfo(name, &in, nullptr, &out, nullptr), 0);
    CKadelRulElmList args;
    for (int i = 0; i < in + out; ++i) {
      given[i].SetData(i + 1);
      args.AddTail(&given[i]);
    }
    CKadelSrchEvnt* f = nullptr;
    // Every function the signature table lists is made by name.
    ASSERT_EQ(CKadelSrchUtil::MakeEvnt(nullptr, name, 42, &args, &f), 0) << name.str();
    ASSERT_NE(f, nullptr);
    made.insert(name.str());
    EXPECT_EQ(f->GetClassNameA(), name) << name.str();
    EXPECT_EQ(f->GetEvntNo(), 42) << name.str();
    EXPECT_EQ(f->GetInNum(), in) << name.str();
    EXPECT_EQ(f->GetOutNum(), out) << name.str();
    // The function holds its own copies, inputs then outputs in call order.
    CKadelRulElmList kept;
    f->GetRulElmList(kept);
    ASSERT_EQ(kept.GetCount(), in + out) << name.str();
    int i = 0;
    for (POSITION q = kept.GetHeadPosition(); q; ++i) {
      CKadelRulElm* e = kept.GetNext(q);
      EXPECT_NE(e, &given[i]) << name.str();
      EXPECT_EQ(e->GetData(), i + 1) << name.str();
    }
    delete f;
  }
  // One function of each family at least.
  for (const char* name :
       {"CKadelSrchBreak", "CKadelSrchInt", "CKadelSrchValMore", "CKadelSrchKeyLess", "CKadelSrchOnTimeCmp",
        "CKadelSrchNoteInfoSwing", "CKadelSrchSwing", "CKadelSrchProbWrkNext2", "CKadelSrchWrkFirstEvnt",
        "CKadelSrchMstrMeter", "CKadelSrchGetGlobal", "CKadelSrchPutGlobal", "CKadelSrchSetSearchedArea",
        "CKadelSrchAreaTypeWrk", "CKadelSrchTimeToMeas"})
    EXPECT_EQ(made.count(name), 1u) << name;
}

// Notes 60, 64, 67, 72 a beat apart on one block, and a rule container over them.
struct Rules {
  Work w;
  std::vector<CKadelWrkEvnt*> notes;
  CKadelRul rul{&w.wrk, nullptr, nullptr, nullptr, nullptr};
  Rules() {
    int64_t time = 0;
    for (BYTE key : {60, 64, 67, 72}) {
      notes.push_back(w.Note(time, key, 80, 400));
      time += 480;
    }
    w.wrk.Renumber();
  }
  // The probability of the set for every note, or an empty list when it does not load.
  std::vector<double> Probabilities(const std::vector<const char*>& lines) {
    auto* set = new CKadelRulSet(&rul, &w.wrk);
    CStringList text;
    Fill(text, lines);
    if (set->Load(text)) {
      delete set;
      return {};
    }
    rul.AddTail(set);
    std::vector<double> out;
    for (CKadelWrkEvnt* n : notes) {
      double p = -1;
      set->Search(n);
      set->GetDataVal(&p);
      out.push_back(p);
    }
    return out;
  }
};

TEST(KadelRulSrchHost, RuleTextRunsTheSearchFunctions) {
  struct Row {
    const char* what;
    std::vector<const char*> lines;
    std::vector<double> probabilities;
  };
  const Row rows[] = {
      {"a comparison and a break", {"#set:1", "#func1:CKadelSrchValMore(_thisEvnt.Key,64,&_val1)",
                                    "#func2:CKadelSrchBreak(_val1)", "#prob:1"}, {0, 0, 1, 1}},
      {"integer part of a sum", {"#set:2", "#val2:_thisEvnt.Key/10+0.5", "#func1:CKadelSrchInt(_val2,&_val1)",
                                 "#prob:_val1"}, {6, 6, 7, 7}},
      {"a negative literal", {"#set:3", "#func1:CKadelSrchInt(-2.5,&_val1)", "#prob:_val1"}, {-2, -2, -2, -2}},
      {"the last note has no next", {"#set:4", "#func1:CKadelSrchIsWrkNext(_thisEvnt,&_val1)", "#prob:_val1"},
       {1, 1, 1, 0}},
      {"the next note's key", {"#set:5", "#evnt1:_thisEvnt.WrkNext", "#func1:CKadelSrchKeyMore(_evnt1,_thisEvnt.Key,&_val1)",
                               "#prob:_val1"}, {1, 1, 1, 0}},
  };
  for (const Row& row : rows) {
    Rules r;
    EXPECT_EQ(r.Probabilities(row.lines),
              row.probabilities)
        << row.what;
  }
}

TEST(KadelRulSrchHost, ArrayFunctionsShareTheContainersArrayAndFillArrayVariables) {
  // Each note puts itself and its next note into the container's array, copies the array into
  // _ary1, empties it, appends _ary1 back and copies it again into _ary2.
  const std::vector<const char*> steps = {
      "#func1:CKadelSrchClrAllArrayEvnt()", "#func2:CKadelSrchPutArrayEvntNumWrkNext(_thisEvnt,2,&_val2)",
      "#func3:CKadelSrchGetArrayEvntAry(&_ary1,&_val1)", "#func4:CKadelSrchClrAllArrayEvnt()",
      "#func5:CKadelSrchPutArrayEvntAry(_ary1,&_val3)", "#func6:CKadelSrchGetArrayEvntAry(&_ary2,&_val4)",
      "#func7:CKadelSrchCmpAry(_ary1,_ary2,&_val5)", "#func8:CKadelSrchEvaArrayEvntRng(0,&_val6)"};
  struct Row {
    const char* what;
    const char* prob;
    std::vector<double> probabilities;
  };
  const Row rows[] = {
      {"events copied out of the array", "#prob:_val1", {2, 2, 2, 1}},
      {"events appended back from a variable", "#prob:_val4", {2, 2, 2, 1}},
      {"both variables hold the same events", "#prob:_val5", {1, 1, 1, 1}},
      {"highest key of the refilled array", "#prob:_val6", {64, 67, 72, 72}},
  };
  for (const Row& row : rows) {
    Rules r;
    std::vector<const char*> lines = {"#set:1"};
    lines.insert(lines.end(), steps.begin(), steps.end());
    lines.push_back(row.prob);
    EXPECT_EQ(r.Probabilities(lines), row.probabilities) << row.what;
  }
}

TEST(KadelRulSrchHost, GlobalsAndSubroutinesGoThroughTheContainer) {
  Rules r;
  // One set leaves each note's key in global 7; another reads it back.
  ASSERT_EQ(r.Probabilities({"#set:1", "#func1:CKadelSrchPutGlobal(7,_thisEvnt.Key)", "#prob:1"}).size(), 4u);
  EXPECT_DOUBLE_EQ(r.rul.GetGlobal(7), 72);
  EXPECT_EQ(r.Probabilities({"#set:2", "#func1:CKadelSrchGetGlobal(7,&_val1)", "#prob:_val1"}),
            (std::vector<double>{72, 72, 72, 72}));

  // A subroutine whose comparison is the real function.
  auto* sub = new CKadelRulSub(&r.rul, &r.w.wrk);
  CStringList text;
  Fill(text, {"#sub:10", "#in1:_val1", "#in2:_val2", "#func1:CKadelSrchValMore(_val1,_val2,&_val3)",
                            "#out1:_val3"});
  ASSERT_EQ(sub->Load(text), 0);
  r.rul.AddSubTail(sub);
  EXPECT_EQ(r.Probabilities({"#set:3", "#sub10(_thisEvnt.Key,65,&_val1)", "#prob:_val1"}),
            (std::vector<double>{0, 0, 1, 1}));
}

TEST(KadelRulSrchHost, AMissingEventMarksTheNoteForTheSet) {
  Rules r;
  for (CKadelWrkEvnt* n : r.notes) n->NewErrArray();
  EXPECT_EQ(r.Probabilities({"#set:6", "#evnt1:_thisEvnt.WrkNext", "#func1:CKadelSrchInt(_evnt1.Key,&_val1)",
                             "#prob:_val1"}),
            (std::vector<double>{64, 67, 72, 0}));  // an unread input fails the call, its output 0
  std::vector<int> flags;
  for (CKadelWrkEvnt* n : r.notes) flags.push_back(n->GetErr(6));
  EXPECT_EQ(flags, (std::vector<int>{0, 0, 0, 1}));
}

TEST(KadelRulSrchHost, AStandInHostGivesWayBackToTheInterpreter) {
  CKadelSrchHost* own = CKadelSrchHost::Get();
  ASSERT_NE(own, nullptr);
  { FakeSrchHost fake; EXPECT_EQ(CKadelSrchHost::Get(), &fake); }
  EXPECT_EQ(CKadelSrchHost::Get(), own);
}

}  // namespace
