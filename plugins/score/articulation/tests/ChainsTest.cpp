// Notes linked by guitar technique lines, rebuilt without a song: the chain merged into its first
// note, the bend range it needs, the bends from note to note and the technique shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "plugins/score/articulation/ArtParam.h"
#include "plugins/score/articulation/Articulation.h"
#include "plugins/score/data/Art.h"
#include "plugins/score/data/Evnt.h"
#include "plugins/score/data/RealBlk.h"

namespace zep::score {
namespace {

class Chain : public ::testing::Test {
 protected:
  // A note at a time; `technique` (code, line number) and `slur` likewise, 0 codes for none.
  CNote* Note(LONG time, BYTE pitch, DWORD length, BYTE technique = 0, LONG line = -1, BYTE slur = 0, LONG slurLine = -1) {
    auto* n = new CNote;
    n->m_timeOffset = time;
    n->m_pitch = pitch;
    n->m_velocity = 90;
    n->m_length = length;
    n->m_channel = 1;
    if (technique) n->SetLine(2, technique, line);
    if (slur) n->SetLine(0, slur, slurLine);
    m_group.m_objects.Append(n);
    return n;
  }
  int Rebuild() { return m_gen.Rebuild(nullptr, nullptr, &m_group, nullptr); }
  // Controller events: (time, controller or -1 for a bend, value).
  static std::vector<std::tuple<LONG, int, LONG>> Controls(const CNote* n) {
    std::vector<std::tuple<LONG, int, LONG>> out;
    if (!n->m_pCtrlBlk) return out;
    for (POSITION p = n->m_pCtrlBlk->GetHeadPosition(); p;) {
      const CEvnt* ev = n->m_pCtrlBlk->GetNext(p);
      if (ev->m_kind == kEvPitchBend) out.emplace_back(ev->m_time, -1, ev->m_bytes[1] * 128 + ev->m_bytes[0]);
      else out.emplace_back(ev->m_time, ev->m_bytes[0], ev->m_bytes[1]);
    }
    return out;
  }
  static std::vector<std::tuple<LONG, int, DWORD, int>> Notes(const CNote* n) {
    std::vector<std::tuple<LONG, int, DWORD, int>> out;
    if (!n->m_pRealBlk) return out;
    for (POSITION p = n->m_pRealBlk->GetHeadPosition(); p;) {
      const CEvnt* ev = n->m_pRealBlk->GetNext(p);
      if (ev->m_kind == kEvNote) out.emplace_back(ev->m_time, ev->m_bytes[0], ev->m_length, ev->m_bytes[1]);
    }
    return out;
  }
  static void AddBend(CNote* n, LONG time, LONG value) {
    CEvnt* ev = nullptr;
    ASSERT_TRUE(CRealBlk::NewEvnt(&ev));
    ev->m_kind = kEvPitchBend;
    ev->m_time = time;
    ev->m_bytes[0] = static_cast<BYTE>(value & 0x7F);
    ev->m_bytes[1] = static_cast<BYTE>(value >> 7);
    ASSERT_TRUE(n->m_pCtrlBlk->InsertSorted(time, ev));
  }
  CArt m_group{1};
  CArtGenerators m_gen{480};
  CArtParam m_param;
};

TEST(ChainBends, IntervalsGiveTheirBendAndTheRangeTheyNeed) {
  const struct {
    int from, to;
    LONG range, value;
  } bends[] = {{60, 62, 2, 16383}, {62, 60, 2, 0}, {60, 72, 2, 16383}, {60, 62, 12, 9557}, {60, 60, 12, 8192},
               {64, 60, 12, 5462}};
  for (const auto& b : bends) {
    LONG value = -1;
    ASSERT_TRUE(CArtGenerators::BendForInterval(b.from, b.to, b.range, &value));
    EXPECT_EQ(value, b.value) << b.from << " " << b.to << " " << b.range;
  }
  LONG value = 0;
  EXPECT_FALSE(CArtGenerators::BendForInterval(60, 62, 0, &value));
  const struct {
    int from, to;
    LONG range, needed;
  } ranges[] = {{60, 64, 2, 12}, {60, 80, 2, 20}, {60, 90, 2, 24}, {60, 65, 2, 12}, {60, 79, 2, 19}, {60, 61, 2, 2},
                {60, 61, 0, 12}, {60, 61, 14, 12}, {90, 60, 2, 24}, {72, 60, 2, 12}};
  for (const auto& r : ranges)
    EXPECT_EQ(CArtGenerators::BendRangeForInterval(r.from, r.to, r.range), r.needed) << r.from << " " << r.to;
}

TEST_F(Chain, LinksAreByTechniqueOrSlurLineNumber) {
  CNote* a = Note(0, 60, 240, 0, -1, 1, 7);
  CNote* b = Note(240, 62, 240, 5, 3, 1, 7);
  CNote* c = Note(480, 64, 240, 5, 3);
  CNote* d = Note(480, 65, 240, 0, -1, 1, 8);
  CNote* e = Note(720, 67, 240, 5, 3);
  EXPECT_EQ(CArtGenerators::FindNextLinked(a, &m_group), b);  // the slur line only
  EXPECT_EQ(CArtGenerators::FindNextLinked(b, &m_group), c);
  EXPECT_EQ(CArtGenerators::FindNextLinked(c, &m_group), e);
  EXPECT_EQ(CArtGenerators::FindNextLinked(d, &m_group), nullptr);
  EXPECT_EQ(CArtGenerators::FindPrevLinked(c, &m_group), b);
  EXPECT_EQ(CArtGenerators::FindPrevLinked(a, &m_group), nullptr);
  EXPECT_EQ(CArtGenerators::FindPrevOnTechniqueLine(e, &m_group), c);
  EXPECT_EQ(CArtGenerators::FindPrevOnTechniqueLine(b, &m_group), nullptr);
  EXPECT_FALSE(CArtGenerators::IsLinkCandidate(d) && CArtGenerators::IsLinked(a, d));
}

TEST_F(Chain, TiedNotesInAChainSoundAsOne) {
  CNote* a = Note(0, 60, 240, 0, -1, 2, 0);
  CNote* b = Note(240, 60, 240, 0, -1, 2, 0);
  Note(960, 64, 240, 5, 1);
  Note(1200, 65, 240, 5, 1);
  ASSERT_EQ(Rebuild(), 1);
  ASSERT_EQ(Notes(a).size(), 1u);
  EXPECT_EQ(std::get<2>(Notes(a)[0]), 480u);
  EXPECT_TRUE(Notes(b).empty());  // silenced, then dropped
}

TEST_F(Chain, AHammerOnBendsOnTheFirstNoteToTheSecondsKey) {
  CNote* a = Note(0, 60, 480, 5, 0);
  CNote* b = Note(480, 62, 480, 5, 0);
  ASSERT_EQ(Rebuild(), 1);
  // One sounding note on the lower key for both, the second silenced.
  const auto notes = Notes(a);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], std::make_tuple(0, 60, DWORD{960}, 90));
  EXPECT_TRUE(Notes(b).empty());
  // No range was in force: 12, set in steps of 5 ticks; the bend jumps to 2 semitones up at
  // the second note and is centred after the chain's sound and the reset delay.
  const auto controls = Controls(a);
  ASSERT_GE(controls.size(), 5u);
  EXPECT_EQ(controls[0], std::make_tuple(0, 101, 0));
  EXPECT_EQ(controls[1], std::make_tuple(5, 100, 0));
  EXPECT_EQ(controls[2], std::make_tuple(10, 6, 12));
  EXPECT_NE(std::find(controls.begin(), controls.end(), std::make_tuple(480, -1, 9557)), controls.end());
  EXPECT_EQ(controls.back(), std::make_tuple(960 + 15, -1, 8192));
}

