/*
 * These tests drive the range list that splits one piece of work by time, with a small phrase as
 * input. A manager starts with one range over everything. Its ranges are set, added or edited,
 * Devide gives each range its own copy of work, expression and rules, and Merge and MergeWrk carry
 * results back into the main data. Merging therefore needs a division first, and it relies on
 * events, tracks, blocks and rule sets having the same numbers in the copies as in the main data.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kadel/rules/KadelRulSet.h"
#include "kadel/shell/KadelTimeMgr.h"
#include "kadel/tests/WorkFixture.h"

using kadeltest::Keys;
using kadeltest::Times;
using kadeltest::Work;

namespace {

// The main work data of a phrase, its expression skeleton and its rule object.
struct Phrase {
  // Must stay declared before rul, whose initialiser takes the address of w.wrk; members are built
  // in declaration order.
  Work w;
  CKadelExp exp;
  CKadelRul rul{&w.wrk, nullptr, nullptr, nullptr, nullptr};
  Phrase() {
    w.Beat(1, 4, 4);
    // Five notes 480 ticks apart with keys 60 to 64, so a range's share can be told by its times
    // alone.
    for (int64_t t : {0, 480, 960, 1440, 1920}) w.Note(t, BYTE(60 + t / 480), 90, 240);
    // The expression's track and block take the numbers of the work's, because the two trees are
    // matched by number and not by pointer.
    auto* trk = new CKadelExpTrk(&exp, w.trk->GetTrkNo(), 0, 0);
    exp.AddTail(trk);
    trk->AddTail(new CKadelExpBlk(trk, w.blk->GetBlkNo()));
  }
};

std::vector<std::string> Lines(CStringList& list) {
  std::vector<std::string> out;
  for (POSITION p = list.GetHeadPosition(); p;) out.push_back(list.GetNext(p).str());
  return out;
}

TEST(KadelTimeMgr, OneRangeOverTheWholeSongAtFirst) {
  Phrase p;
  CKadelTimeMgr mgr(&p.w.wrk, &p.exp, &p.rul);
  ASSERT_EQ(mgr.GetCount(), 1);
  // Preset to values the first range cannot have, so the checks below show that Get really wrote
  // each output.
  int64_t start = -1, end = -1;
  int type = -1;
  CString file("x");
  ASSERT_EQ(mgr.Get(0, &start, &end, &type, &file), 0);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, INT64_MAX);
  EXPECT_EQ(type, 0);
  EXPECT_TRUE(file.IsEmpty());
  EXPECT_EQ(mgr.Get(1, &start, &end, &type, &file), 1);
  EXPECT_EQ(start, 0);  // outputs cleared first
  EXPECT_EQ(mgr.Get(0, nullptr, &end, &type, &file), 1);

  // The calls run while the array is being filled, in the order written. The four refused ones see
  // a single range, and the last insert needs the range that "add tail" has just made at index 1.
  struct Case {
    const char* what;
    int result, expected;
  } cases[] = {
      {"insert before 5", mgr.InsertBefore(5, 0, 1, 0, ""), 1},
      {"insert after -1", mgr.InsertAfter(-1, 0, 1, 0, ""), 1},
      {"set 3", mgr.Set(3, 0, 1, 0, ""), 1},
      {"remove 2", mgr.Remove(2), 1},
      {"add tail", mgr.AddTail(960, 1920, 1, "g.rul"), 0},
      {"insert before 1", mgr.InsertBefore(1, 480, 960, 0, "a.rul"), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  // Three ranges: the refused calls changed nothing, and the insert before 1 pushed 960-1920 to
  // index 2, leaving 480-960 at index 1.
  ASSERT_EQ(mgr.GetCount(), 3);
  ASSERT_EQ(mgr.Get(1, &start, &end, &type, &file), 0);
  EXPECT_EQ(start, 480);
  EXPECT_EQ(file, "a.rul");
  CKadelTimeInfo* info = nullptr;
  // An index out of range still returns 0 here, so a caller has to test the pointer and not the
  // result.
  EXPECT_EQ(mgr.GetTimeInfo(9, &info), 0);
  EXPECT_EQ(info, nullptr);
  // Clearing goes back to a single range, not to an empty list.
  mgr.Clear();
  EXPECT_EQ(mgr.GetCount(), 1);
}

TEST(KadelTimeMgr, RangesTakeTheirShareOfTheWork) {
  Phrase p;
  CKadelTimeMgr mgr(&p.w.wrk, &p.exp, &p.rul);
  // The ranges meet at 1440: that note belongs to the second range, the one at 0 to neither.
  ASSERT_EQ(mgr.Set(0, 480, 1440, 0, ""), 0);
  ASSERT_EQ(mgr.AddTail(1440, 2400, 1, "g.rul"), 0);
  ASSERT_EQ(mgr.Devide(), 0);
  CKadelTimeInfo* first = nullptr;
  mgr.GetTimeInfo(0, &first);
  ASSERT_NE(first, nullptr);
  // The start is in, the end is not; the conductor comes whole.
  CKadelWrkTrk* trk = first->Wrk()->GetTrk(p.w.trk->GetTrkNo());
  ASSERT_NE(trk, nullptr);
  EXPECT_EQ(Times(trk->GetBlkAt(0)->GetEvntList()), (std::vector<int64_t>{480, 960}));
  EXPECT_EQ(first->Wrk()->GetMeasBlk()->GetCount(), p.w.meas->GetCount());
  EXPECT_FALSE(first->StrWrkList()->IsEmpty());
  // Events keep their numbers, so results find their way back.
  CKadelWrkEvnt* copy = trk->GetBlkAt(0)->GetEvntList()->GetHead();
  CKadelWrkEvnt* original = nullptr;
  ASSERT_TRUE(p.w.wrk.GetEvntInEvntPosArray(copy->GetEvntNo(), &original));
  EXPECT_EQ(original->GetTime(), 480);
  // The expression skeleton is linked to the range's own work.
  CKadelExpTrk* etrk = first->Exp()->GetPtrByNo(p.w.trk->GetTrkNo());
  ASSERT_NE(etrk, nullptr);
  EXPECT_EQ(etrk->GetWrkTrkPtr(), trk);
  EXPECT_EQ(etrk->GetPtrByIndex(0)->GetWrkBlkPtr(), trk->GetBlkAt(0));

  // A range that is empty cannot divide, and stops the walk.
  ASSERT_EQ(mgr.InsertAfter(0, 960, 960, 0, ""), 0);
  // The new range runs from 960 to 960; start equal to end is enough to make the whole division
  // return 1.
  EXPECT_EQ(mgr.Devide(), 1);
}

TEST(KadelTimeMgr, ResultsMergeBackInRangeOrder) {
  Phrase p;
  auto* set = new CKadelRulSet(&p.rul, &p.w.wrk);
  set->SetSetNo(2);
  p.rul.AddTail(set);
  // The out array is made before any SetOut, here on the main note and in the loop on each range's
  // copy.
  p.w.blk->GetEvntList()->GetHead()->NewOutArray();
  CKadelTimeMgr mgr(&p.w.wrk, &p.exp, &p.rul);
  ASSERT_EQ(mgr.Set(0, 0, 960, 0, ""), 0);
  ASSERT_EQ(mgr.AddTail(960, 2400, 0, ""), 0);
  ASSERT_EQ(mgr.Devide(), 0);
  // Plays the part of a rule run: each range gets a text line, an empty line, an output value and
  // fingering. Its own rule set is given number 2 like the main one, since SetOut files the value
  // under that number.
  for (int i = 0; i < 2; ++i) {
    CKadelTimeInfo* r = nullptr;
    mgr.GetTimeInfo(i, &r);
    CStringList* texts = r->Exp()->GetPtrByIndex(0)->GetPtrByIndex(0)->GetEvntStrListPtr();
    texts->AddTail(CString(i == 0 ? "first range" : "second range"));
    texts->AddTail(CString(""));
    auto* own = new CKadelRulSet(r->Rul(), r->Wrk());
    own->SetSetNo(2);
    r->Rul()->AddTail(own);
    CKadelWrkEvnt* e = r->Wrk()->GetTrk(p.w.trk->GetTrkNo())->GetBlkAt(0)->GetEvntList()->GetHead();
    e->NewOutArray();
    e->SetOut(set->GetSetNo(), 7 + i);
    e->SetFngrInfo(3, 2, 1, 0);
  }
  // Merge has to replace the main list, so this line must be gone afterwards, and so must the
  // empty lines of the ranges.
  p.exp.GetPtrByIndex(0)->GetPtrByIndex(0)->GetEvntStrListPtr()->AddTail(CString("stale"));
  ASSERT_EQ(mgr.Merge(0), 0);
  EXPECT_EQ(Lines(*p.exp.GetPtrByIndex(0)->GetPtrByIndex(0)->GetEvntStrListPtr()),
            (std::vector<std::string>{"first range", "second range"}));
  // Zeroed first, so that the generation of 2 read at the end can only come from the merge with
  // the flag set.
  p.w.blk->GetEvntList()->GetHead()->SetFngrInfo(0, 0, 0, 0);
  ASSERT_EQ(mgr.MergeWrk(0), 0);
  CKadelWrkEvnt* firstNote = p.w.blk->GetEvntList()->GetHead();
  EXPECT_EQ(firstNote->GetOut(set->GetSetNo()), 7);
  EXPECT_EQ(firstNote->GetFngrInfo()->GetGen(), 0);  // fingering only when asked
  ASSERT_EQ(mgr.MergeWrk(1), 0);
  EXPECT_EQ(firstNote->GetFngrInfo()->GetGen(), 2);
}

TEST(KadelTimeMgr, EditKeepsNamedRangesAndDropsTheRest) {
  Phrase p;
  CKadelTimeMgr mgr(&p.w.wrk, &p.exp, &p.rul);
  mgr.AddTail(960, 1920, 0, "");
  mgr.AddTail(1920, 2400, 0, "");
  CKadelTimeInfo* second = nullptr;
  mgr.GetTimeInfo(1, &second);
  CKadelTimeDataList records;
  CKadelTimeData keep(second);
  // The list holds addresses of local objects, so records must not be used after them.
  records.AddTail(&keep);
  int changed = 0;
  ASSERT_EQ(mgr.Edit(&records, &changed), 0);
  EXPECT_EQ(changed, 1);  // two ranges went, though nothing was edited
  ASSERT_EQ(mgr.GetCount(), 1);
  CKadelTimeInfo* left = nullptr;
  mgr.GetTimeInfo(0, &left);
  // The surviving range is the same object, not a rebuilt one, so pointers to it stay valid across
  // Edit.
  EXPECT_EQ(left, second);

  // A record built from a range stands for that range and changes it once marked as edited; a
  // default one has no range behind it and becomes a new one.
  CKadelTimeData edited(second), fresh;
  edited.SetEdit(1);
  edited.SetTimeS(0);
  edited.SetTimeE(960);
  fresh.SetTimeS(960);
  fresh.SetTimeE(2400);
  fresh.SetRulType(1);
  records.RemoveAll();
  records.AddTail(&edited);
  records.AddTail(&fresh);
  ASSERT_EQ(mgr.Edit(&records, &changed), 0);
  EXPECT_EQ(changed, 1);
  ASSERT_EQ(mgr.GetCount(), 2);
  int64_t start = 0, end = 0;
  int type = 0;
  CString file;
  mgr.Get(1, &start, &end, &type, &file);
  EXPECT_EQ(start, 960);
  EXPECT_EQ(type, 1);
  CStringList none;
  mgr.Edit(nullptr, &changed);
  EXPECT_EQ(changed, 1);  // untouched without records
}

TEST(KadelTimeMgr, RangeLines) {
  Phrase p;
  // Phrase sets a beat for measure 1 only, while the range's end is asked for in measure 12.
  for (DWORD m = 2; m <= 12; ++m) p.w.Beat(m, 4, 4);
  CKadelTimeMgr mgr(&p.w.wrk, &p.exp, &p.rul);
  int64_t at = 0;
  p.w.wrk.GetEvntTime(12, 3, 240, &at);
  mgr.Set(0, 0, at, 1, "g.rul");
  mgr.AddTail(at, at, 0, "");
  CKadelTimeInfo* r = nullptr;
  mgr.GetTimeInfo(0, &r);
  // Divides this one range directly. The manager's Devide would return 1, as the second range is
  // empty.
  r->Devide();
  CStringList lines;
  ASSERT_EQ(mgr.GetInfoStrList(lines), 0);
  const std::vector<std::string> got = Lines(lines);
  ASSERT_EQ(got.size(), 2u);
  DWORD m = 0, b = 0, t = 0;
  r->Wrk()->GetEvntMeas(0, &m, &b, &t);
  char head[32];
  // Positions are right-aligned in 11 columns, with beats of two digits and ticks of three: 1/1/0
  // becomes "1/01/000" after three spaces.
  std::snprintf(head, sizeof head, "%11s", (std::to_string(m) + "/" + (b < 10 ? "0" : "") + std::to_string(b) + "/" +
                                            (t < 100 ? (t < 10 ? "00" : "0") : "") + std::to_string(t))
                                               .c_str());
  const std::string general = "\x94\xC4\x97p", guitar = "\xB7\xDE\xC0\xB0";
  // The range number is joined with + because a digit written straight after a hex escape would be
  // read as part of it.
  EXPECT_EQ(got[0], std::string("\x8E\x9E\x8A\xD4\x94\xCD\x88\xCD") + "1  " + head + " \x81` " + "  12/03/240" + "  " +
                        guitar + "  \xCC\xA7\xB2\xD9\x96\xBC = g.rul  create = 0");
  // A range whose start is not below its end has no time part.
  EXPECT_EQ(got[1].substr(0, 13), std::string("\x8E\x9E\x8A\xD4\x94\xCD\x88\xCD") + "2    ");
  (void)general;
}

}  // namespace
