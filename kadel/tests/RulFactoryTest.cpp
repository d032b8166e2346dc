/*
 * Checks the static registry of search functions, first the argument masks it gives for a name,
 * then the statements it makes. Enter ties a maker function to a known name, and MakeEvnt later
 * finds the maker by that name and calls it with the set, the number and the arguments. The makers
 * are held by the class and not by an object, so Enter has to come before the MakeEvnt that relies
 * on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kadel/rules/KadelRulArg.h"
#include "kadel/rules/KadelRulSet.h"
#include "kadel/rules/KadelSrchUtil.h"

namespace {

TEST(KadelSrchUtil, SignaturesOfTheSearchFunctions) {
  const int V = ARGMASK_VALUE, VS = ARGMASK_VALUE_OR_STRING, E = ARGTYPE_EVNT, oV = ARGTYPE_VAL_OUT,
            oE = ARGTYPE_EVNT_OUT, oA = ARGTYPE_ARY_OUT, A = ARGTYPE_ARY, oS = ARGTYPE_STRVAR_OUT;
  struct Row {
    const char* name;
    std::vector<int> in, out;
  };
  const Row rows[] = {
      {"CKadelSrchProbWrkNext2", {V, E}, {oE, oV}},
      {"CKadelSrchBreak", {V}, {}},
      {"CKadelSrchWrkFirstEvnt", {}, {oE}},
      {"CKadelSrchClrAllArrayEvnt", {}, {}},
      {"CKadelSrchGetDupArrayEvnt", {}, {oA, oV}},
      {"CKadelSrchCmpAry", {A, A}, {oV}},
      {"CKadelSrchOnTimeCmp", {E, VS, V}, {oV}},
      {"CKadelSrchTimeToMeas", {V}, {oS}},
      {"CKadelSrchMstrChord", {V}, {oV, oV, oV, oV}},
      {"CKadelSrchNoteInfoSwing", {V, E, V, V, V, V, V, V}, {oV, oV}},
  };
  for (const Row& row : rows) {
    CExString name(row.name);
    int in = -1, out = -1, inMasks[CKadelSrchUtil::kMaxIn] = {}, outMasks[CKadelSrchUtil::kMaxOut] = {};
    // This must stop the test on failure: with a count still at -1, the ranges built below would
    // end before they begin.
    ASSERT_EQ(CKadelSrchUtil::GetArgmentInfo(name, &in, inMasks, &out, outMasks), 0) << row.name;
    EXPECT_EQ(std::vector<int>(inMasks, inMasks + in), row.in) << row.name;
    EXPECT_EQ(std::vector<int>(outMasks, outMasks + out), row.out) << row.name;
  }
  // Names have to match exactly: a different case, a trailing space, the bare prefix and another
  // family are all refused, and the count passed in is left untouched.
  for (const char* other : {"CKadelSrchbreak", "CKadelSrchBreak ", "CKadelSrch", "CKadelExpDurRel"}) {
    CExString name(other);
    int in = -1;
    EXPECT_EQ(CKadelSrchUtil::GetArgmentInfo(name, &in, nullptr, nullptr, nullptr), 1) << other;
    EXPECT_EQ(in, -1);
  }
  CStringList names;
  const int listed = CKadelSrchUtil::GetNames(names);
  EXPECT_EQ(listed, names.GetCount());
  std::vector<std::string> seen;
  for (POSITION p = names.GetHeadPosition(); p;) {
    const std::string n = names.GetNext(p).str();
    // Searching backwards from position 0 can only match at the start, so this tests for the
    // prefix.
    EXPECT_EQ(n.rfind("CKadelSrch", 0), 0u) << n;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), n), 0) << n;  // each name once
    seen.push_back(n);
  }
}

// A statement that keeps the arguments it was made with.
struct Made : CKadelSrchEvnt {
  Made(CKadelRulSet* set, unsigned long no, CKadelRulElm* const* args) : CKadelSrchEvnt(set, no) {
    // Reads four arguments whatever the caller gave, so MakeEvnt has to pass an array of at least
    // four, with null in the unused places.
    for (int i = 0; i < 4; ++i) given.push_back(args[i]);
  }
  std::vector<CKadelRulElm*> given;
};

TEST(KadelSrchUtil, MakeEvntPassesTheArgumentsInOrder) {
  // Enter returns 1 when it knows the name and 0 when it does not.
  ASSERT_EQ(CKadelSrchUtil::Enter("CKadelSrchLim",
                                  [](CKadelRulSet* s, unsigned long n, CKadelRulElm* const* a) {
                                    return static_cast<CKadelSrchEvnt*>(new Made(s, n, a));
                                  }),
            1);
  EXPECT_EQ(CKadelSrchUtil::Enter("CKadelSrchNoSuch", nullptr), 0);
  CKadelRulElm a, b;
  CKadelRulElmList two;
  two.AddTail(&a);
  two.AddTail(&b);
  CExString name("CKadelSrchLim");
  CKadelSrchEvnt* made = nullptr;
  ASSERT_EQ(CKadelSrchUtil::MakeEvnt(nullptr, name, 7, &two, &made), 0);
  auto* m = static_cast<Made*>(made);
  EXPECT_EQ(m->GetEvntNo(), 7u);
  EXPECT_EQ(m->given, (std::vector<CKadelRulElm*>{&a, &b, nullptr, nullptr}));
  // The made statement belongs to the caller.
  delete made;
  two.RemoveAll();
  CExString unknown("CKadelSrchLimit");
  // A non-null start value shows that MakeEvnt itself clears the result when it fails. The pointer
  // is only compared, never followed.
  made = reinterpret_cast<CKadelSrchEvnt*>(&a);
  EXPECT_EQ(CKadelSrchUtil::MakeEvnt(nullptr, unknown, 1, &two, &made), 1);
  EXPECT_EQ(made, nullptr);
  CExString unmade("CKadelSrchRem");  // known, but without a maker
  // A null maker is accepted for a known name, but MakeEvnt then has nothing to call and fails as
  // for an unknown one.
  ASSERT_EQ(CKadelSrchUtil::Enter("CKadelSrchRem", nullptr), 1);
  EXPECT_EQ(CKadelSrchUtil::MakeEvnt(nullptr, unmade, 1, &two, &made), 1);
}

}  // namespace