TEST_F(Chain, TheSensitivityStepsWithTheTimeToTheNextNote) {
  const struct {
    LONG gap, step;
  } cases[] = {{9, 3}, {15, 5}, {60, 5}, {3, 1}};
  for (const auto& c : cases) {
    m_group.m_objects.DeleteAll();
    CNote* a = Note(0, 60, static_cast<DWORD>(c.gap), 5, 0);
    Note(c.gap, 62, 480, 5, 0);
    ASSERT_EQ(Rebuild(), 1);
    const auto controls = Controls(a);
    ASSERT_GE(controls.size(), 3u) << c.gap;
    EXPECT_EQ(std::get<0>(controls[1]), c.step) << c.gap;
    EXPECT_EQ(std::get<0>(controls[2]), 2 * c.step) << c.gap;
  }
}

TEST_F(Chain, AStepLinkJumpsAtTheArrival) {
  CNote* a = Note(0, 60, 480, 5, 0);
  CNote* b = Note(480, 62, 480, 5, 0);
  ASSERT_EQ(Rebuild(), 1);
  for (const auto& [range, value] : {std::pair<LONG, LONG>{2, 16383}, {12, 9557}}) {
    a->m_pCtrlBlk->DeleteAll();
    ASSERT_EQ(m_gen.GenerateStepLink(a, b, 60, range), 1);
    const auto controls = Controls(a);
    ASSERT_EQ(controls.size(), 2u) << range;
    EXPECT_EQ(controls[0], std::make_tuple(0, -1, 8192));  // the first key, unbent
    EXPECT_EQ(controls[1], std::make_tuple(480, -1, value));
  }
  // Portamento and unknown codes are not technique bends: nothing, and success.
  for (BYTE code : {2, 11}) {
    a->m_lineCodes[2] = code;
    a->m_pCtrlBlk->DeleteAll();
    EXPECT_EQ(m_gen.GenerateTechniqueBend(a, b, 60, 12), 1);
    EXPECT_TRUE(Controls(a).empty()) << int{code};
  }
}

