// The search-function protocol (reading numbers, texts and event arguments, naming what cannot
// be read, element copies) and the value and arithmetic functions, on a stand-in interpreter.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kadel/rules/search/KadelSrchCalc.h"
#include "kadel/tests/SrchFake.h"
#include "kadel/tests/WorkFixture.h"

using kadeltest::FakeData;
using kadeltest::FakeSet;
using kadeltest::FakeSrchHost;

namespace {

// Work data with three notes in one block; the second is the current note of set 4.
struct Scene : kadeltest::SrchScene {
  // Plain pointers to notes made by work; the test does not delete them.
  CKadelWrkEvnt* notes[3];
  Scene() {
    for (int i = 0; i < 3; ++i) {
      // Times 0, 480, 960 and keys 60, 61, 62 differ from note to note, so a reading taken from
      // the wrong note gives a wrong number.
      notes[i] = work.Note(480 * i, static_cast<BYTE>(60 + i), 90, 240);
      notes[i]->NewErrArray();
    }
    // Four different values, read back below as Pos 3, Gen 2, Fng 1 and Cho -1, so mixed-up
    // members would be noticed. The other two notes get no fingering, and Gen on the first one
    // reads 0.
    notes[1]->SetFngrInfo(3, 2, 1, -1);
    set.setNo = 4;
    set.current = notes[1];
  }
  // Returns the data and not a reference, because the caller picks the member code and the sign
  // when it wraps the data with host.Ref.
  FakeData* Evnt(CKadelWrkEvnt* e) {
    FakeData* d = host.Data("CKadelRulDataEvnt", 1);
    d->note = e;
    return d;
  }
};

}  // namespace

TEST(SrchProtocol, ReadingNumbers) {
  Scene s;
  struct Row {
    const char* what;
    // A function and not a ready element: the argument has to be made in the Scene of its own row,
    // which the loop creates later.
    std::function<CKadelRulElm*(Scene&)> arg;
    bool ok;
    double value;
    const char* named;  // the error text after a failure
  };
  // The second argument of Ref selects the member: 11 to 14 read time, length, key and velocity,
  // 21 to 24 the fingering. The third one negates, so key 62 reads as -62. An event without such a
  // member is no number, and a plain value with a member is refused as well. Variables are named
  // by kind and number, as in ary1, but an event or a missing argument gives an empty text.
  const Row rows[] = {
      {"literal", [](Scene& s) { return s.host.Lit(3); }, true, 3, ""},
      {"negative literal", [](Scene& s) { return s.host.Lit(-2.5); }, true, -2.5, ""},
      {"value", [](Scene& s) { return s.host.Ref(s.host.Data("CKadelRulDataVal", 3, 7.5)); }, true, 7.5, ""},
      {"-_val3", [](Scene& s) { return s.host.Ref(s.host.Data("CKadelRulDataVal", 3, 7.5), 0, true); }, true, -7.5, ""},
      {"Key", [](Scene& s) { return s.host.Ref(s.Evnt(s.notes[2]), 13); }, true, 62, ""},
      {"-Key", [](Scene& s) { return s.host.Ref(s.Evnt(s.notes[2]), 13, true); }, true, -62, ""},
      {"Time", [](Scene& s) { return s.host.Ref(s.Evnt(s.notes[2]), 11); }, true, 960, ""},
      {"Dur", [](Scene& s) { return s.host.Ref(s.Evnt(s.notes[2]), 12); }, true, 240, ""},
      {"Velo", [](Scene& s) { return s.host.Ref(s.Evnt(s.notes[2]), 14); }, true, 90, ""},
      {"Gen", [](Scene& s) { return s.host.Ref(s.Evnt(s.notes[1]), 21); }, true, 2, ""},
      {"Fng", [](Scene& s) { return s.host.Ref(s.Evnt(s.notes[1]), 22); }, true, 1, ""},
      {"Pos", [](Scene& s) { return s.host.Ref(s.Evnt(s.notes[1]), 23); }, true, 3, ""},
      {"Cho", [](Scene& s) { return s.host.Ref(s.Evnt(s.notes[1]), 24); }, true, -1, ""},
      {"Gen without fingering", [](Scene& s) { return s.host.Ref(s.Evnt(s.notes[0]), 21); }, true, 0, ""},
      {"string literal", [](Scene& s) { return s.host.Text("abc"); }, false, 0, "abc"},
      {"string variable", [](Scene& s) { return s.host.Ref(s.host.Data("CKadelRulDataStr", 2)); }, false, 0, "str2"},
      {"array", [](Scene& s) { return s.host.Ref(s.host.Data("CKadelRulDataAry", 1)); }, false, 0, "ary1"},
      {"value array", [](Scene& s) { return s.host.Ref(s.host.Data("CKadelRulDataVAry", 5)); }, false, 0, "vary5"},
      {"searched mark", [](Scene& s) { return s.host.Ref(s.host.Data("CKadelRulDataSrchd", 1)); }, false, 0, ""},
      {"value with a member", [](Scene& s) { return s.host.Ref(s.host.Data("CKadelRulDataVal", 6), 13); }, false, 0, "val6"},
      {"event without member", [](Scene& s) { return s.host.Ref(s.Evnt(s.notes[2]), 1); }, false, 0, ""},
      {"missing", [](Scene&) { return static_cast<CKadelRulElm*>(nullptr); }, false, 0, ""},
  };
  for (const Row& r : rows) {
    Scene sc;
    CKadelRulElm* a = r.arg(sc);
    // The copy function only carries the argument; its Search is not called. Input elements are
    // counted from 1. In the last row the argument is null, and construction, reading and naming
    // all have to cope with that.
    CKadelSrchCopy f(sc.host.Set(&sc.set), 1, a, sc.host.Ref(sc.host.Data("CKadelRulDataVal", 9, -99)));
    // A start value that no row expects, so that a write during a failed reading is seen.
    double v = 12345;
    EXPECT_EQ(f.GetData(f.GetInElm(1), &v), r.ok ? 0 : 1) << r.what;
    if (r.ok) {
      EXPECT_EQ(v, r.value) << r.what;
      continue;
    }
    EXPECT_EQ(v, 12345) << r.what;  // written only on success
    // Naming is a step of its own after the failed reading, and the text lands in the calling set.
    f.SetErrInfo(f.GetInElm(1));
    EXPECT_EQ(sc.set.errText.str(), r.named) << r.what;
  }
}

