/*
 * Builds operand lists, events, arrays and parameters by hand and checks what the rule data
 * classes compute from them. Most tests put notes into a Work, hand its work list to a
 * CKadelRulSet and make one of them current with SetWrkEvnt; event data then resolves relative to
 * that event, directly or through a chain of base data. Values are computed when GetData is
 * called, so a test can change the list or the event and read again. Data built with a null set
 * covers what needs no events.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kadel/rules/KadelRul.h"
#include "kadel/rules/KadelRulData.h"
#include "kadel/rules/KadelRulSet.h"
#include "kadel/tests/WorkFixture.h"

using namespace kadeltest;

namespace {

// Element builders for hand-made operand lists.
CKadelRulElm* Num(double v, unsigned char op = RULOP_NONE, int plus = 1) {
  // SetSign stores the operator that follows this operand, not one before it, while plus 0 negates
  // the operand itself.
  auto* e = new CKadelRulElm;
  e->SetData(v);
  e->SetSign(op);
  e->SetPlus(plus);
  return e;
}

CKadelRulElm* Group(std::initializer_list<CKadelRulElm*> elms, unsigned char op = RULOP_NONE, int plus = 1) {
  auto* e = new CKadelRulElm;
  auto* list = new CKadelRulElmList;
  for (auto* x : elms) list->AddTail(x);
  e->SetRulElmList(list);
  e->SetSign(op);
  e->SetPlus(plus);
  return e;
}

TEST(KadelRulDataVal, EvaluatesStrictlyLeftToRightWithGroups) {
  struct Row {
    const char* what;
    std::vector<CKadelRulElm*> elms;
    double value;
  };
  std::vector<Row> rows;
  // No operator binds tighter than another: 2+3 gives 5, then 5*4 gives 20. Only a group changes
  // the order, as the next row shows with 2+12.
  rows.push_back({"2+3*4", {Num(2, RULOP_PLUS), Num(3, RULOP_TIMES), Num(4)}, 20});
  rows.push_back({"2+(3*4)", {Num(2, RULOP_PLUS), Group({Num(3, RULOP_TIMES), Num(4)})}, 14});
  rows.push_back({"-(1+2)", {Group({Num(1, RULOP_PLUS), Num(2)}, RULOP_NONE, 0)}, -3});
  // The 5 carries no operator, so the 7 has nothing to join it and is dropped. The 7's own plus
  // still counts and joins the 1: 5+1 = 6.
  rows.push_back({"an operand after no operator is ignored", {Num(5), Num(7, RULOP_PLUS), Num(1)}, 6});
  rows.push_back({"3*-2", {Num(3, RULOP_TIMES), Num(2, RULOP_NONE, 0)}, -6});
  // Grouping from the right would give 4 here; from the left it is 2/2 = 1.
  rows.push_back({"8/4/2", {Num(8, RULOP_DIVIDE), Num(4, RULOP_DIVIDE), Num(2)}, 1});
  rows.push_back({"empty", {}, 0});
  for (Row& row : rows) {
    CKadelRulDataVal v(nullptr, 1);
    for (auto* e : row.elms) v.RulElmList()->AddTail(e);
    EXPECT_DOUBLE_EQ(v.GetData(), row.value) << row.what;
  }
  CKadelRulDataVal v(nullptr, 2);
  v.SetData(4.5);
  EXPECT_DOUBLE_EQ(v.GetData(), 4.5);
  // A plain number is kept as a list of one operand, so GetData has a single way to evaluate.
  EXPECT_EQ(v.RulElmList()->GetCount(), 1);
}

TEST(KadelRulDataEvnt, RelationsAndMembersOfBoundEvents) {
  Work w;
  auto* a = w.Note(0, 60, 70, 480);
  auto* b = w.Note(480, 64, 90, 240);
  // The control change at 100 lies between the notes at 0 and 480, so the relations below must
  // step over it to get from b to a.
  auto* cc = w.Cc(100, 7, 100);
  a->SetFngrInfo(3, 2, 1, 0);
  b->SetFngrInfo(5, 2, 4, 0);
  w.wrk.Renumber();
  CKadelRul rul(&w.wrk, nullptr, nullptr, nullptr, nullptr);
  CKadelRulSet set(&rul, &w.wrk);
  // The set number is also the index under which errors are marked on an event, hence GetErr(7)
  // below.
  set.SetSetNo(7);
  set.SetWrkEvnt(b);
  CKadelRulDataEvnt* self = set.ThisDataEvnt();
  EXPECT_EQ(self->Evnt(1), b);
  CKadelRulDataEvnt pre(&set, 1, self, RULELM_PRE);
  CKadelRulDataEvnt next(&set, 2, self, RULELM_NEXT);
  CKadelRulDataEvnt wrkPre(&set, 3, self, RULELM_WRKPRE);
  EXPECT_EQ(pre.Evnt(1), a);
  EXPECT_EQ(wrkPre.Evnt(1), a);
  EXPECT_EQ(pre.GetNote(), 60);
  EXPECT_EQ(pre.GetVelo(), 70);
  EXPECT_EQ(pre.GetGateTime(), 480);
  EXPECT_EQ(pre.GetPos(), 3);
  EXPECT_EQ(b->GetErr(7), 0);
  // The last note of its string has no next: the value reads 0 and the current event is marked.
  EXPECT_EQ(next.Evnt(0), nullptr);
  // Looking up the missing event with Evnt(0) leaves no mark; reading a member through it, as
  // GetTime does, sets one.
  EXPECT_EQ(b->GetErr(7), 0);
  EXPECT_EQ(next.GetTime(), 0);
  EXPECT_EQ(b->GetErr(7), 1);
  EXPECT_EQ(next.GetWrkEvntNo(0), KADEL_NO_EVNT_NO);

  CKadelRulDataEvnt plain(&set, 4);
  plain.SetEvnt(cc);  // not a note: binds nothing
  EXPECT_EQ(plain.Evnt(0), nullptr);
  plain.SetEvnt(a);
  EXPECT_EQ(plain.Evnt(0), a);
  // The neighbour in the work list is b, not the control change that comes right after a in time.
  EXPECT_EQ(plain.GetWrkNextWrkEvntNo(0), b->GetEvntNo());

  // A hand-made loop of bases still ends.
  CKadelRulDataEvnt x(&set, 5), y(&set, 6);
  // Each one names the other as its base, so following the bases never meets a real event. Evnt
  // must give up with null, and Reaches reports that x leads back to itself through y.
  x.SetDataEvnt(&y, RULELM_EVNT);
  y.SetDataEvnt(&x, RULELM_EVNT);
  EXPECT_EQ(x.Evnt(0), nullptr);
  EXPECT_EQ(x.Reaches(&x), 1);
}

TEST(KadelRulDataVal, ReadsEventMembersOfTheSet) {
  Work w;
  auto* a = w.Note(960, 62, 88, 300);
  a->NewProbArray();
  a->SetProb(404, 0.25);
  CKadelRulSet set(nullptr, &w.wrk);
  set.SetWrkEvnt(a);
  CKadelRulDataVal v(&set, 1);
  struct Row {
    unsigned char type;
    double k;
    double value;
  };
  // k matters only for RULELM_PROB, where the element's number picks the recorded entry, here 404;
  // the other members are read without it.
  const Row rows[] = {{RULELM_TIME, 0, 960}, {RULELM_DUR, 0, 300}, {RULELM_KEY, 0, 62},
                      {RULELM_VELO, 0, 88},  {RULELM_PROB, 404, 0.25}};
  for (const Row& row : rows) {
    // Evaluation starts at the first operand, so one left from the previous row would come before
    // the member under test.
    v.ClearRulElmList();
    auto* e = new CKadelRulElm;
    e->SetRulData(set.ThisDataEvnt());
    e->SetDataType(row.type);
    e->SetData(row.k);
    v.RulElmList()->AddTail(e);
    EXPECT_DOUBLE_EQ(v.GetData(), row.value) << static_cast<int>(row.type);
  }
  // "(1 - p) * (1 - p)" over the recorded probability.
  v.ClearRulElmList();
  // Builds a new element per call, because both groups need one of their own in their lists.
  auto prob = [&] {
    auto* e = new CKadelRulElm;
    e->SetRulData(set.ThisDataEvnt());
    e->SetDataType(RULELM_PROB);
    e->SetData(404);
    return e;
  };
  // With p = 0.25 each group gives 0.75, and the operator on the first group multiplies them: 0.75
  // * 0.75 = 0.5625.
  v.RulElmList()->AddTail(Group({Num(1, RULOP_MINUS), prob()}, RULOP_TIMES));
  v.RulElmList()->AddTail(Group({Num(1, RULOP_MINUS), prob()}));
  EXPECT_DOUBLE_EQ(v.GetData(), 0.5625);

  EXPECT_EQ(v.GetExv(), 1);  // empty lists
  EXPECT_EQ(v.GetInv(), 1);
  a->NewExvArray();
  a->SetExv(3, 1);
  v.AddExvNo(5);
  v.AddExvNo(3);
  // One listed number that is set on the event is enough for 0: 5 is not set, but 3 is.
  EXPECT_EQ(v.GetExv(), 0);
  v.AddInvNo(9);
  // The other list works the opposite way once it has entries: 9 alone is not set and gives 0, and
  // adding 3, which is set, gives 1.
  EXPECT_EQ(v.GetInv(), 0);
  v.AddInvNo(3);
  EXPECT_EQ(v.GetInv(), 1);
}

TEST(KadelRulDataAry, ArrayTextsAndReservedNumbers) {
  Work w;
  std::vector<CKadelWrkEvnt*> notes;
  for (int i = 0; i < 15; ++i) notes.push_back(w.Note(i * 10, 60, 80, 10));
  CKadelRulDataAry ary(nullptr, 1);
  EXPECT_EQ(ary.GetData(), "0{}");
  // Entries are set out of order on purpose; the text lists them by index. Deleting entry 1 does
  // not move entry 2 down, which is why index 2 is still taken at the end of the test.
  ary.SetDataEvnt(0, notes[10]);
  ary.SetDataEvnt(2, notes[14]);
  ary.SetDataEvnt(1, notes[3]);
  ary.SetDataEvnt(1, nullptr);  // deletes entry 1
  EXPECT_EQ(ary.GetData(), "2{:w10, :w14}");
  EXPECT_EQ(ary.GetCount(), 2);
  // The entries' events, in index order, replace what the list held.
  CKadelEvntList events;
  events.AddTail(notes[5]);
  ary.GetEvntList(&events);
  ASSERT_EQ(events.GetCount(), 2);
  EXPECT_EQ(events.GetHead(), notes[10]);
  EXPECT_EQ(events.GetTail(), notes[14]);
  CKadelRulDataAry copy(nullptr, 2);
  copy.CopyFrom(ary);
  EXPECT_EQ(copy.GetData(), "2{:w10, :w14}");
  CKadelRulDataEvnt taken(nullptr, 2);
  EXPECT_EQ(ary.SetDataEvnt(&taken), 0);  // index 2 is occupied: refused, not taken over
}

TEST(KadelRulDataVAry, ReservesNumbersFromTheParentContainer) {
  Work w;
  for (int i = 0; i < 3; ++i) w.Note(i * 10, 60, 80, 10);
  CKadelRul parent(&w.wrk, nullptr, nullptr, nullptr, nullptr);
  CKadelRul rul(&w.wrk, nullptr, nullptr, nullptr, nullptr);
  rul.SetRul(&parent);
  CKadelRulSet set(&rul, &w.wrk);
  // Asking for the free number does not use it up: the array's first entry gets this same number.
  const unsigned long first = w.wrk.GetFreeEvntNo();
  CKadelRulDataVAry vary(&set, 1);
  vary.SetData(3);
  CString expected;
  expected.Format("3{:w%d, :w%d, :w%d}", static_cast<int>(first), static_cast<int>(first + 1),
                  static_cast<int>(first + 2));
  EXPECT_EQ(vary.GetData(), expected);
  CKadelRulDataVAry orphan(nullptr, 2);
  // Without a set there is no work list to take numbers from, so SetData(2) below reserves nothing
  // and the text stays empty.
  EXPECT_EQ(orphan.GetFreeEvntNo(), KADEL_NO_EVNT_NO);
  orphan.SetData(2);
  EXPECT_EQ(orphan.GetData(), "0{}");
}

TEST(KadelRulDataIn, ParametersPassValuesTextsAndEvents) {
  CKadelRulDataStr text(nullptr, 1);
  CKadelRulDataIn in(nullptr, 1);
  // The cast picks the overload that binds the target data; the overload taking an element passes
  // a value through to it.
  in.SetData(static_cast<CKadelRulData*>(&text));
  struct Row {
    double value;
    int plus;
    const char* str;
    const char* got;
  };
  // A number reaches a text target as a whole number, so 2.9 becomes "2", and plus 0 puts a minus
  // before it. A string on the element is used instead of its number and keeps its quotes.
  const Row rows[] = {{5, 1, "", "5"}, {5, 0, "", "-5"}, {2.9, 1, "", "2"}, {0, 1, "\"a b\"", "\"a b\""}};
  for (const Row& row : rows) {
    CKadelRulElm e;
    e.SetData(row.value);
    e.SetPlus(row.plus);
    e.SetStrData(row.str);
    EXPECT_EQ(in.SetData(&e), 0);
    EXPECT_EQ(text.GetData(), row.got);
  }
  CKadelRulDataVal val(nullptr, 2);
  CKadelRulDataIn toVal(nullptr, 2);
  toVal.SetData(static_cast<CKadelRulData*>(&val));
  CKadelRulElm minusThree;
  minusThree.SetData(3);
  minusThree.SetPlus(0);
  EXPECT_EQ(toVal.SetData(&minusThree), 0);
  EXPECT_DOUBLE_EQ(val.GetData(), -3);

  CKadelRulDataOut out(nullptr, 1);
  // An out parameter runs the other way: the bound val is the source, and its -3 is written to the
  // data the element refers to.
  out.SetData(static_cast<CKadelRulData*>(&val));
  CKadelRulDataVal caller(nullptr, 9);
  CKadelRulElm target;
  target.SetRulData(&caller);
  EXPECT_EQ(out.SetData(&target), 0);
  EXPECT_DOUBLE_EQ(caller.GetData(), -3);
  CKadelRulElm wrongKind;
  wrongKind.SetRulData(&text);
  // A text cannot take a value, so the call reports 1, as it does for a null element. The cast on
  // that null is needed to choose between the pointer overloads.
  EXPECT_EQ(out.SetData(&wrongKind), 1);
  EXPECT_EQ(out.SetData(static_cast<CKadelRulElm*>(nullptr)), 1);
}

}  // namespace