TEST_F(Chain, AConnectedTrillRunsToThePlainNotesEnd) {
  CNote* a = Note(0, 60, 480, 3, 0);
  CNote* b = Note(480, 62, 480, 3, 0);
  ASSERT_EQ(Rebuild(), 1);
  const CString record = a->m_technique;
  const struct {
    const char* what;
    BYTE ornament, bend;
    BYTE advanceOn;
    LONG advance;
    LONG to;
  } cases[] = {{"plain", 0, 0, 0, 30, 960},           {"an ornament", 5, 0, 0, 0, 480}, {"a bend", 0, 2, 0, 0, 480},
               {"end advance", 0, 0, 1, 30, 930},     {"advance off", 0, 0, 0, 30, 960}};
  for (const auto& c : cases) {
    b->m_ornament = c.ornament;
    b->m_guitar = c.bend;
    a->m_technique = m_param.SetLinkEndAdvance(m_param.SetLinkEndAdvanceOn(record, c.advanceOn), c.advance);
    LONG fromKey = 0, from = 0, toKey = 0, to = 0;
    ASSERT_EQ(CArtGenerators::GetConnectedTrillSpan(a, b, &fromKey, &from, &toKey, &to), 1) << c.what;
    EXPECT_EQ(from, 0) << c.what;
    EXPECT_EQ(to, c.to) << c.what;
    EXPECT_EQ(fromKey, 60);
    EXPECT_EQ(toKey, 62);
  }
  // The trill alternates the two keys' bends from the first one, period 480 / 4 = 120.
  const auto trill = m_gen.MakeLinkTrill(8192, 0, 9557, 240, 0, 4, false);
  std::vector<std::pair<LONG, LONG>> points;
  for (POSITION p = trill->GetHeadPosition(); p;) {
    const CPos1* e = trill->GetNext(p);
    points.push_back({e->m_time, static_cast<LONG>(e->m_duration)});
  }
  EXPECT_EQ(points, (std::vector<std::pair<LONG, LONG>>{{0, 8192}, {60, 9557}, {120, 8192}, {180, 9557}, {240, 8192}}));
  EXPECT_TRUE(m_gen.MakeLinkTrill(8192, 0, 9557, 240, 0, 960, false)->IsEmpty());  // faster than a tick
  EXPECT_TRUE(m_gen.MakeLinkTrill(8192, 0, 9557, 240, 0, 0, false)->IsEmpty());
}