TEST(SrchProtocol, ReadingTextsAndNamingNumbers) {
  Scene s;
  FakeData* str = s.host.Data("CKadelRulDataStr", 2);
  str->str = "xyz";
  // Takes its elements as a list with the numbers of inputs and outputs, here four and none, so
  // one object can hold all the arguments to be read.
  CKadelSrchEvnt f(s.host.Set(&s.set), 1, 4, 0,
                   {s.host.Ref(str), s.host.Text("lit"), s.host.Lit(-7.9), s.host.Text("")});
  CString t;
  EXPECT_EQ(f.GetData(f.GetInElm(1), &t), 0);
  EXPECT_EQ(t.str(), "xyz");
  EXPECT_EQ(f.GetData(f.GetInElm(2), &t), 0);
  EXPECT_EQ(t.str(), "lit");
  // A number is not turned into a text; the reading fails, and only the error text shows it in
  // digits.
  EXPECT_EQ(f.GetData(f.GetInElm(3), &t), 1);
  f.SetErrInfo(f.GetInElm(3));
  EXPECT_EQ(s.set.errText.str(), "-7");  // the value truncated toward zero
  EXPECT_EQ(f.GetData(f.GetInElm(4), &t), 1);  // an empty literal is no text
}

TEST(SrchProtocol, AnEventThatDoesNotResolveLeavesNoFlag) {
  Scene s;
  // "_thisEvnt.Next" on the last note of its block.
  CKadelSrchEvnt f(s.host.Set(&s.set), 1, 1, 0, {s.host.Ref(s.Evnt(s.notes[2]), 2)});
  CKadelWrkEvnt* note = nullptr;
  // The third note has no successor in the block, so the reference leads nowhere and the reading
  // reports failure.
  EXPECT_EQ(f.ReadWrkEvnt(f.GetInElm(1), &note), 1);
  // The flag belongs to the current note, notes[1], under the set's number 4, and not to the note
  // being looked up.
  EXPECT_EQ(s.notes[1]->GetErr(4), 0);
  EXPECT_EQ(s.set.errText.str(), "");
  // A flag raised before stays.
  s.notes[1]->SetErr(4, 1);
  EXPECT_EQ(f.ReadWrkEvnt(f.GetInElm(1), &note), 1);
  // The reading must put back the state it found. Simply clearing the flag afterwards would pass
  // the check above and fail here.
  EXPECT_EQ(s.notes[1]->GetErr(4), 1);
  // Counterpart that resolves: the successor of the first note is the second.
  CKadelSrchEvnt g(s.host.Set(&s.set), 2, 1, 0, {s.host.Ref(s.Evnt(s.notes[0]), 2)});
  // ASSERT stops the test here, since note is meaningful only after a successful reading.
  ASSERT_EQ(g.ReadWrkEvnt(g.GetInElm(1), &note), 0);
  EXPECT_EQ(note, s.notes[1]);
}

