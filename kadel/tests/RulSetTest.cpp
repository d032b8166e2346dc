/*
 * Feeds rule text to sets and subroutines, checks whether Load accepts it (0) or refuses it (1),
 * then binds notes, runs the statements and reads the variables and the probability back.
 * Statements named CKadelSrchBreak and CKadelSrchValMore are made as small doubles, entered by
 * name from a global object ahead of the tests. Each double that runs adds its name and number to
 * one shared log, so a test that checks the order has to empty the log before its Search.
 * Subroutine tests share one text, number 10, which must be in the container before a set that
 * calls it is loaded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kadel/rules/KadelRul.h"
#include "kadel/rules/KadelRulSet.h"
#include "kadel/rules/KadelRulSub.h"
#include "kadel/rules/KadelRulUtil.h"
#include "kadel/rules/KadelSrchUtil.h"
#include "kadel/rules/RulTexts.h"
#include "kadel/shell/KadelErr.h"
#include "kadel/tests/ExprFixture.h"
#include "kadel/tests/WorkFixture.h"

using namespace kadeltest;

namespace {

// Statement doubles with the search functions' contract: "Break" sets the set's break flag when
// its value is 0; "ValMore" writes 1 to its output when the first value is above the second.
double ValueOf(CKadelRulElm* e) {
  // GetData is called on a list, so the element is copied into a list of one. The value has to be
  // taken before ClearList empties that list.
  CKadelRulElmList one;
  auto* copy = new CKadelRulElm;
  copy->CopyFrom(*e);
  one.AddTail(copy);
  const double v = CKadelRulDataVal::GetData(&one);
  CKadelRulElm::ClearList(&one);
  return v;
}

// Log shared by the statement doubles in this namespace. An entry is a short name plus the
// statement number, such as "more1" or "break2". It carries over from test to test until cleared.
std::vector<std::string> g_ran;

// Search returns 0 even when it breaks; the stop travels only through the set's flag. The breaking
// statement therefore still appears in the log, and the ones after it do not.
class Break : public CKadelSrchEvnt {
 public:
  Break(CKadelRulSet* set, unsigned long no, CKadelRulElm* a) : CKadelSrchEvnt(set, no) { m_a.CopyFrom(*a); }
  int Search() override {
    g_ran.push_back("break" + std::to_string(GetEvntNo()));
    if (ValueOf(&m_a) == 0) GetRulSet()->SetBreak(1);
    return 0;
  }
  // The list receives the address of the member, not a copy. A caller must not delete the entry or
  // use it after this statement is gone.
  void GetRulElmList(CKadelRulElmList& list) const override { list.AddTail(const_cast<CKadelRulElm*>(&m_a)); }
  CString GetClassName() const override { return "CKadelSrchBreak"; }

 private:
  CKadelRulElm m_a;
};

class ValMore : public CKadelSrchEvnt {
 public:
  ValMore(CKadelRulSet* set, unsigned long no, CKadelRulElm* a, CKadelRulElm* b, CKadelRulElm* out)
      : CKadelSrchEvnt(set, no) {
    m_a.CopyFrom(*a);
    m_b.CopyFrom(*b);
    m_out.CopyFrom(*out);
  }
  int Search() override {
    g_ran.push_back("more" + std::to_string(GetEvntNo()));
    // The double's own copy of the output element still leads to the set's variable, so writing
    // here changes what later statements read. The cast is unchecked, so the output must name a
    // value variable. Equal values give 0: key 64 against 64 is not "more".
    static_cast<CKadelRulDataVal*>(m_out.RulData())->SetData(ValueOf(&m_a) > ValueOf(&m_b) ? 1 : 0);
    return 0;
  }
  void GetRulElmList(CKadelRulElmList& list) const override {
    // Inputs first, then the output, in the order of the call's arguments.
    for (const CKadelRulElm* e : {&m_a, &m_b, &m_out}) list.AddTail(const_cast<CKadelRulElm*>(e));
  }
  CString GetClassName() const override { return "CKadelSrchValMore"; }

 private:
  CKadelRulElm m_a, m_b, m_out;
};

struct Doubles {
  Doubles() {
    // The makers index the argument array without looking at its length, so the argument count has
    // to be checked before they are called. The cast gives the lambda the base pointer as its
    // return type; without it the deduced type would be Break*.
    CKadelSrchUtil::Enter("CKadelSrchBreak", [](CKadelRulSet* s, unsigned long n, CKadelRulElm* const* a) {
      return static_cast<CKadelSrchEvnt*>(new Break(s, n, a[0]));
    });
    CKadelSrchUtil::Enter("CKadelSrchValMore", [](CKadelRulSet* s, unsigned long n, CKadelRulElm* const* a) {
      return static_cast<CKadelSrchEvnt*>(new ValMore(s, n, a[0], a[1], a[2]));
    });
  }
};
// Exists for its constructor alone: text naming either function can only produce a double once
// this object has been built.
const Doubles g_doubles;

int LoadText(CKadelRulSet& set, std::initializer_list<const char*> lines) {
  CStringList list;
  for (const char* l : lines) list.AddTail(CString(l));
  return set.Load(list);
}

TEST(KadelRulSet, PhaseOneAndTwoAcceptAndReject) {
  struct Row {
    const char* what;
    std::vector<const char*> lines;
    int rc;
  };
  // Two rules are easy to confuse here. A value line may read only what stands above it, while a
  // function's input may be declared further down, as _val9 is. An argument with & declares its
  // variable, so an earlier #val3 makes &_val3 a duplicate. For numbers, 9999 is the last one
  // accepted and 10000 is refused. 4294967297 is 2^32 + 1, which would turn into a harmless
  // looking 1 if cut to 32 bits.
  const Row rows[] = {
      {"blank and comment lines", {"  ; only a comment", "", "\t"}, 0},
      {"set, name, dir, values", {"#set:5", "#name:choLong", "#dir:3", "#val1:2+3*4", "#val2:(_val1-2)/5"}, 0},
      {"direction 4", {"#set:5", "#dir:4"}, 1},
      {"a line without #", {"#set:5", "val1:1"}, 1},
      {"value declared twice", {"#set:5", "#val3:1", "#val3:2"}, 1},
      {"value read before its declaration", {"#set:5", "#val1:_val5", "#val5:1"}, 1},
      {"value reading itself", {"#set:5", "#val3:_val3+1"}, 1},
      {"event member values", {"#set:5", "#evnt1:_thisEvnt.WrkPre", "#val1:_evnt1.Velo+_thisEvnt.Prob404"}, 0},
      {"an event is not a value", {"#set:5", "#val1:_thisEvnt.Next"}, 1},
      {"event based on itself", {"#set:5", "#evnt1:_evnt1.Next"}, 1},
      {"event based on a later one", {"#set:5", "#evnt1:_evnt2", "#evnt2:_thisEvnt"}, 1},
      {"exv numbers", {"#set:5", "#exv:3,0x10,24"}, 0},
      {"non-numeric exv", {"#set:5", "#exv:3,x1"}, 1},
      {"empty exv", {"#set:5", "#exv:"}, 1},
      {"searched", {"#set:5", "#searched:_thisEvnt.Pre,_evnt9"}, 0},
      {"searched value member", {"#set:5", "#searched:_thisEvnt.Velo"}, 1},
      {"prob with exv and inv", {"#set:5", "#prob:exv3,inv24:0.5"}, 0},
      {"prob without expression", {"#set:5", "#prob:exv3"}, 1},
      {"function reading a later value", {"#set:5", "#func1:CKadelSrchValMore(_val9,0,&_val3)", "#val9:1"}, 0},
      {"function output declared twice", {"#set:5", "#val3:1", "#func1:CKadelSrchValMore(_val9,0,&_val3)"}, 1},
      {"function with too few arguments", {"#set:5", "#func1:CKadelSrchValMore(1,&_val3)"}, 1},
      {"function with too many arguments", {"#set:5", "#func1:CKadelSrchValMore(1,2,&_val3,4)"}, 1},
      {"function with a string constant", {"#set:5", "#func1:CKadelSrchBreak(\"x\")"}, 1},
      {"unknown function", {"#set:5", "#func1:CKadelSrchNoSuch(1)"}, 1},
      {"two statements with one number", {"#set:5", "#func5:CKadelSrchBreak(1)", "#func5:CKadelSrchBreak(0)"}, 1},
      {"unknown member", {"#set:5", "#val1:_thisEvnt.Loud"}, 1},
      {"highest variable number", {"#set:5", "#val9999:1", "#evnt9999:_thisEvnt"}, 0},
      {"variable numbered beyond any table", {"#set:5", "#val10000:1"}, 1},
      {"set numbered beyond any table", {"#set:901000015", "#val1:1"}, 1},
      {"event numbered beyond any table", {"#set:5", "#evnt1000000000:_thisEvnt"}, 1},
      {"variable number past the int range", {"#set:5", "#val4294967297:1"}, 1},
      {"statement numbered beyond any table", {"#set:5", "#func1000000000:CKadelSrchBreak(1)"}, 1},
      {"highest statement number", {"#set:5", "#func9999:CKadelSrchBreak(1)"}, 0},
  };
  for (const Row& row : rows) {
    // A fresh container for each row, so that set number 5 is free each time. Loading needs no
    // work data, hence the null pointers.
    CKadelRul rul(nullptr, nullptr, nullptr, nullptr, nullptr);
    CKadelRulSet set(&rul, nullptr);
    CStringList list;
    for (const char* l : row.lines) list.AddTail(CString(l));
    EXPECT_EQ(set.Load(list), row.rc) << row.what;
  }
  // A list without a single line is refused, although the first row above, with nothing but blank
  // and comment lines, is accepted.
  CKadelRulSet empty(nullptr, nullptr);
  CStringList none;
  EXPECT_EQ(empty.Load(none), 1);
}

TEST(KadelRulSet, AFailedLineLeavesARecordNamingSetAndLine) {
  // The error store is attached before Load so that the failure is recorded. The checks below are
  // EXPECT and not ASSERT, so a failing one still reaches Detach.
  CKadelErr::Attach();
  CKadelRul rul(nullptr, nullptr, nullptr, nullptr, nullptr);
  CKadelRulSet set(&rul, nullptr);
  EXPECT_EQ(LoadText(set, {"#set:42", "#val1:1", "#val1:2  ; twice"}), 1);
  CString content, cls, member, detail;
  CKadelErr::Get(content, cls, member, detail);
  EXPECT_EQ(content.str(), zep::kadel::rultext::kBadLine);
  EXPECT_EQ(cls, "CKadelRulSet");
  EXPECT_EQ(member, "Load (Phase-1)");
  // The detail quotes the line as written, with its blanks and comment, not the shortened form the
  // loader works on.
  EXPECT_EQ(detail.str(), std::string(zep::kadel::rultext::kSetNoIs) + "42" + zep::kadel::rultext::kLineIs +
                              "#val1:2  ; twice");
  EXPECT_EQ(set.GetSetNo(), 42);  // what loaded stays
  CKadelErr::Detach();
}

TEST(KadelRulSet, SetNumbersAreUniqueInTheContainer) {
  CKadelRul rul(nullptr, nullptr, nullptr, nullptr, nullptr);
  auto* first = new CKadelRulSet(&rul, nullptr);
  // A repeated #set or #name line is no error: the first one counts and the later ones are
  // ignored, so the set stays number 5 with the name "a".
  EXPECT_EQ(LoadText(*first, {"#set:5", "#set:6", "#name:a", "#name:b"}), 0);
  EXPECT_EQ(first->GetSetNo(), 5);
  EXPECT_EQ(first->GetName(), "a");
  rul.AddTail(first);
  CKadelRulSet second(&rul, nullptr);
  // Refused because number 5 already belongs to a set in the container by now.
  EXPECT_EQ(LoadText(second, {"#set:5"}), 1);
  // Without a container a #set line is refused, whatever number is free. Texts loaded into a set
  // without a container elsewhere in these tests therefore leave that line out.
  CKadelRulSet orphan(nullptr, nullptr);
  EXPECT_EQ(LoadText(orphan, {"#set:5"}), 1);
}

TEST(KadelRulSet, LinesAreReadWithoutBlanksTabsAndComments) {
  struct Row {
    const char* line;
    const char* read;
  };
  // Inside quotes blanks stay but tabs still go, so "A b", a tab and "c" become "A bc". Outside
  // quotes both are dropped. The cut at the first semicolon takes no notice of quotes.
  const Row rows[] = {
      {"#val14:(1-_thisEvnt.Prob404)*(1-_evnt1.Prob404)  ; set:404(FngrSecChordHarmo)",
       "#val14:(1-_thisEvnt.Prob404)*(1-_evnt1.Prob404)"},
      {"#str1: \"A b\t;c\" ; note", "#str1:\"A b"},  // a quoted ";" starts the comment too
      {"#str1: \"A b\tc\"", "#str1:\"A bc\""},
      {"\t #set : 7", "#set:7"},
      {"; all comment", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(CKadelRulSet::Normalise(row.line).str(), row.read) << row.line;

  CKadelRulSet set(nullptr, nullptr);
  // The cut at the semicolon also removes the closing quote, and the opening one stays part of the
  // data. In the second string the text ends at the next colon, so ":more" is lost.
  EXPECT_EQ(LoadText(set, {"#str1:\"Shake;Pb.mid\"", "#str2:Vib3-g03.mid:more"}), 0);
  EXPECT_EQ(set.DataStrAt(1)->GetData(), "\"Shake");
  EXPECT_EQ(set.DataStrAt(2)->GetData(), "Vib3-g03.mid");
}

TEST(KadelRulSet, ValuesCompileLeftToRight) {
  CKadelRulSet set(nullptr, nullptr);
  // Operators have no precedence: 2+3*4 is (2+3)*4 = 20, and only the parentheses in the second
  // value give 14. The fifth is 20-14-20 = -14 and the sixth (1+3)*(1+6) = 28. A number after $ is
  // hexadecimal, so $10/4 is 16/4 = 4.
  EXPECT_EQ(LoadText(set, {"#val1:2+3*4", "#val2:2+(3*4)", "#val3:-(1+2)", "#val4:3*-2", "#val5:_val1-_val2-20",
                           "#val6:(1-_val3)*(1-_val4)", "#val7:$10/4"}),
            0);
  const double want[] = {20, 14, -3, -6, -14, 28, 4};
  for (int i = 1; i <= 7; ++i) EXPECT_DOUBLE_EQ(set.DataValAt(i)->GetData(), want[i - 1]) << i;
  // Each parenthesised group becomes one element with a list of its own, here 1 and _val3. An
  // operator is kept on the element to its left, which is why the head carries the multiplication.
  CKadelRulElmList* six = set.DataValAt(6)->RulElmList();
  ASSERT_EQ(six->GetCount(), 2);
  EXPECT_EQ(six->GetHead()->GetSign(), RULOP_TIMES);
  EXPECT_EQ(six->GetHead()->RulElmList()->GetCount(), 2);
}

TEST(KadelRulSet, HostileTextsEndWithoutExhaustingStackOrTime) {
  // Groups nested far deeper than rules need are refused; values that each read the one before
  // twice are read within a bounded number of steps.
  const std::string deep = "#val1:" + std::string(200, '(') + "1" + std::string(200, ')');
  CKadelRul rul(nullptr, nullptr, nullptr, nullptr, nullptr);
  CKadelRulSet set(&rul, nullptr);
  // The depth is refused while loading, so such a group never gets as far as being evaluated.
  EXPECT_EQ(LoadText(set, {"#set:1", deep.c_str()}), 1);
  CStringList chain;
  chain.AddTail(CString("#set:2"));
  chain.AddTail(CString("#val0:1"));
  // Value n comes to 2 to the power n, and reading it without a bound would take about as many
  // steps. The tenth is 1024, still small; the 59th would need more than 10^17 reads. The text
  // itself is valid and loads, so the bound must act when a value is read.
  for (int i = 1; i < 60; ++i) {
    CString line;
    line.Format("#val%d:_val%d+_val%d", i, i - 1, i - 1);
    chain.AddTail(line);
  }
  CKadelRulSet doubling(&rul, nullptr);
  ASSERT_EQ(doubling.Load(chain), 0);
  EXPECT_DOUBLE_EQ(doubling.DataValAt(10)->GetData(), 1024);  // small reads are exact
  doubling.DataValAt(59)->GetData();                          // and a huge one still returns
  // A read cut at the bound fails instead of giving a value.
  double v = -1;
  // ReadData reports the cut through its return code and leaves the output alone, which is why v
  // still holds the -1 it started with. GetData has no such code to give.
  EXPECT_EQ(doubling.DataValAt(59)->ReadData(&v), 1);
  EXPECT_EQ(v, -1);
  EXPECT_EQ(doubling.DataValAt(10)->ReadData(&v), 0);
  EXPECT_DOUBLE_EQ(v, 1024);
}

TEST(KadelRulSet, RunsStatementsInOrderAndStopsAtABreak) {
  Work w;
  auto* a = w.Note(0, 60, 80, 480);
  auto* b = w.Note(480, 72, 80, 480);
  CKadelRul rul(&w.wrk, nullptr, nullptr, nullptr, nullptr);
  CKadelRulSet set(&rul, &w.wrk);
  // For the note with key 72 the comparison writes 1, neither break sees a 0 and the probability
  // is the constant 1. For key 60 it writes 0 and the second statement stops the run.
  ASSERT_EQ(LoadText(set, {"#set:9", "#func1:CKadelSrchValMore(_thisEvnt.Key,64,&_val1)",
                           "#func2:CKadelSrchBreak(_val1)", "#func3:CKadelSrchBreak(1)", "#prob:exv3:1"}),
            0);
  EXPECT_EQ(set.Search(), 1);  // no event bound
  // Emptied after the unbound call too, so that the comparison below sees the entries of one
  // Search only.
  g_ran.clear();
  EXPECT_EQ(set.Search(b), 0);
  double p = -1;
  EXPECT_EQ(set.GetDataVal(&p), 0);
  EXPECT_DOUBLE_EQ(p, 1);
  EXPECT_EQ(g_ran, (std::vector<std::string>{"more1", "break2", "break3"}));
  g_ran.clear();
  // A break is a result and not a failure: Search still returns 0, but the probability becomes 0
  // although its expression is the constant 1.
  EXPECT_EQ(set.Search(a), 0);  // 60 is not above 64: the break fires
  EXPECT_EQ(set.GetDataVal(&p), 0);
  EXPECT_DOUBLE_EQ(p, 0);
  EXPECT_EQ(g_ran, (std::vector<std::string>{"more1", "break2"}));
  ASSERT_EQ(set.ProbDataVal()->ExvNoList()->GetCount(), 1);

  // A copy runs on its own variables.
  CKadelRulSet copy(&rul, &w.wrk);
  // The last search, on the note with key 60, left _val1 at 0 in the original. Running the copy on
  // key 72 sets the copy's _val1 to 1, and the original's 0 must survive.
  copy.CopyFrom(set);
  g_ran.clear();
  EXPECT_EQ(copy.Search(b), 0);
  EXPECT_EQ(g_ran, (std::vector<std::string>{"more1", "break2", "break3"}));
  EXPECT_DOUBLE_EQ(copy.DataValAt(1)->GetData(), 1);
  EXPECT_DOUBLE_EQ(set.DataValAt(1)->GetData(), 0);
}

// A statement that leaves a text in its set's error info, as a function with a bad argument does.
class Complain : public CKadelSrchEvnt {
 public:
  // Only the pointer is kept, so the text must outlive the statement. The tests pass string
  // literals.
  Complain(CKadelRulSet* set, int no, const char* text) : CKadelSrchEvnt(set, no), m_text(text) {}
  int Search() override {
    g_ran.push_back("complain" + std::to_string(GetEvntNo()));
    if (*m_text) GetRulSet()->SetErrInfo(m_text);
    return 0;
  }
  // This name is printed in the message head after the statement number, so the expected texts
  // below depend on it.
  CString GetClassName() const override { return "CKadelSrchGetNoteInfo"; }

 private:
  const char* m_text;
};

TEST(KadelRulSet, AStatementsErrorIsReportedWithSetStatementAndNote) {
  namespace rt = zep::kadel::rultext;
  Work w;
  w.Note(0, 60, 80, 480);
  CKadelWrkEvnt* note = w.Note(480, 62, 80, 480);
  // Numbers are assigned before one is read, because the note's number becomes part of the
  // expected message.
  w.wrk.Renumber();
  const std::string number = std::to_string(note->GetEvntNo());
  const std::string head = std::string(rt::kSetNoIs) + "9" + rt::kStmtNoIs + "7 ( CKadelSrchGetNoteInfo )";
  struct Row {
    const char* what;
    const char* text;  // what the statement leaves
    BYTE errKind;
    std::vector<std::string> details;
  };
  const Row rows[] = {
      {"text and note", "_val3", 0, {head + rt::kRuleDataIs + "_val3" + rt::kTargetNoIs + number}},
      {"no text, nothing to report", "", 0, {}},
      {"reporting off", "_val3", 1, {}},
  };
  for (const Row& row : rows) {
    CKadelRul rul(&w.wrk, nullptr, nullptr, nullptr, nullptr);
    // The wrapper collects the messages the set gives in said, each as four texts; the last is the
    // detail that differs from row to row.
    Heard<CKadelRulSet> set(&rul, &w.wrk);
    set.SetSetNo(9);
    set.SetErrKind(row.errKind);
    auto* first = new Complain(&set, 7, row.text);
    // The second statement leaves no text. If the first one's text were still there when it ran, a
    // second message under number 8 would appear in the details.
    auto* second = new Complain(&set, 8, "");
    // Success is 1 here, unlike Load, where it is 0. Entering the statement under its number and
    // adding it to the list are two separate steps.
    ASSERT_EQ(set.SetSrchEvnt(first), 1);
    ASSERT_EQ(set.SetSrchEvnt(second), 1);
    set.AddTailSrchEvntList(first);
    set.AddTailSrchEvntList(second);
    g_ran.clear();
    EXPECT_EQ(set.Search(note), 0) << row.what;
    EXPECT_EQ(g_ran, (std::vector<std::string>{"complain7", "complain8"})) << row.what;
    std::vector<std::string> details;
    for (const auto& r : set.said) {
      EXPECT_EQ(r[0], rt::kMakeFailed) << row.what;
      EXPECT_EQ(r[1], rt::kSearchFailed) << row.what;
      EXPECT_EQ(r[2], "Search") << row.what;
      details.push_back(r[3]);
    }
    EXPECT_EQ(details, row.details) << row.what;
    EXPECT_EQ(set.IsErrInfo(), 0) << row.what;  // every statement starts with none
  }

  // Reported by hand: the error text is emptied once shown; without a note its part is left out.
  CKadelRul rul(&w.wrk, nullptr, nullptr, nullptr, nullptr);
  Heard<CKadelRulSet> set(&rul, &w.wrk);
  set.SetSetNo(9);
  Complain statement(&set, 7, "");
  set.SetErrInfo("evnt2");
  // Neither a missing statement nor a 0 in the second argument produces a message, and neither
  // uses up the stored text: the first call that does report still shows "evnt2".
  set.DispSrchErrMsg(nullptr, 1);
  set.DispSrchErrMsg(&statement, 0);
  EXPECT_TRUE(set.said.empty());
  set.DispSrchErrMsg(&statement, 1);
  // The same call again finds the text emptied and gives the head alone.
  set.DispSrchErrMsg(&statement, 1);
  ASSERT_EQ(set.said.size(), 2u);
  EXPECT_EQ(set.said[0][3], head + rt::kRuleDataIs + "evnt2");
  EXPECT_EQ(set.said[1][3], head);
  EXPECT_EQ(set.IsErrInfo(), 0);
}

TEST(KadelRulSet, ExvAndSearchedMarksOfTheBoundEvent) {
  Work w;
  auto* a = w.Note(0, 60, 80, 480);
  auto* b = w.Note(480, 62, 80, 480);
  a->SetFngrInfo(0, 1, 0, 0);
  b->SetFngrInfo(0, 1, 0, 0);
  // Both notes get their mark arrays before the set reads or writes marks on them.
  for (auto* e : {a, b}) {
    e->NewExvArray();
    e->NewSearchArray();
  }
  CKadelRul rul(&w.wrk, nullptr, nullptr, nullptr, nullptr);
  CKadelRulSet set(&rul, &w.wrk);
  ASSERT_EQ(LoadText(set, {"#set:4", "#exv:2,5", "#searched:_thisEvnt,_thisEvnt.Pre", "#prob:1"}), 0);
  set.SetWrkEvnt(b);
  double exv = -1;
  EXPECT_EQ(set.GetDataExv(&exv), 0);
  EXPECT_DOUBLE_EQ(exv, 0);
  // The mark is written under the numbers of the #exv line, here checked at 5, and not under the
  // set's own number. The return value on this path is 1.
  EXPECT_EQ(set.SetDataExv(1), 1);
  EXPECT_EQ(b->GetExv(5), 1);
  EXPECT_EQ(set.GetDataExv(&exv), 0);
  EXPECT_DOUBLE_EQ(exv, 1);
  // Search marks, in contrast, are filed under the set's number, 4. One call marks the bound note
  // and, through .Pre, the note before it.
  EXPECT_EQ(set.SetSearchFlag(1), 0);
  EXPECT_EQ(b->GetSearch(4), 1);
  EXPECT_EQ(a->GetSearch(4), 1);
  set.SetWrkEvnt(a);  // no previous note: the searched reference finds nothing and is no error
  EXPECT_EQ(set.SetSearchFlag(0), 0);
  EXPECT_EQ(a->GetSearch(4), 0);
  EXPECT_EQ(a->GetErr(4), 0);
}

// Subroutine 10: 1 when the second event starts less than the given ticks after the first.
CKadelRulSub* NoteTimeInterval(CKadelRul& rul, CKadelWrk* wrk) {
  auto* sub = new CKadelRulSub(&rul, wrk);
  CStringList lines;
  // The answer is 1 when the limit in _val1 is above the time difference in _val4, so an interval
  // equal to the limit gives 0. The #out1 line stands last because an output must name a variable
  // that already exists.
  for (const char* l : {"#sub:10", "#name:NoteTimeInterval", "#in1:_evnt1  ; the earlier event", "#in2:_evnt2",
                        "#in3:_val1", "#val2:_evnt1.Time", "#val3:_evnt2.Time", "#val4:_val3 - _val2",
                        "#func3:CKadelSrchValMore( _val1, _val4, &_val5)", "#out1:_val5"})
    lines.AddTail(CString(l));
  // EXPECT is used because ASSERT only works in a function returning void. The caller gets the
  // subroutine even if the load failed, and passes it on to a container.
  EXPECT_EQ(sub->Load(lines), 0);
  return sub;
}

TEST(KadelRulSub, SubroutineTenGivesOneAndZero) {
  Work w;
  auto* a = w.Note(0, 60, 80, 400);
  auto* b = w.Note(480, 62, 80, 400);
  auto* c = w.Note(1440, 64, 80, 400);
  w.wrk.Renumber();
  CKadelRul rul(&w.wrk, nullptr, nullptr, nullptr, nullptr);
  CKadelRulSub* sub = NoteTimeInterval(rul, &w.wrk);
  // The subroutine goes in before the set is loaded, since a call to a number the container does
  // not have is refused at load.
  rul.AddSubTail(sub);
  EXPECT_EQ(sub->GetSubNo(), 10);
  EXPECT_EQ(sub->GetInCount(), 3);
  EXPECT_EQ(sub->GetOutCount(), 1);
  auto* set = new CKadelRulSet(&rul, &w.wrk);
  // The subroutine has its own variables: its _val1 receives the 500 held in the set's _val40, and
  // its _val3 is a time while the set's _val3 gets the answer.
  ASSERT_EQ(LoadText(*set, {"#set:3", "#evnt1:_thisEvnt.WrkPre", "#val40:500", "#sub10( _evnt1, _thisEvnt, _val40, &_val3)",
                            "#sub10( _evnt1, _thisEvnt, 1000, &_val4)", "#prob:_val3"}),
            0);
  rul.AddTail(set);
  EXPECT_NE(set->SubRoutineAt(0), nullptr);  // two calls: statements 0 and 1
  EXPECT_NE(set->SubRoutineAt(1), nullptr);
  double p = -1;
  // The previous note starts at 0 and this one at 480, which is below both 500 and 1000, so both
  // calls answer 1.
  set->Search(b);
  set->GetDataVal(&p);
  EXPECT_DOUBLE_EQ(p, 1);
  EXPECT_DOUBLE_EQ(set->DataValAt(4)->GetData(), 1);
  // Here the interval is 1440 - 480 = 960: not below 500 but below 1000, so the two calls differ.
  set->Search(c);
  set->GetDataVal(&p);
  EXPECT_DOUBLE_EQ(p, 0);
  EXPECT_DOUBLE_EQ(set->DataValAt(4)->GetData(), 1);
  (void)a;

  // A copy of the container's set calls the same subroutine.
  CKadelRulSet copy(&rul, &w.wrk);
  copy.CopyFrom(*set);
  copy.Search(b);
  copy.GetDataVal(&p);
  EXPECT_DOUBLE_EQ(p, 1);

  // A copied container runs its copied sets through its copied subroutines.
  CKadelRul other(&w.wrk, nullptr, nullptr, nullptr, nullptr);
  other.CopyRulSubList(rul.RulSubList());
  other.CopyRulSetList(rul.RulSetList());
  ASSERT_NE(other.GetBySubNo(10), nullptr);
  EXPECT_NE(other.GetBySubNo(10), sub);
  EXPECT_EQ(other.GetBySubNo(10)->GetInCount(), 3);
  CKadelRulSet* theirs = other.GetBySetNo(3);
  ASSERT_NE(theirs, nullptr);
  // The note with answer 0 comes first because p still holds 1 from the copy above; a read that
  // left p unchanged would be noticed.
  theirs->Search(c);
  theirs->GetDataVal(&p);
  EXPECT_DOUBLE_EQ(p, 0);
  theirs->Search(b);
  theirs->GetDataVal(&p);
  EXPECT_DOUBLE_EQ(p, 1);
}

// Subroutine 10 in the container and set 3 calling it with the previous note and 500 ticks, its
// answer in _val3 and as the probability; null when the text did not load.
CKadelRulSet* CallsTen(CKadelRul& rul, CKadelWrk* wrk) {
  // The subroutine is added first so that the call in the set's text can be checked while it
  // loads.
  rul.AddSubTail(NoteTimeInterval(rul, wrk));
  auto* set = new CKadelRulSet(&rul, wrk);
  // The set joins the container before its text is read, so it is there even when null is
  // returned. Its own presence does not make number 3 count as taken.
  rul.AddTail(set);
  const int rc = LoadText(*set, {"#set:3", "#evnt1:_thisEvnt.WrkPre", "#val40:500",
                                 "#sub10( _evnt1, _thisEvnt, _val40, &_val3)", "#prob:_val3"});
  return rc == 0 ? set : nullptr;
}

TEST(KadelRulSub, ACallWithoutWorkDataRunsNothing) {
  Work w;
  w.Note(0, 60, 80, 400);
  auto* b = w.Note(480, 62, 80, 400);
  auto* c = w.Note(1440, 64, 80, 400);
  w.wrk.Renumber();
  CKadelRul rul(&w.wrk, nullptr, nullptr, nullptr, nullptr);
  CKadelRulSet* set = CallsTen(rul, &w.wrk);
  ASSERT_NE(set, nullptr);
  // Leaves 0 in _val3, since the interval is 960. The next search would normally turn it into 1,
  // so an unchanged 0 proves that the subroutine did not run.
  set->Search(c);
  EXPECT_DOUBLE_EQ(set->DataValAt(3)->GetData(), 0);
  // Without work data the subroutine would give 1 for b; the call leaves the 0 as it was.
  set->SetWrk(nullptr);
  set->Search(b);
  EXPECT_EQ(set->SubRoutineAt(0)->Search(), 0);
  EXPECT_DOUBLE_EQ(set->DataValAt(3)->GetData(), 0);
  set->SetWrk(&w.wrk);
  set->Search(b);
  EXPECT_DOUBLE_EQ(set->DataValAt(3)->GetData(), 1);
}

TEST(KadelRulSub, ACallBuiltWithMoreArgumentsThanParametersPassesTheRestOver) {
  // Calls not checked by the loader: the same call as rule text, its lists then given an input
  // beyond the subroutine's three, an output beyond its one, or an empty entry.
  Work w;
  w.Note(0, 60, 80, 400);
  auto* b = w.Note(480, 62, 80, 400);
  auto* c = w.Note(1440, 64, 80, 400);
  w.wrk.Renumber();
  // Each added entry is a separate heap object, so no element stands in a list twice. The lambda
  // captures nothing, which lets it be passed as a plain function pointer below.
  auto copyOf = [](const CKadelRulElm* e) {
    auto* copy = new CKadelRulElm;
    copy->CopyFrom(*e);
    return copy;
  };
  const struct {
    const char* what;
    void (*change)(CKadelSrchSubRoutine* call, CKadelRulElm* (*copy)(const CKadelRulElm*));
  } cases[] = {
      {"one input more", [](CKadelSrchSubRoutine* call, CKadelRulElm* (*copy)(const CKadelRulElm*)) {
         // The fourth input repeats the third, the tick limit, and has no parameter to go to.
         call->GetRulElmInList()->AddTail(copy(call->GetRulElmInList()->GetTail()));
       }},
      {"one output more", [](CKadelSrchSubRoutine* call, CKadelRulElm* (*copy)(const CKadelRulElm*)) {
         // Both outputs now name _val3. Only the first has a parameter, and its answer must still
         // arrive there.
         call->GetRulElmOutList()->AddTail(copy(call->GetRulElmOutList()->GetHead()));
       }},
      {"an empty input entry", [](CKadelSrchSubRoutine* call, CKadelRulElm* (*)(const CKadelRulElm*)) {
         // The empty entry stands in front, so the three real inputs move back by one place. The
         // expected answers hold only if it is skipped without using up a parameter.
         call->GetRulElmInList()->AddHead(static_cast<CKadelRulElm*>(nullptr));
       }},
  };
  for (const auto& c0 : cases) {
    CKadelRul rul(&w.wrk, nullptr, nullptr, nullptr, nullptr);
    CKadelRulSet* set = CallsTen(rul, &w.wrk);
    ASSERT_NE(set, nullptr);
    auto* call = dynamic_cast<CKadelSrchSubRoutine*>(set->SubRoutineAt(0));
    ASSERT_NE(call, nullptr);
    c0.change(call, +copyOf);
    double p = -1;
    // The interval of 480 is below the 500 passed in, giving 1; the later search with 960 gives 0,
    // so the answer is computed anew and not left over.
    set->Search(b);
    set->GetDataVal(&p);
    EXPECT_DOUBLE_EQ(p, 1) << c0.what;  // the subroutine ran on its three inputs
    EXPECT_EQ(call->Search(), 0) << c0.what;
    set->Search(c);
    set->GetDataVal(&p);
    EXPECT_DOUBLE_EQ(p, 0) << c0.what;
  }
}

TEST(KadelRulSub, LinesAcceptedAndRefused) {
  CKadelRul rul(nullptr, nullptr, nullptr, nullptr, nullptr);
  // Serves both tables below: it makes number 10 taken for a new subroutine and gives the calls
  // something to match.
  rul.AddSubTail(NoteTimeInterval(rul, nullptr));
  struct Row {
    const char* what;
    std::vector<const char*> lines;
    int rc;
  };
  // A subroutine is called and not bound by itself, so its text may not declare _thisEvnt as an
  // input, nor have a probability or a #set line. As with sets, a second number line is ignored
  // and 11 stays.
  const Row rows[] = {
      {"number taken", {"#sub:10", "#in1:_val1"}, 1},
      {"second number line ignored", {"#sub:11", "#sub:12", "#in1:_val1", "#out1:_val1"}, 0},
      {"input names the bound event", {"#sub:11", "#in1:_thisEvnt"}, 1},
      {"output before its variable", {"#sub:11", "#out1:_val5", "#val5:1"}, 1},
      // An event parameter names the variable itself: a relation only where the input declares it.
      {"input declares an event with a relation", {"#sub:11", "#in1:_evnt1.Next"}, 0},
      {"input with a relation of a declared event", {"#sub:11", "#evnt1:_thisEvnt", "#in1:_evnt1.Next"}, 1},
      {"output with a relation", {"#sub:11", "#in1:_evnt1", "#out1:_evnt1.Next"}, 1},
      {"output event", {"#sub:11", "#in1:_evnt1", "#out1:_evnt1"}, 0},
      {"expression call", {"#sub:11", "#exp1:CKadelExpDurRel(1{_evnt1},50)"}, 1},
      {"probability", {"#sub:11", "#prob:1"}, 1},
      {"set line", {"#sub:11", "#set:1"}, 1},
      {"parameters numbered beyond any table", {"#sub:11", "#in10000:_val1"}, 1},
      {"output numbered beyond any table", {"#sub:11", "#val1:1", "#out1000000000:_val1"}, 1},
  };
  for (const Row& row : rows) {
    // The subroutine is never added to the container, so number 11 is free again for each row.
    CKadelRulSub sub(&rul, nullptr);
    CStringList list;
    for (const char* l : row.lines) list.AddTail(CString(l));
    EXPECT_EQ(sub.Load(list), row.rc) << row.what;
  }
  struct Call {
    const char* what;
    const char* line;
    int rc;
  };
  // Arguments are matched by position and kind: two events, one value, then one output marked with
  // &. Unlike a search function, a subroutine call may not read a value declared below it, so
  // _val9 is refused.
  const Call calls[] = {
      {"fits", "#sub10( _evnt1, _thisEvnt, _val2, &_val3)", 0},
      {"a constant is a value", "#sub10( _evnt1, _thisEvnt, 5, &_val3)", 0},
      {"a string where a value goes", "#sub10( _evnt1, _thisEvnt, \"x\", &_val3)", 1},
      {"too few inputs", "#sub10( _evnt1, _thisEvnt, &_val3)", 1},
      {"too many inputs", "#sub10( _evnt1, _thisEvnt, _val2, _val2, &_val3)", 1},
      {"too many outputs", "#sub10( _evnt1, _thisEvnt, _val2, &_val3, &_val2)", 1},
      {"a value declared later", "#sub10( _evnt1, _thisEvnt, _val9, &_val3)", 1},
      {"no such subroutine", "#sub11( _evnt1)", 1},
  };
  for (const Call& call : calls) {
    CKadelRulSet set(&rul, nullptr);
    // The tested call stands between the two value lines, so _val2 is known when it is read and
    // _val9 is not.
    EXPECT_EQ(LoadText(set, {"#set:1", "#evnt1:_thisEvnt.Pre", "#val2:100", call.line, "#val9:1"}), call.rc)
        << call.what;
  }
}

}  // namespace