TEST_F(Chain, AConnectedTrillStartingAtOrPastItsEndOnlyJumps) {
  // The first note already bends until after the second note's start: the trill has no time
  // left and the pitch goes straight to the second key there.
  CNote* a = Note(0, 60, 480, 3, 0);
  CNote* b = Note(480, 62, 480, 3, 0);
  b->m_ornament = 5;  // the trill ends at the second note's start
  ASSERT_EQ(Rebuild(), 1);
  a->m_pCtrlBlk->DeleteAll();
  AddBend(a, 600, 8192);
  ASSERT_EQ(m_gen.GenerateConnectedTrill(a, b, 60, 12), 1);
  EXPECT_EQ(Controls(a), (std::vector<std::tuple<LONG, int, LONG>>{{480, -1, 9557}, {600, -1, 8192}}));
}

TEST_F(Chain, EqualBendsBecomeEvenStepsOverALongSpan) {
  CNote* a = Note(0, 60, 480, 8, 0);
  Note(480, 62, 480, 8, 0);
  ASSERT_EQ(Rebuild(), 1);
  a->m_technique = m_param.SetLinkInterval(a->m_technique, 1);
  const struct {
    LONG end;
    std::vector<LONG> want;
  } cases[] = {{200, {100, 102, 104, 106, 106}}, {100, {100, 100, 100, 106, 106}}};
  for (const auto& c : cases) {
    a->m_pCtrlBlk->DeleteAll();
    for (LONG v : {100, 100, 100, 106, 106}) AddBend(a, 0, v);
    ASSERT_EQ(CArtGenerators::RefineBendSteps(a, 0, c.end), 1);
    std::vector<LONG> got;
    for (const auto& [time, controller, value] : Controls(a)) got.push_back(value);
    EXPECT_EQ(got, c.want) << c.end;
  }
  EXPECT_EQ(CArtGenerators::RefineBendSteps(a, 10, 10), 0);
  a->m_technique = m_param.SetLinkInterval(a->m_technique, 0);
  EXPECT_EQ(CArtGenerators::RefineBendSteps(a, 0, 1000), 1);  // no interval: nothing to refine
}

TEST_F(Chain, TheRangeInForceIsTheLatestSet) {
  CNote* a = Note(0, 60, 480, 5, 0);
  CNote* b = Note(480, 62, 480, 5, 0);
  ASSERT_EQ(Rebuild(), 1);
  for (CNote* n : {a, b}) {
    CRealBlk* ctrl = nullptr;
    if (n->m_pCtrlBlk) n->m_pCtrlBlk->DeleteAll();
    else ASSERT_TRUE(n->CreateCtrlBlk(&ctrl));
  }
  auto set = [](CNote* n, LONG time, BYTE range) {
    for (auto [offset, controller, value] : {std::tuple<LONG, BYTE, BYTE>{0, 101, 0}, {1, 100, 0}, {2, 6, range}}) {
      CEvnt* ev = nullptr;
      ASSERT_TRUE(CRealBlk::NewEvnt(&ev));
      ev->m_kind = kEvControl;
      ev->m_time = time + offset;
      ev->m_bytes[0] = controller;
      ev->m_bytes[1] = value;
      ASSERT_TRUE(n->m_pCtrlBlk->InsertSorted(ev->m_time, ev));
    }
  };
  set(a, 100, 2);
  set(b, 100, 7);
  EXPECT_EQ(CArtGenerators::GetBendRangeAt(99, &m_group), 0);
  EXPECT_EQ(CArtGenerators::GetBendRangeAt(100, &m_group), 7);  // of equal times the later in the list
  set(a, 300, 4);
  EXPECT_EQ(CArtGenerators::GetBendRangeAt(1000, &m_group), 7);  // a's first data entry counts
}