TEST(SrchProtocol, ElementsAreOwnCopiesInRuleTextOrder) {
  Scene s;
  CKadelRulElm* a = s.host.Lit(1);
  CKadelRulElm* b = s.host.Lit(2);
  CKadelRulElm* out = s.host.Ref(s.host.Data("CKadelRulDataVal", 1));
  {
    CKadelSrchPow f(s.host.Set(&s.set), 7, a, b, out);
    // Two inputs and one output are copied, and the counter of the host follows the copies that
    // are alive.
    EXPECT_EQ(s.host.copies, 3);
    CKadelRulElmList list;
    // A leftover entry put in beforehand: the count of 3 below holds only if GetRulElmList empties
    // the list before filling it. The cast gives the null a definite element type for the call.
    list.AddTail(static_cast<CKadelRulElm*>(nullptr));
    f.GetRulElmList(list);
    ASSERT_EQ(list.GetCount(), 3);
    CKadelSrchHost::Elm e;
    // Index 1 is the second input, literal 2, which shows that the order of the rule text is kept.
    s.host.GetElm(list.GetAt(list.FindIndex(1)), &e);
    EXPECT_EQ(e.number, 2);
    // The list holds the function's own copy and not the element passed in.
    EXPECT_NE(list.GetHead(), a);
    EXPECT_EQ(f.GetEvntNo(), 7);
    EXPECT_EQ(f.GetInNum(), 2);
    EXPECT_EQ(f.GetOutNum(), 1);
    EXPECT_EQ(f.GetClassNameA().str(), "CKadelSrchPow");
  }
  // Leaving the inner block destroys the function, which has to release its three copies; the
  // counter then returns to 0.
  EXPECT_EQ(s.host.copies, 0);
}

namespace {
using Maker = kadeltest::SrchMaker;
// Shorthand for the tables below; the object is made only when the loop calls the maker.
template <typename T>
Maker Make() {
  return kadeltest::MakeSrch<T>();
}
}  // namespace

