// Tempo expressions on the conductor block: the points they fix (a position, the start of its
// measure or beat, a time), the values they pass to the toolkit, their texts and their failures.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpTempo.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/tests/ExprFixture.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"

using namespace kadeltest;
namespace et = zep::kadel::exptext;

namespace {

using TempoList = std::vector<std::pair<int64_t, DWORD>>;

// Four beats of 480 to the measure, 500000 us per beat from the start.
struct Scene {
  ExpTree t;
  Scene() {
    t.w.Beat(1, 4, 4);
    // 500000 us per beat is 120 beats a minute, the tempo that the percentages in the tests below
    // scale.
    t.w.Tempo(0, 500000, true);
  }
  TempoList Tempo() const { return Tempi(t.w.blk); }
};

TEST(KadelExpTempo, PointKindsAtThePositionMeasureOrBeatStart) {
  const CKadelMeas pos(2, 2, 240);  // tick 2640; its measure starts at 1920, its beat at 2400
  struct Row {
    const char* what;
    std::function<CKadelExpEvnt*(CKadelExpBlk*)> make;
    TempoList after;
  };
  // The first number chooses the point: 0 the position itself, 1 the start of its measure, 2 the
  // start of its beat. A beat lasts 60000000 / tempo, so 60 gives 1000000; 120 with a beat of 960
  // ticks gives 500000 for 960 ticks and so 250000 for 480. A plain time is moved in the same way:
  // 1000 holds two whole beats of 480, which gives 960. A percentage scales the speed, so 200
  // halves 500000 to 250000.
  const Row rows[] = {
      {"absolute at the position", [&](CKadelExpBlk* b) { return new CKadelExpTempoAbs(b, 1, 0, &pos, 480, 60); },
       {{0, 500000}, {2640, 1000000}}},
      {"absolute from the measure start",
       [&](CKadelExpBlk* b) { return new CKadelExpTempoAbs(b, 1, 1, &pos, 480, 60); }, {{0, 500000}, {1920, 1000000}}},
      {"absolute from the beat start", [&](CKadelExpBlk* b) { return new CKadelExpTempoAbs(b, 1, 2, &pos, 480, 60); },
       {{0, 500000}, {2400, 1000000}}},
      {"absolute in another beat unit",
       [&](CKadelExpBlk* b) { return new CKadelExpTempoAbs(b, 1, 0, DWORD{1000}, 960, 120); },
       {{0, 500000}, {1000, 250000}}},
      {"a time's beat start", [&](CKadelExpBlk* b) { return new CKadelExpTempoAbs(b, 1, 2, DWORD{1000}, 480, 60); },
       {{0, 500000}, {960, 1000000}}},
      {"a percentage from the measure start",
       [&](CKadelExpBlk* b) { return new CKadelExpTempoRelFix(b, 1, 1, &pos, 200); }, {{0, 500000}, {1920, 250000}}},
      {"100 % changes nothing", [&](CKadelExpBlk* b) { return new CKadelExpTempoRelFix(b, 1, 0, DWORD{960}, 100); },
       {{0, 500000}}},
  };
  for (const Row& row : rows) {
    Scene s;
    CKadelExpEvnt* e = s.t.Add(row.make(s.t.blk));
    EXPECT_EQ(e->ConvToWrk(), 0) << row.what;
    EXPECT_EQ(s.Tempo(), row.after) << row.what;
  }

  // Back to the tempo before the last change.
  Scene s;
  // The point is the measure start, 1920, where 300000 is in force. The tempo before that change,
  // 400000, is written in its place, so the list keeps one entry at 1920 instead of gaining a
  // second.
  s.t.w.Tempo(960, 400000, true);
  s.t.w.Tempo(1920, 300000, true);
  EXPECT_EQ(s.t.Add(new CKadelExpTempoAbsRel(s.t.blk, 1, 1, &pos))->ConvToWrk(), 0);
  EXPECT_EQ(s.Tempo(), (TempoList{{0, 500000}, {960, 400000}, {1920, 400000}}));
}

TEST(KadelExpTempo, PointKindsRefuseWhatTheyCannotDo) {
  const CKadelMeas pos(2, 1, 0);
  struct Row {
    const char* what;
    std::function<Heard<CKadelExpTempoAbs>*(CKadelExpBlk*)> make;
    bool linked;
    const char* detail;
    std::string extra;
  };
  const std::string three = std::string(et::kProcNoIs) + "3";
  const Row rows[] = {
      {"an unknown type", [&](CKadelExpBlk* b) { return new Heard<CKadelExpTempoAbs>(b, 1, 3, &pos, 480, 60); }, true,
       et::kUnknownProcNo, three},
      {"tempo 0", [&](CKadelExpBlk* b) { return new Heard<CKadelExpTempoAbs>(b, 1, 1, &pos, 480, 0); }, true,
       et::kTempoAbsType1, "Tempo = 0"},
      {"0 ticks per beat", [&](CKadelExpBlk* b) { return new Heard<CKadelExpTempoAbs>(b, 1, 2, &pos, 0, 60); }, true,
       et::kTempoAbsType2, "TickPerBeat = 0"},
      {"no conductor block", [&](CKadelExpBlk* b) { return new Heard<CKadelExpTempoAbs>(b, 1, 0, &pos, 480, 60); },
       false, "", ""},
  };
  for (const Row& row : rows) {
    Scene s;
    Heard<CKadelExpTempoAbs>* e = row.make(s.t.blk);
    // Both branches put the expression into its block, but AddTail alone gives it no conductor
    // block to work on, which is the case the last row needs. That failure is still reported, with
    // an empty reason and an empty detail.
    if (row.linked) s.t.Add(e);
    else s.t.blk->AddTail(e);
    EXPECT_EQ(e->ConvToWrk(), 1) << row.what;
    EXPECT_EQ(s.Tempo(), (TempoList{{0, 500000}})) << row.what;
    ASSERT_EQ(e->said.size(), 1u) << row.what;
    EXPECT_EQ(e->said[0][0], zep::kadel::text::kEditStage1) << row.what;
    EXPECT_EQ(e->said[0][1], row.detail) << row.what;
    EXPECT_EQ(e->said[0][2], "ConvToWrk") << row.what;
    EXPECT_EQ(e->said[0][3], row.extra) << row.what;
  }
  Scene s;
  auto* mag = s.t.Add(new Heard<CKadelExpTempoRelFix>(s.t.blk, 1, 0, &pos, 0));
  EXPECT_EQ(mag->ConvToWrk(), 1);
  ASSERT_EQ(mag->said.size(), 1u);
  EXPECT_EQ(mag->said[0][3], "Mag = 0");
  auto* quiet = s.t.Add(new Heard<CKadelExpTempoAbs>(s.t.blk, 2, 3, &pos, 480, 60));
  // The kind set here silences the message but not the result: the unknown type 3 still returns 1.
  quiet->SetErrKind(1);
  EXPECT_EQ(quiet->ConvToWrk(), 1);
  EXPECT_TRUE(quiet->said.empty());
}

TEST(KadelExpTempo, CurveBetweenTwoPoints) {
  const CKadelMeas start(2, 2, 240), end(3, 1, 0);
  struct Row {
    const char* what;
    std::function<CKadelExpTempoRelCrv*(CKadelExpBlk*)> make;
    int64_t from, to;  // the span the toolkit's curve is drawn over
  };
  // Type 1 moves the start back to 1920 and leaves the end at 3/1/0, which is 3840. A length
  // counts from the point finally used: 2640 + 960 = 3600, and for the time 1000 moved to 960 the
  // end is 960 + 960 = 1920, not 1960.
  const Row rows[] = {
      {"measure start to the end position",
       [&](CKadelExpBlk* b) { return new CKadelExpTempoRelCrv(b, 1, 1, &start, &end, 100, 50, 0, 4); }, 1920, 3840},
      {"the position itself for a length",
       [&](CKadelExpBlk* b) { return new CKadelExpTempoRelCrv(b, 1, 0, &start, int64_t{960}, 100, 50, 0, 4); }, 2640,
       3600},
      {"a time moved to its beat start",
       [&](CKadelExpBlk* b) { return new CKadelExpTempoRelCrv(b, 1, 2, int64_t{1000}, int64_t{960}, 100, 50, 0, 4); },
       960, 1920},
  };
  for (const Row& row : rows) {
    Scene s, direct;
    EXPECT_EQ(s.t.Add(row.make(s.t.blk))->ConvToWrk(), 0) << row.what;
    ASSERT_EQ(CKadelWrkUtil::CreTempoRelCrv(&direct.t.w.wrk, direct.t.w.blk, row.from, row.to, 100, 50, 0, 4), 0);
    EXPECT_EQ(s.Tempo(), direct.Tempo()) << row.what;
    // Equal lists prove little if neither side drew a curve. One entry stands at 0 from the start,
    // so more than two means that the curve wrote at least two of its own.
    EXPECT_GT(s.Tempo().size(), 2u) << row.what;
  }
  {
    Scene s;  // a form the kind does not know converts nothing
    auto* e = s.t.Add(new CKadelExpTempoRelCrv(s.t.blk, 1, 0, &start, &end, 100, 50, 0, 4));
    // An unknown form counts as success, with 0 returned and no tempo written, whereas the unknown
    // type 3 below is an error.
    e->SetEvntType(0);
    EXPECT_EQ(e->ConvToWrk(), 0);
    EXPECT_EQ(s.Tempo(), (TempoList{{0, 500000}}));
  }
  struct Bad {
    BYTE type;
    WORD startMag, endMag;
    const char* detail;
    std::string extra;
  };
  // Each row has a single bad value and is otherwise valid, so the message can be traced to that
  // value.
  const Bad bad[] = {
      {3, 100, 50, et::kUndefinedProcNo, std::string(et::kProcNoIs) + "3"},
      {0, 0, 50, et::kTempoCurveInRange, "StartMag = 0"},
      {0, 100, 0, et::kTempoCurveInRange, "EndMag = 0"},
  };
  for (const Bad& b : bad) {
    Scene s;
    auto* e = s.t.Add(new Heard<CKadelExpTempoRelCrv>(s.t.blk, 1, b.type, &start, &end, b.startMag, b.endMag, 0, 4));
    EXPECT_EQ(e->ConvToWrk(), 1);
    EXPECT_EQ(s.Tempo(), (TempoList{{0, 500000}}));
    ASSERT_EQ(e->said.size(), 1u);
    EXPECT_EQ(e->said[0][1], b.detail);
    EXPECT_EQ(e->said[0][3], b.extra);
  }
}

// Notes at 0 (gate 240), 960 (gate 960, ending on the bar line) and 2200 (gate 500).
struct Notes : Scene {
  // These initialisers run after Scene's constructor, so `t` already has its beat and tempo when
  // the notes go in. The notes end at 240, 1920 and 2700.
  CKadelWrkEvnt* a = t.w.Note(0, 60, 80, 240);
  CKadelWrkEvnt* b = t.w.Note(960, 62, 80, 960);
  CKadelWrkEvnt* c = t.w.Note(2200, 64, 80, 500);
};

TEST(KadelExpTempo, FermataAndBreathHoldTheTempoAtTheirNotes) {
  struct Row {
    const char* what;
    bool fermata;
    BYTE type;
    DWORD time;
    std::vector<std::pair<int64_t, int64_t>> spans;  // the spans scaled, in order
  };
  // A fermata scales from the note's start, a breath from its end. The note at 960 ends exactly on
  // a bar line, and there the next measure or beat is the following one, 3840 or 2400, so the span
  // is not empty. From 2700, inside the beat that began at 2400, the next beat is 2880.
  const Row rows[] = {
      {"fermata for a fixed time", true, 0, 120, {{0, 120}, {960, 1080}, {2200, 2320}}},
      {"fermata for the note's length", true, 1, 0, {{0, 240}, {960, 1920}, {2200, 2700}}},
      {"breath for a fixed time", false, 0, 60, {{240, 300}, {1920, 1980}, {2700, 2760}}},
      {"breath to the next measure", false, 1, 0, {{240, 1920}, {1920, 3840}, {2700, 3840}}},
      {"breath to the next beat", false, 2, 0, {{240, 480}, {1920, 2400}, {2700, 2880}}},
  };
  for (const Row& row : rows) {
    Notes s, direct;
    auto targets = ExpTree::List({s.a, s.b, s.c});
    // Pointers to two sibling classes have no common type in a conditional expression, so one arm
    // is cast to the base class.
    CKadelExpEvnt* e = row.fermata ? static_cast<CKadelExpEvnt*>(
                                         new CKadelExpTempoFermata(s.t.blk, 1, row.type, targets.get(), 50, row.time))
                                   : new CKadelExpTempoBreath(s.t.blk, 1, row.type, targets.get(), 50, row.time);
    EXPECT_EQ(s.t.Add(e)->ConvToWrk(), 0) << row.what;
    // The order of the spans counts: in the breath to the next measure, 2700 to 3840 lies in two
    // of them and is scaled twice, the second time from what the first left.
    for (const auto& [from, to] : row.spans)
      ASSERT_EQ(CKadelWrkUtil::TempoRelAreaFix(&direct.t.w.wrk, direct.t.w.blk, from, to, 50), 0) << row.what;
    EXPECT_EQ(s.Tempo(), direct.Tempo()) << row.what;
  }
}

TEST(KadelExpTempo, FermataAndBreathFailures) {
  {
    // A note without length fails; the next note is still held, and the failure stands.
    Notes s;
    s.b->SetGateTime(0);
    auto targets = ExpTree::List({s.b, s.a});
    auto* e = s.t.Add(new Heard<CKadelExpTempoFermata>(s.t.blk, 1, 1, targets.get(), 50, 0));
    EXPECT_NE(e->ConvToWrk(), 0);
    // The note at 0 is held until 240: 50 percent turns 500000 into 1000000, and the old tempo
    // returns at 240. The failed note at 960 leaves an entry there with 500000, the tempo that was
    // in force anyway.
    EXPECT_EQ(s.Tempo(), (TempoList{{0, 1000000}, {240, 500000}, {960, 500000}}));
    ASSERT_EQ(e->said.size(), 1u);
    EXPECT_EQ(e->said[0][1], et::kFermataByNote);
    EXPECT_EQ(e->said[0][2], "ConvToWrk => CreTempoFermata");
  }
  {
    Notes s;
    auto targets = ExpTree::List({s.a});
    // Type 2, the next beat, is known to a breath but not to a fermata.
    auto* odd = s.t.Add(new Heard<CKadelExpTempoFermata>(s.t.blk, 1, 2, targets.get(), 50, 0));
    EXPECT_EQ(odd->ConvToWrk(), 1);
    ASSERT_EQ(odd->said.size(), 1u);
    EXPECT_EQ(odd->said[0][1], et::kUnknownProcNo);
    // A null target list fails like an empty one, and the fermata reports it once.
    auto* none = s.t.Add(new Heard<CKadelExpTempoFermata>(s.t.blk, 2, 0, nullptr, 50, 10));
    EXPECT_EQ(none->ConvToWrk(), 1);
    EXPECT_EQ(none->said.size(), 1u);
    auto* quiet = s.t.Add(new Heard<CKadelExpTempoBreath>(s.t.blk, 3, 0, nullptr, 50, 10));
    EXPECT_EQ(quiet->ConvToWrk(), 1);  // an empty breath list is not reported
    EXPECT_TRUE(quiet->said.empty());
  }
  {
    // A breath stops at its first failing note.
    Notes s;
    auto targets = ExpTree::List({s.a, s.b});
    auto* e = s.t.Add(new Heard<CKadelExpTempoBreath>(s.t.blk, 1, 0, targets.get(), 50, 0));
    EXPECT_NE(e->ConvToWrk(), 0);
    // A time of 0 makes the span 240 to 240, which fails and leaves an entry with the unchanged
    // tempo at 240. No entry at 1920 shows that the second note was not tried, while a fermata
    // goes on to its next note.
    EXPECT_EQ(s.Tempo(), (TempoList{{0, 500000}, {240, 500000}}));
    ASSERT_EQ(e->said.size(), 1u);
    EXPECT_EQ(e->said[0][1], et::kBreathByTime);
    EXPECT_EQ(e->said[0][2], "ConvToWrk => CreTempoBreath");
  }
}

TEST(KadelExpTempo, ParameterTextsAndCopies) {
  Notes s;
  const CKadelMeas pos(2, 2, 240), end(3, 1, 0);
  auto targets = ExpTree::List({s.a, s.c});
  struct Row {
    CKadelExpEvnt* e;
    std::string line;
  };
  const std::string events = "2{:w" + std::to_string(s.a->GetEvntNo()) + ",:w" + std::to_string(s.c->GetEvntNo()) + "}";
  // Positions print as measure/beat/tick and plain times as numbers. The values follow the
  // constructor's order, so for a fermata or breath the type comes before the target list.
  const Row rows[] = {
      {new CKadelExpTempoAbs(s.t.blk, 1, 1, &pos, 480, 60), "e1:CKadelExpTempoAbs( 1, 2/2/240, 480, 60 )"},
      {new CKadelExpTempoAbs(s.t.blk, 2, 0, DWORD{4294967295u}, 960, 90),
       "e2:CKadelExpTempoAbs( 0, -1, 960, 90 )"},  // the low 32 bits, signed
      {new CKadelExpTempoAbsRel(s.t.blk, 3, 2, &pos), "e3:CKadelExpTempoAbsRel( 2, 2/2/240 )"},
      {new CKadelExpTempoRelFix(s.t.blk, 4, 0, DWORD{960}, 150), "e4:CKadelExpTempoRelFix( 0, 960, 150 )"},
      {new CKadelExpTempoRelCrv(s.t.blk, 5, 1, &pos, &end, 100, 50, -3, 4),
       "e5:CKadelExpTempoRelCrv( 1, 2/2/240, 3/1/0, 100, 50, -3, 4 )"},
      {new CKadelExpTempoRelCrv(s.t.blk, 6, 0, &pos, int64_t{480}, 100, 50, 2, 8),
       "e6:CKadelExpTempoRelCrv( 0, 2/2/240, 480, 100, 50, 2, 8 )"},
      {new CKadelExpTempoRelCrv(s.t.blk, 7, 2, int64_t{1000}, int64_t{480}, 90, 110, 0, 1),
       "e7:CKadelExpTempoRelCrv( 2, 1000, 480, 90, 110, 0, 1 )"},
      {new CKadelExpTempoFermata(s.t.blk, 8, 1, targets.get(), 70, 0),
       "e8:CKadelExpTempoFermata( 1, " + events + ", 70, 0 )"},
      {new CKadelExpTempoBreath(s.t.blk, 9, 0, targets.get(), 50, 120),
       "e9:CKadelExpTempoBreath( 0, " + events + ", 50, 120 )"},
  };
  for (const Row& row : rows) {
    s.t.Add(row.e);
    EXPECT_EQ(Line(row.e), row.line);
    EXPECT_EQ(CopiedLine(row.e, s.t.blk), row.line);
  }
}

}  // namespace