TEST_F(Chain, EveryTechniqueReachesTheSecondKeyFromTheFirst) {
  const struct {
    BYTE code;
    LONG arrival;  // when the bend to the second key (9557 at range 12) first comes
    size_t times;  // how often it comes
  } cases[] = {{4, 480, 1}, {7, 480, 1}, {8, 480, 1}, {9, 480, 1}, {5, 480, 1}, {6, 480, 1}, {10, 480, 1}, {3, 60, 8}};
  for (const auto& c : cases) {
    m_group.m_objects.DeleteAll();
    CNote* a = Note(0, 60, 480, c.code, 0);
    Note(480, 62, 480, c.code, 0);
    ASSERT_EQ(Rebuild(), 1) << int{c.code};
    std::vector<LONG> at;
    LONG previous = -1;
    bool rising = true;
    for (const auto& [time, controller, value] : Controls(a)) {
      if (controller != -1) continue;
      if (value == 9557) at.push_back(time);
      if (c.code != 3 && time <= 480 && previous >= 0) rising = rising && value >= previous;
      previous = value;
    }
    ASSERT_FALSE(at.empty()) << int{c.code};
    EXPECT_EQ(at.front(), c.arrival) << int{c.code};
    EXPECT_EQ(at.size(), c.times) << int{c.code};
    EXPECT_TRUE(rising) << int{c.code};
  }
}

TEST_F(Chain, ALinkWaitsForTheRangeToSettle) {
  CNote* a = Note(0, 60, 480, 4, 0);
  CNote* b = Note(480, 62, 480, 4, 0);
  ASSERT_EQ(Rebuild(), 1);
  a->m_pCtrlBlk->DeleteAll();
  a->m_technique = m_param.SetLinkStartDelay(m_param.SetLinkStartDelayOn(a->m_technique, 1), 20);
  CEvnt* rpn = nullptr;
  ASSERT_TRUE(CRealBlk::NewEvnt(&rpn));
  rpn->m_kind = kEvControl;
  rpn->m_time = 60;  // 40 ticks after the link starts
  rpn->m_bytes[0] = 101;
  ASSERT_TRUE(a->m_pCtrlBlk->InsertSorted(60, rpn));
  // Sounding on 58, the chain first bends to the note's 60, 60 ticks after the link starts.
  ASSERT_EQ(m_gen.GenerateSweepLink(a, b, 58, 12), 1);
  const auto controls = Controls(a);
  ASSERT_GE(controls.size(), 3u);
  EXPECT_EQ(controls[1], std::make_tuple(80, -1, 9557));
  for (size_t i = 2; i < controls.size(); ++i) EXPECT_GT(std::get<0>(controls[i]), 80) << i;
  EXPECT_EQ(controls.back(), std::make_tuple(480, -1, 8192 + 4 * 8191 / 12));
}

TEST_F(Chain, ANotesCopyOfThePreviousNotesBendGoes) {
  CNote* a = Note(0, 60, 480, 0, -1, 1, 4);
  CNote* b = Note(480, 62, 480, 0, -1, 1, 4);
  CNote* c = Note(960, 64, 480);
  for (CNote* n : {a, b, c}) {
    CRealBlk* ctrl = nullptr;
    ASSERT_TRUE(n->CreateCtrlBlk(&ctrl));
    AddBend(n, 960, 8192);
  }
  AddBend(b, 960, 9000);
  ASSERT_EQ(CArtGenerators::RemoveRepeatedBends(&m_group), 1);
  EXPECT_EQ(Controls(a), (std::vector<std::tuple<LONG, int, LONG>>{{960, -1, 8192}}));
  EXPECT_EQ(Controls(b), (std::vector<std::tuple<LONG, int, LONG>>{{960, -1, 9000}}));
  EXPECT_EQ(Controls(c), (std::vector<std::tuple<LONG, int, LONG>>{{960, -1, 8192}}));  // not linked
}