TEST(SrchValue, Results) {
  struct Row {
    const char* name;
    Maker make;
    // Inputs in rule-text order, turned into literals by the loop; the output is appended after
    // them.
    std::vector<double> in;
    double out;
    int result;
  };
  // Int cuts toward zero and keeps 32 bits, so 2^32 + 3 gives 3. Rem cuts both operands first: 7.9
  // and -3.9 become 7 and -3 with remainder 1. A divisor of 0 gives 0, and the smallest int by -1
  // also gives 0, a case where the plain C++ operator is undefined. Lim leaves 12 alone when its
  // limits are 10 and 0. ValCmp ignores the sign of the tolerance and includes the ends: 9 fits 10
  // with -1, 8.9 does not. Bit results are unsigned, so setting bit 31 of 0 gives 2147483648.
  const Row rows[] = {
      {"Copy", Make<CKadelSrchCopy>(), {2.5}, 2.5, 0},
      {"Int -2.5", Make<CKadelSrchInt>(), {-2.5}, -2, 0},
      {"Int 2^32+3", Make<CKadelSrchInt>(), {4294967299.0}, 3, 0},
      {"Frac -2.25", Make<CKadelSrchFrac>(), {-2.25}, -0.25, 0},
      {"Rnd 0", Make<CKadelSrchRnd>(), {0}, 0, 0},
      {"Pow 2^3", Make<CKadelSrchPow>(), {2, 3}, 8, 0},
      {"Pow 4^0.5", Make<CKadelSrchPow>(), {4, 0.5}, 2, 0},
      {"Rem -7 3", Make<CKadelSrchRem>(), {-7, 3}, -1, 0},
      {"Rem 7 0", Make<CKadelSrchRem>(), {7, 0}, 0, 0},
      {"Rem 7.9 -3.9", Make<CKadelSrchRem>(), {7.9, -3.9}, 1, 0},
      {"Rem min by -1", Make<CKadelSrchRem>(), {-2147483648.0, -1}, 0, 0},
      {"Lim 12 in 0..10", Make<CKadelSrchLim>(), {12, 0, 10}, 10, 0},
      {"Lim -3 in 0..10", Make<CKadelSrchLim>(), {-3, 0, 10}, 0, 0},
      {"Lim 5 in 0..10", Make<CKadelSrchLim>(), {5, 0, 10}, 5, 0},
      {"Lim 12 in 10..0", Make<CKadelSrchLim>(), {12, 10, 0}, 12, 0},
      {"ValCmp 9 10 -1", Make<CKadelSrchValCmp>(), {9, 10, -1}, 1, 0},
      {"ValCmp 8.9 10 1", Make<CKadelSrchValCmp>(), {8.9, 10, 1}, 0, 0},
      {"ValCmp 11 10 1", Make<CKadelSrchValCmp>(), {11, 10, 1}, 1, 0},
      {"ValMore 2 1", Make<CKadelSrchValMore>(), {2, 1}, 1, 0},
      {"ValMore 1 1", Make<CKadelSrchValMore>(), {1, 1}, 0, 0},
      {"ValLess 1 2", Make<CKadelSrchValLess>(), {1, 2}, 1, 0},
      {"ValLess 2 2", Make<CKadelSrchValLess>(), {2, 2}, 0, 0},
      {"GetBit 5 2", Make<CKadelSrchGetBit>(), {5, 2}, 1, 0},
      {"GetBit 5 1", Make<CKadelSrchGetBit>(), {5, 1}, 0, 0},
      {"GetBit 5 32", Make<CKadelSrchGetBit>(), {5, 32}, 0, 0},
      {"GetBit 5 -1", Make<CKadelSrchGetBit>(), {5, -1}, 0, 0},
      {"GetBit -1 31", Make<CKadelSrchGetBit>(), {-1, 31}, 1, 0},
      {"PutBit 0 31 1", Make<CKadelSrchPutBit>(), {0, 31, 1}, 2147483648.0, 0},
      {"PutBit -1 40 0", Make<CKadelSrchPutBit>(), {-1, 40, 0}, 4294967295.0, 0},
      {"PutBit 7 1 0", Make<CKadelSrchPutBit>(), {7, 1, 0}, 5, 0},
  };
  for (const Row& r : rows) {
    Scene s;
    FakeData* out = s.host.Data("CKadelRulDataVal", 1, -99);
    std::vector<CKadelRulElm*> e;
    for (double v : r.in) e.push_back(s.host.Lit(v));
    e.push_back(s.host.Ref(out));
    auto f = r.make(s.host.Set(&s.set), e);
    EXPECT_EQ(f->Search(), r.result) << r.name;
    // Allows the last-digit rounding that results such as a power may carry; the start value -99
    // is far from any expected number.
    EXPECT_DOUBLE_EQ(out->val, r.out) << r.name;
    EXPECT_EQ(s.set.errText.str(), "") << r.name;
  }
}

TEST(SrchValue, RandomNumbersStayInTheirRange) {
  Scene s;
  // A fixed seed makes the 500 draws the same on each run, so the range checks cannot fail by
  // chance.
  CKadelUtil::InitRand(7);
  FakeData* out = s.host.Data("CKadelRulDataVal", 1);
  CKadelSrchRnd f(s.host.Set(&s.set), 1, s.host.Lit(-3), s.host.Ref(out));
  // Starting both at 0 is harmless, because the checks below need low under -2 and high over 2.
  double low = 0, high = 0;
  for (int i = 0; i < 500; ++i) {
    // The same object is searched again and again; each search must draw afresh and overwrite the
    // output.
    ASSERT_EQ(f.Search(), 0);
    low = std::min(low, out->val);
    high = std::max(high, out->val);
  }
  // An argument of -3 spans -3 to 3, so its sign does not matter.
  EXPECT_GE(low, -3);
  EXPECT_LE(high, 3);
  EXPECT_LT(low, -2);  // both ends of the range are reached
  EXPECT_GT(high, 2);
  // A range of 0 gives 0 and still takes its number from the generator.
  CKadelUtil::InitRand(7);
  // Throws the first number away so that the next call yields the second one after the seed.
  CKadelUtil::Rand2();
  const double second = CKadelUtil::Rand2();
  // Back to the same start: the search with range 0 should now use up the first number.
  CKadelUtil::InitRand(7);
  CKadelSrchRnd zero(s.host.Set(&s.set), 2, s.host.Lit(0), s.host.Ref(out));
  ASSERT_EQ(zero.Search(), 0);
  EXPECT_EQ(out->val, 0);
  // If a range of 0 returned early without drawing, this call would give the first number, and
  // later random values would shift against other runs.
  EXPECT_EQ(CKadelUtil::Rand2(), second);
}

