/*
 * Checks how a CKadelRul sorts, filters, searches and clears its indexed array of note entries,
 * and how it keeps globals, event numbers, sets and subs. The array tests create notes in a Work,
 * bind them to array indices through Scratch, call one rule method and compare the resulting event
 * pointers with the expected order. Identity rather than value is compared, so notes with equal
 * keys or times stay distinguishable. Many calls change the array in place, so later expectations
 * in a test depend on the earlier ones.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kadel/rules/KadelRul.h"
#include "kadel/rules/KadelRulSub.h"
#include "kadel/tests/WorkFixture.h"
#include "kadel/work/ListAccess.h"

using namespace kadeltest;

namespace {

// A rule on its own Work, plus the notes bound to it in creation order. The order of w and rul
// matters: rul is constructed with the address of w.wrk, so w must be built first and destroyed
// last.
struct Scratch {
  Work w;
  CKadelRul rul{&w.wrk, nullptr, nullptr, nullptr, nullptr};
  std::vector<CKadelWrkEvnt*> notes;
  // Notes as (time, key, gate); entries in the given order.
  void Fill(std::initializer_list<std::tuple<int64_t, int, int64_t>> spec) {
    // Indices restart at 0 on each call while notes keeps growing, so notes[i] matches array entry
    // i only for a single Fill on a fresh Scratch.
    unsigned long i = 0;
    for (auto [time, key, gate] : spec) {
      notes.push_back(w.Note(time, static_cast<BYTE>(key), 80, gate));
      rul.SetRulDataEvnt(i++, notes.back());
    }
  }
  std::vector<CKadelWrkEvnt*> Order() const {
    std::vector<CKadelWrkEvnt*> out;
    const CKadelRulDataEvntArray& a = *const_cast<CKadelRul&>(rul).RulDataEvntArray();
    // A null entry and an entry without an event both read as nullptr, so gaps stay visible in the
    // comparison.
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
    // A fresh scene for each row, because a sort rearranges the array and the tie order depends on
    // the order before it.
    Scratch s;
    // Notes 0 and 2 share key 64 and must keep their order in both key directions. The off times
    // are 400, 1000 and 300, which gives 2, 0, 1.
    s.Fill({{0, 64, 400}, {100, 60, 900}, {200, 64, 100}});
    EXPECT_EQ((s.rul.*row.sort)(), 3) << row.what;
    std::vector<CKadelWrkEvnt*> want;
    for (int i : row.order) want.push_back(s.notes[i]);
    EXPECT_EQ(s.Order(), want) << row.what;
  }
  Scratch s;
  s.Fill({{0, 64, 400}, {100, 60, 900}});
  s.rul.SetRulDataEvnt(2, s.w.Cc(50, 7, 1));  // not a note: binds nothing
  // Index 3 is skipped, so the array has a gap besides the entry that binds nothing. The sort
  // drops both but keeps the repeated note, leaving three.
  s.rul.SetRulDataEvnt(4, s.notes[0]);
  EXPECT_EQ(s.rul.SortFwdTimeRulDataEvntArray(), 3);
  EXPECT_EQ(s.Order(), (std::vector<CKadelWrkEvnt*>{s.notes[0], s.notes[0], s.notes[1]}));
  // A return of 0 here goes with an array that still has its three entries.
  EXPECT_EQ(s.rul.SortFwdNoteInfoRulDataEvntArray(10), 0);
  EXPECT_EQ(s.Order().size(), 3u);
}

// Strings (a note without fingering counts as string 0), signed note information, the time
// order merged into a list that already holds entries, and the readers of the entries.
TEST(KadelRul, StringAndNoteInformationKeysTheMergedOrderAndTheReaders) {
  // Notes 0 to 3 with strings 2, none, 1, 0 and note information 3 of 10, -5, 10, 0.
  auto scene = [](Scratch& s) {
    s.Fill({{0, 64, 10}, {100, 62, 10}, {100, 58, 10}, {200, 60, 10}});
    s.notes[0]->SetFngrInfo(0, 2, 0, 0);
    s.notes[2]->SetFngrInfo(0, 1, 0, 0);
    s.notes[3]->SetFngrInfo(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) s.notes[static_cast<size_t>(i)]->SetNoteInfo(3, std::vector<int>{10, -5, 10, 0}[i]);
  };
  struct Row {
    const char* what;
    // A callable rather than a member pointer, since the note information sorts also take an
    // index.
    std::function<int(CKadelRul&)> sort;
    std::vector<int> order;
  };
  const Row rows[] = {
      {"string up", [](CKadelRul& r) { return r.SortFwdGenRulDataEvntArray(); }, {1, 3, 2, 0}},
      {"string down", [](CKadelRul& r) { return r.SortRvsGenRulDataEvntArray(); }, {0, 2, 1, 3}},
      {"note information up", [](CKadelRul& r) { return r.SortFwdNoteInfoRulDataEvntArray(3); }, {1, 3, 0, 2}},
      {"note information down", [](CKadelRul& r) { return r.SortRvsNoteInfoRulDataEvntArray(3); }, {0, 2, 3, 1}},
  };
  for (const Row& row : rows) {
    Scratch s;
    scene(s);
    EXPECT_EQ(row.sort(s.rul), 4) << row.what;
    std::vector<CKadelWrkEvnt*> want;
    for (int i : row.order) want.push_back(s.notes[static_cast<size_t>(i)]);
    EXPECT_EQ(s.Order(), want) << row.what;
  }

  Scratch s;
  scene(s);
  // Only a note with fingering has a string, however it sorts.
  CKadelWrkEvnt* found = nullptr;
  // Note 1 sorts as string 0 and comes earlier, yet the search must pass it over and return note
  // 3.
  s.rul.SearchFwdGenRulDataEvntArray(0, &found);
  EXPECT_EQ(found, s.notes[3]);
  s.rul.SearchRvsGenRulDataEvntArray(1, &found);
  EXPECT_EQ(found, s.notes[2]);
  // found still holds note 2 here, so the null result shows that a miss overwrites the pointer.
  s.rul.SearchFwdGenRulDataEvntArray(5, &found);
  EXPECT_EQ(found, nullptr);

  // The time order goes into a list that holds a later note and an entry without one.
  CKadelWrkEvnt* other = s.w.Note(100, 60, 80, 10);
  CKadelRulDataList merged;
  merged.AddTail(new CKadelRulDataEvnt(nullptr, 0, other));
  merged.AddTail(new CKadelRulDataEvnt(nullptr, 0));
  // The result counts the whole list: two entries already there plus four merged. At time 100 the
  // key decides, giving 58, 60, 62, and the entry without an event keeps its place right behind
  // other.
  EXPECT_EQ(s.rul.SortFwdTimeRulDataEvntArray(&merged), 6);
  std::vector<CKadelWrkEvnt*> got;
  for (POSITION p = merged.GetHeadPosition(); p;) got.push_back(merged.GetNext(p)->Evnt(0));
  EXPECT_EQ(got, (std::vector<CKadelWrkEvnt*>{s.notes[0], s.notes[2], other, nullptr, s.notes[1], s.notes[3]}));
  zep::kadel::DeleteAll(merged);
  // Read after DeleteAll has run on the list, so the array must not depend on the list's entries.
  // Its own order is unchanged, with a fifth entry that yields no event.
  EXPECT_EQ(s.Order(), (std::vector<CKadelWrkEvnt*>{s.notes[0], s.notes[1], s.notes[2], s.notes[3], nullptr}));

  // Onsets 0, 100, 100, 200: every next one starts before the one before it plus the width.
  EXPECT_EQ(s.rul.IntervalTimeRulDataEvntArray(100), 0);
  EXPECT_EQ(s.rul.IntervalTimeRulDataEvntArray(101), 1);

  // The events of the entries in index order, repeats included; an empty entry is passed over.
  s.rul.SetRulDataEvnt(6, s.notes[0]);
  CKadelEvntList all;
  EXPECT_EQ(s.rul.GetRulDataEvntAll(&all), 0);
  std::vector<CKadelWrkEvnt*> listed;
  for (POSITION p = all.GetHeadPosition(); p;) listed.push_back(all.GetNext(p));
  EXPECT_EQ(listed, (std::vector<CKadelWrkEvnt*>{s.notes[0], s.notes[1], s.notes[2], s.notes[3], s.notes[0]}));
  EXPECT_EQ(s.rul.GetTailElmNoRulDataEvnt(), 6);

  // Taking out the listed events and those of entries without one packs the rest.
  s.rul.SetRulDataEvnt(4, s.w.Cc(0, 7, 1));  // not a note: the entry holds no event
  CKadelEvntList out;
  out.AddTail(s.notes[1]);
  out.AddTail(s.notes[3]);
  // A null list returns 0 and must not empty the array, as the next call still finds three entries
  // to keep.
  EXPECT_EQ(s.rul.ClearExvRulDataEvntArray(nullptr), 0);
  EXPECT_EQ(s.rul.ClearExvRulDataEvntArray(&out), 3);
  EXPECT_EQ(s.Order(), (std::vector<CKadelWrkEvnt*>{s.notes[0], s.notes[2], s.notes[0]}));

  Scratch empty;
  empty.rul.SetRulDataEvnt(2, empty.w.Cc(0, 7, 1));
  CKadelEvntList none;
  // With no event to list the result is 1, against 0 when events were listed.
  EXPECT_EQ(empty.rul.GetRulDataEvntAll(&none), 1);
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(empty.rul.GetTailElmNoRulDataEvnt(), -1);
}

TEST(KadelRul, FiltersAndTests) {
  Scratch s;
  s.Fill({{100, 60, 50}, {0, 62, 50}, {220, 64, 50}, {221, 65, 50}});
  // The window is measured from entry 0, not from the earliest note: 100 + 120 = 220 is still kept
  // and 221 is dropped. The note at 0, before the reference, stays.
  EXPECT_EQ(s.rul.RmvTimeCmpRulDataEvntArray(120), 3);
  EXPECT_EQ(s.Order(), (std::vector<CKadelWrkEvnt*>{s.notes[0], s.notes[1], s.notes[2]}));

  Scratch dup;
  dup.Fill({{0, 60, 10}, {10, 62, 10}});
  dup.rul.SetRulDataEvnt(2, dup.notes[0]);
  dup.rul.SetRulDataEvnt(4, dup.notes[1]);  // entry 3 stays empty
  // The first occurrence of each note survives, and the empty entry goes too.
  EXPECT_EQ(dup.rul.ClearDupRulDataEvntArray(), 2);
  EXPECT_EQ(dup.Order(), (std::vector<CKadelWrkEvnt*>{dup.notes[0], dup.notes[1]}));

  Scratch gap;
  gap.Fill({{0, 60, 100}});
  EXPECT_EQ(gap.rul.GapTimeRulDataEvntArray(0), 0);  // one event
  gap.notes.push_back(gap.w.Note(110, 62, 80, 10));
  gap.rul.SetRulDataEvnt(1, gap.notes.back());
  EXPECT_EQ(gap.rul.GapTimeRulDataEvntArray(10), 0);  // exactly at off time + width
  EXPECT_EQ(gap.rul.GapTimeRulDataEvntArray(11), 1);
  // The keys are 2 apart and the width is exclusive: 2 is below 3 but not below 2.
  EXPECT_EQ(gap.rul.IntervalKeyRulDataEvntArray(3), 1);
  EXPECT_EQ(gap.rul.IntervalKeyRulDataEvntArray(2), 0);

  CKadelWrkEvnt* found = nullptr;
  EXPECT_EQ(gap.rul.SearchRvsKeyRulDataEvntArray(60, &found), 0);
  EXPECT_EQ(found, gap.notes[0]);
  EXPECT_EQ(gap.rul.SearchFwdTimeRulDataEvntArray(110, &found), 0);
  EXPECT_EQ(found, gap.notes[1]);
  // The return value is 0 for a hit and a miss alike; only the pointer tells them apart.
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
  // The rule starts at the work's free number and then counts on by itself, although no event is
  // added between the calls.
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
  // GetSetNo goes by position, unlike GetBySetNo, and gives 0 past the last set.
  EXPECT_EQ(rul.GetSetNo(0), 5);
  EXPECT_EQ(rul.GetSetNo(3), 0);
  auto* sub = new CKadelRulSub(&rul, &w.wrk);
  sub->SetSubNo(3);
  rul.AddSubTail(sub);
  EXPECT_EQ(rul.GetBySubNo(3), sub);
  EXPECT_EQ(rul.GetBySubNo(4), nullptr);
  rul.SetRulDataEvnt(2, w.Note(50, 60, 80, 10));
  // Gives Clear a changed flag to reset. The init object itself survives Clear, as it is read
  // again afterwards.
  rul.GetInit(1)->SetProcNestFlag(1);
  rul.SetProcNest(1);
  rul.Clear();
  EXPECT_EQ(rul.GetCount(), 0);
  EXPECT_EQ(rul.GetSubCount(), 0);
  EXPECT_EQ(rul.RulDataEvntArray()->GetSize(), 0);
  EXPECT_EQ(rul.GetInit(1)->GetProcNestFlag(), 0);
  EXPECT_EQ(rul.GetProcNest(), 0);
  EXPECT_DOUBLE_EQ(rul.GetGlobal(7), 0.0);
}

}  // namespace
