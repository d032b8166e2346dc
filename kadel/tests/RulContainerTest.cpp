#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kadel/rules/KadelRul.h"
#include "kadel/tests/WorkFixture.h"

using namespace kadeltest;

namespace {

struct Scratch {
  Work w;
  CKadelRul rul{&w.wrk, nullptr, nullptr, nullptr, nullptr};
  std::vector<CKadelWrkEvnt*> notes;
  // Notes as (time, key, gate); entries in the given order.
  void Fill(std::initializer_list<std::tuple<int64_t, int, int64_t>> spec) {
    unsigned long i = 0;
    for (auto [time, key, gate] : spec) {
      notes.push_back(w.Note(time, static_cast<BYTE>(key), 80, gate));
      rul.SetRulDataEvnt(i++, notes.back());
    }
  }
  std::vector<CKadelWrkEvnt*> Order() const {
    std::vector<CKadelWrkEvnt*> out;
    const CKadelRulDataEvntArray& a = *const_cast<CKadelRul&>(rul).RulDataEvntArray();
    for (int i = 0; i < a.GetSize(); ++i) out.push_back(a[i] ? a[i]->Evnt(0) : nullptr);
    return out;
  }
};

TEST(KadelRul, SortsAreStableAndKeepOnlyNoteOns) {
  struct Row {
    const char* what;
    int (CKadelRul::*sort)();
    std::vector<int> order;  // indices into the filled notes
  };
  const Row rows[] = {
      {"key up", &CKadelRul::SortFwdKeyRulDataEvntArray, {1, 0, 2}},
      {"key down", &CKadelRul::SortRvsKeyRulDataEvntArray, {0, 2, 1}},
      {"time down", &CKadelRul::SortRvsTimeRulDataEvntArray, {2, 1, 0}},
      {"duration up", &CKadelRul::SortFwdDurRulDataEvntArray, {2, 0, 1}},
      {"off time up", &CKadelRul::SortFwdOffRulDataEvntArray, {2, 0, 1}},
  };
  for (const Row& row : rows) {
    Scratch s;
    s.Fill({{0, 64, 400}, {100, 60, 900}, {200, 64, 100}});
    EXPECT_EQ((s.rul.*row.sort)(), 3) << row.what;
    std::vector<CKadelWrkEvnt*> want;
    for (int i : row.order) want.push_back(s.notes[i]);
    EXPECT_EQ(s.Order(), want) << row.what;
  }
  Scratch s;
  s.Fill({{0, 64, 400}, {100, 60, 900}});
  s.rul.SetRulDataEvnt(2, s.w.Cc(50, 7, 1));  // not a note: binds nothing
  s.rul.SetRulDataEvnt(4, s.notes[0]);
  EXPECT_EQ(s.rul.SortFwdTimeRulDataEvntArray(), 3);
  EXPECT_EQ(s.Order(), (std::vector<CKadelWrkEvnt*>{s.notes[0], s.notes[0], s.notes[1]}));
  EXPECT_EQ(s.rul.SortFwdNoteInfoRulDataEvntArray(10), 0);
  EXPECT_EQ(s.Order().size(), 3u);
}

TEST(KadelRul, FiltersAndTests) {
  Scratch s;
  s.Fill({{100, 60, 50}, {0, 62, 50}, {220, 64, 50}, {221, 65, 50}});
  EXPECT_EQ(s.rul.RmvTimeCmpRulDataEvntArray(120), 3);
  EXPECT_EQ(s.Order(), (std::vector<CKadelWrkEvnt*>{s.notes[0], s.notes[1], s.notes[2]}));

  Scratch dup;
  dup.Fill({{0, 60, 10}, {10, 62, 10}});
  dup.rul.SetRulDataEvnt(2, dup.notes[0]);
  dup.rul.SetRulDataEvnt(4, dup.notes[1]);  // entry 3 stays empty
  EXPECT_EQ(dup.rul.ClearDupRulDataEvntArray(), 2);
  EXPECT_EQ(dup.Order(), (std::vector<CKadelWrkEvnt*>{dup.notes[0], dup.notes[1]}));

  Scratch gap;
  gap.Fill({{0, 60, 100}});
  EXPECT_EQ(gap.rul.GapTimeRulDataEvntArray(0), 0);  // one event
  gap.notes.push_back(gap.w.Note(110, 62, 80, 10));
  gap.rul.SetRulDataEvnt(1, gap.notes.back());
  EXPECT_EQ(gap.rul.GapTimeRulDataEvntArray(10), 0);  // exactly at off time + width
  EXPECT_EQ(gap.rul.GapTimeRulDataEvntArray(11), 1);
  EXPECT_EQ(gap.rul.IntervalKeyRulDataEvntArray(3), 1);
  EXPECT_EQ(gap.rul.IntervalKeyRulDataEvntArray(2), 0);

  CKadelWrkEvnt* found = nullptr;
  EXPECT_EQ(gap.rul.SearchRvsKeyRulDataEvntArray(60, &found), 0);
  EXPECT_EQ(found, gap.notes[0]);
  EXPECT_EQ(gap.rul.SearchFwdTimeRulDataEvntArray(110, &found), 0);
  EXPECT_EQ(found, gap.notes[1]);
  EXPECT_EQ(gap.rul.SearchFwdTimeRulDataEvntArray(111, &found), 0);
  EXPECT_EQ(found, nullptr);
}

TEST(KadelRul, GlobalsNumbersAndLists) {
  Work w;
  for (int i = 0; i < 3; ++i) w.Note(i * 10, 60, 80, 10);
  CKadelRul rul(&w.wrk, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(rul.SetGlobal(7, 1.5), 1);
  EXPECT_DOUBLE_EQ(rul.GetGlobal(7), 1.5);
  EXPECT_DOUBLE_EQ(rul.GetGlobal(6), 0.0);
  EXPECT_DOUBLE_EQ(rul.GetGlobal(12), 0.0);
  const unsigned long first = w.wrk.GetFreeEvntNo();
  EXPECT_EQ(rul.GetFreeEvntNo(), first);
  EXPECT_EQ(rul.GetFreeEvntNo(), first + 1);
  EXPECT_EQ(rul.GetFreeEvntNo(), first + 2);
  CKadelRul none(nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(none.GetFreeEvntNo(), KADEL_NO_EVNT_NO);
  EXPECT_EQ(rul.GetInit(2), nullptr);
  EXPECT_NE(rul.GetInit(1), nullptr);
  auto* a = new CKadelRulSet(&rul, &w.wrk);
  a->SetSetNo(5);
  rul.AddTail(a);
  EXPECT_EQ(rul.GetBySetNo(5), a);
  EXPECT_EQ(rul.GetBySetNo(6), nullptr);
  EXPECT_EQ(rul.GetSetNo(0), 5);
  EXPECT_EQ(rul.GetSetNo(3), 0);
  rul.SetProcNest(1);
  rul.Clear();
  EXPECT_EQ(rul.GetCount(), 0);
  EXPECT_EQ(rul.GetProcNest(), 0);
  EXPECT_DOUBLE_EQ(rul.GetGlobal(7), 0.0);
}

}  // namespace