TEST(SrchValue, FailedReadingsByPattern) {
  struct Row {
    const char* name;
    Maker make;
    // Counted from 1, like the input elements.
    int bad;  // which input is a string literal
    int inputs;
    double out;  // the output afterwards (-99: untouched)
    int result;
  };
  // One bad input per row, at varying places. The output ends as 0 in all rows but "Lim high",
  // where the value and lower limit are read before the upper one fails, and the 5 stays in the
  // output.
  const Row rows[] = {
      {"Copy", Make<CKadelSrchCopy>(), 1, 1, 0, 1},     {"Int", Make<CKadelSrchInt>(), 1, 1, 0, 1},
      {"Rnd", Make<CKadelSrchRnd>(), 1, 1, 0, 1},       {"Rem", Make<CKadelSrchRem>(), 2, 2, 0, 1},
      {"Frac", Make<CKadelSrchFrac>(), 1, 1, 0, 1},     {"Pow", Make<CKadelSrchPow>(), 2, 2, 0, 1},
      {"GetBit", Make<CKadelSrchGetBit>(), 1, 2, 0, 1}, {"PutBit", Make<CKadelSrchPutBit>(), 3, 3, 0, 1},
      {"Lim x", Make<CKadelSrchLim>(), 1, 3, 0, 1},     {"Lim high", Make<CKadelSrchLim>(), 3, 3, 5, 1},
      {"ValCmp", Make<CKadelSrchValCmp>(), 2, 3, 0, 1}, {"ValMore", Make<CKadelSrchValMore>(), 1, 2, 0, 1},
      {"ValLess", Make<CKadelSrchValLess>(), 2, 2, 0, 1},
  };
  for (const Row& r : rows) {
    Scene s;
    FakeData* out = s.host.Data("CKadelRulDataVal", 1, -99);
    std::vector<CKadelRulElm*> e;
    // All good inputs are 5, so "oops" is the only thing an error could name.
    for (int k = 1; k <= r.inputs; ++k) e.push_back(k == r.bad ? s.host.Text("oops") : s.host.Lit(5));
    e.push_back(s.host.Ref(out));
    auto f = r.make(s.host.Set(&s.set), e);
    EXPECT_EQ(f->Search(), r.result) << r.name;
    EXPECT_EQ(out->val, r.out) << r.name;
    EXPECT_EQ(s.set.errText.str(), "oops") << r.name;
  }
  // An output that is no value variable is named and fails.
  Scene s;
  // The input is readable, so the failure comes from the output element, a string variable where a
  // value is needed.
  CKadelSrchCopy f(s.host.Set(&s.set), 1, s.host.Lit(1), s.host.Ref(s.host.Data("CKadelRulDataStr", 8)));
  EXPECT_EQ(f.Search(), 1);
  EXPECT_EQ(s.set.errText.str(), "str8");
}

TEST(SrchValue, HexTexts) {
  struct Row {
    // Number to write and width in bytes, two hex digits for each byte.
    double x, bytes;
    const char* text;
    int result;
    const char* named;
  };
  // Short numbers are padded: 65535 in 3 bytes gives 00ffff. 70000 does not fit 1 byte, so the
  // text is filled with ff, the search fails and the output variable is named. A width of 0.5 is
  // cut to 0 and refused like -1; both leave an empty text and name the width. A fraction in the
  // number is dropped, so 0.5 gives 00.
  const Row rows[] = {
      {255, 2, "00ff", 0, ""}, {10, 1, "0a", 0, ""},     {70000, 1, "ff", 1, "str1"}, {0.5, 1, "00", 0, ""},
      {1, 0.5, "", 1, "0"},    {-1, 1, "", 1, "-1"},     {2147483647, 4, "7fffffff", 0, ""},
      {65535, 3, "00ffff", 0, ""}, {2147483648.0, 4, "80000000", 0, ""}, {4294967295.0, 1, "ffffffff", 0, ""},
      {2147483648.0, 8, "0000000080000000", 0, ""},
  };
  for (const Row& r : rows) {
    Scene s;
    FakeData* out = s.host.Data("CKadelRulDataStr", 1);
    // Old content that must vanish in all rows, also in those that fail and expect an empty text.
    out->str = "stale";
    CKadelSrchValToHexStr f(s.host.Set(&s.set), 1, s.host.Lit(r.x), s.host.Lit(r.bytes), s.host.Ref(out));
    // Number and width serve as the label, since these rows have no name.
    EXPECT_EQ(f.Search(), r.result) << r.x << " " << r.bytes;
    EXPECT_EQ(out->str.str(), r.text) << r.x << " " << r.bytes;
    EXPECT_EQ(s.set.errText.str(), r.named) << r.x << " " << r.bytes;
  }
}