TEST_F(Chain, ALoneTremoloNoteIsSilentUnlessItBends) {
  CNote* a = Note(0, 60, 480);
  a->SetLine(1, 3, 5);  // a tremolo line without its second note
  Note(480, 62, 480);
  ASSERT_EQ(Rebuild(), 1);
  EXPECT_TRUE(Notes(a).empty());
  a->m_guitar = 2;  // a choke: its bend keeps the note
  ASSERT_EQ(Rebuild(), 1);
  EXPECT_EQ(Notes(a).size(), 1u);
}

TEST_F(Chain, ARecordedNoteEndingAChainWhoseLineAlreadyBendsFailsTheStep) {
  // The last note, recorded with its note only, is slurred to the plain note before it and sits
  // on a technique line whose earlier note already bends: it gets no bend of its own, so the
  // chain's closing centre bend has no controller block to go to.
  Note(0, 60, 240, 5, 3);
  CNote* slurred = Note(240, 61, 240, 0, -1, 1, 7);
  CNote* last = Note(480, 62, 240, 5, 3, 1, 7);
  last->m_recorded = 1;
  CRealBlk* played = nullptr;
  ASSERT_TRUE(last->CreateRealBlk(&played));
  CEvnt* ev = nullptr;
  ASSERT_TRUE(CRealBlk::NewEvnt(&ev));
  ev->m_kind = kEvNote;
  ev->m_time = 480;
  ev->m_bytes[0] = 62;
  ev->m_bytes[1] = 90;
  ev->m_length = 240;
  ASSERT_TRUE(played->InsertSorted(480, ev));
  ASSERT_EQ(Rebuild(), 0);
  EXPECT_EQ(last->m_pCtrlBlk, nullptr);
  EXPECT_EQ(Notes(last).size(), 1u);  // the recording is left as it was
  EXPECT_EQ(std::get<1>(Notes(slurred).front()), 61);
}

TEST_F(Chain, TechniqueLinesGetTheirDefaults) {
  const struct {
    BYTE code;
    LONG curve, interval, start, advance, reset;
    BYTE resetOn;
  } cases[] = {{2, -3, 120, 20, 40, 30, 1}, {3, 0, 4, 20, 0, 0, 1},  {4, -3, 120, 20, 0, 30, 1}, {7, 5, 120, 20, 0, 30, 1},
               {9, -7, 120, 20, 0, 30, 1},  {10, 0, 0, 20, 0, 30, 1}, {12, 0, 0, 0, 0, 0, 0}};
  CArtGenerators gen(960);
  for (const auto& c : cases) {
    m_group.m_objects.DeleteAll();
    CNote* a = Note(0, 60, 480, c.code, 0);
    Note(480, 62, 480, c.code, 0);
    ASSERT_EQ(gen.Rebuild(nullptr, nullptr, &m_group, nullptr), 1) << int{c.code};
    LONG curve = 0, interval = 0, start = 0, advance = 0, reset = 0;
    BYTE resetOn = 9;
    ASSERT_TRUE(m_param.GetLinkCurve(a->m_technique, &curve) && m_param.GetLinkInterval(a->m_technique, &interval) &&
                m_param.GetLinkStartDelay(a->m_technique, &start) && m_param.GetLinkEndAdvance(a->m_technique, &advance) &&
                m_param.GetLinkResetDelay(a->m_technique, &reset) && m_param.GetLinkResetDelayOn(a->m_technique, &resetOn));
    EXPECT_EQ(std::make_tuple(curve, interval, start, advance, reset, int{resetOn}),
              std::make_tuple(c.curve, c.interval, c.start, c.advance, c.reset, int{c.resetOn}))
        << int{c.code};
  }
}

}  // namespace
}  // namespace zep::score
