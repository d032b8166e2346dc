// A line of a track's staff on a real song: measures built from the blocks, laid out at one
// scale and drawn into a memory DC with the module's fonts, checked pixel by pixel; the line of
// the fixture saved as a picture.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "plugins/staff/tests/StaffCanvas.h"
#include "plugins/staff/tests/StaffLineFixture.h"

namespace zep::staff::test {
namespace {

// Four measures: a dotted 8th and a 16th, a triplet of 8ths, F# then F, a half tied over the bar
// line, and a rest.
std::vector<Note> FixtureNotes(int q) {
  const int bar = 4 * q;
  return {{0, 67, 3 * q / 4}, {3 * q / 4, 69, q / 4}, {q, 71, q}, {2 * q, 72, 2 * q},
          {bar, 72, q / 3}, {bar + q / 3, 71, q / 3}, {bar + 2 * q / 3, 69, q / 3}, {bar + q, 67, 3 * q},
          {2 * bar, 66, q}, {2 * bar + q, 65, q}, {2 * bar + 2 * q, 64, 4 * q},
          {3 * bar + 2 * q, 60, q}};
}

TEST_F(StaffLineTest, TheLineDrawsStaffLinesBarLinesAndHeadsWhereTheLayoutPutsThem) {
  AddNotes(FixtureNotes(m_q));
  ASSERT_TRUE(BuildLine(1, 4));
  ASSERT_EQ(m_line->m_bars.size(), 4u);
  Canvas canvas(m_line->m_endX + 20, 240);
  Draw(canvas);
  canvas.SaveShot("staff_line.png");
  const int s = m_font.m_staffSpace;

  // Each beat is 120 pixels wide, each measure followed by the gap.
  for (size_t i = 0; i < m_line->m_bars.size(); ++i) {
    EXPECT_EQ(m_line->m_bars[i].x, kLeft + kMeasureGap + static_cast<int>(i) * (4 * 120 + kMeasureGap)) << i;
    EXPECT_EQ(m_line->m_bars[i].width, 480) << i;
  }
  // Five staff lines, one space apart, where the line starts.
  std::vector<int> lines;
  for (int p = 45; p >= 37; p -= 2) lines.push_back(kTop + 37 * s - ((p - 1) * s) / 2);
  EXPECT_EQ(canvas.InkRows(kLeft + 2, 0, canvas.h), lines);
  // A bar line in the middle of each gap, from the top line to the bottom one.
  for (const auto& bar : m_line->m_bars) {
    const int x = bar.x + bar.width + kMeasureGap / 2;
    EXPECT_EQ(canvas.InkRows(x, lines.front(), lines.back() + 1).size(), size_t(lines.back() - lines.front() + 1));
    EXPECT_FALSE(canvas.Dark(x, lines.front() - 3));
  }
  // Every head is drawn at its onset: the head's box starts half a head left of it, and holds
  // ink; ties and accidentals as the measure wrote them.
  const std::vector<CSymHead*> heads = Heads();
  ASSERT_FALSE(heads.empty());
  int tiedInto = 0;
  for (const CSymHead* h : heads) {
    const auto& bar = m_line->m_bars[static_cast<size_t>(h->m_absTime / (4 * m_q))];
    const int w = m_font.GetGlyphSize(h->m_glyph).cx;
    const int at = bar.x + static_cast<int>(std::lround(h->m_time * 120.0 / m_q));
    EXPECT_NEAR(h->m_rect.left, at - w / 2.0, 1.0) << "head of " << h->m_noteNumber << " at " << h->m_absTime;
    EXPECT_GT(canvas.InkIn(h->m_rect), 0) << h->m_noteNumber;
    EXPECT_EQ(h->m_rect.top, kTop + h->m_y);
    if (h->m_tieFlags & kTieFromPrevious) {
      ++tiedInto;
      ASSERT_NE(h->m_tiePartner, nullptr);
      // The arc runs below the heads between their centres.
      const int mid = (h->m_tiePartner->m_rect.right + h->m_rect.left) / 2;
      EXPECT_FALSE(canvas.InkRows(mid, h->m_rect.bottom, h->m_rect.bottom + 3 * s).empty()) << "tie at " << mid;
    }
    if (h->m_accidental) {
      const RECT before{h->m_rect.left - 2 * w, h->m_rect.top - 2 * s, h->m_rect.left - 1, h->m_rect.bottom + s};
      EXPECT_GT(canvas.InkIn(before), 0) << "accidental of " << h->m_noteNumber;
    }
  }
  EXPECT_GE(tiedInto, 1) << "the half over the bar line";
  // F# then F in measure 3: a sharp, then a natural.
  std::vector<int> accidentals;
  for (const CSymHead* h : heads)
    if (h->m_absTime >= 8 * m_q && h->m_absTime < 12 * m_q && h->m_noteNumber < 67) accidentals.push_back(h->m_accidental);
  EXPECT_EQ(accidentals, (std::vector<int>{1, 3, 0}));
  // The rests of the last measure are drawn too.
  int rests = 0;
  for (CSymBase* sym : m_line->m_bars[3].built->m_staves[0])
    if (auto* r = dynamic_cast<CSymRest*>(sym)) {
      ++rests;
      EXPECT_GT(canvas.InkIn(r->m_rect), 0) << "rest at " << r->m_time;
    }
  EXPECT_GE(rests, 1);
  // What the pointer is over.
  const CSymHead* first = heads.front();
  EXPECT_EQ(m_line->SymbolAt((first->m_rect.left + first->m_rect.right) / 2, (first->m_rect.top + first->m_rect.bottom) / 2),
            first);
  EXPECT_EQ(m_line->SymbolAt(kLeft + 1, kTop + 37 * s), nullptr);
}

// A note held into the line's first measure from one before the line has no head in the line to
// tie from: its tie enters from the line's start, under the head.
TEST_F(StaffLineTest, ATieFromBeforeTheLineEntersFromTheLinesStart) {
  AddNotes(FixtureNotes(m_q));
  ASSERT_TRUE(BuildLine(4, 4));
  CSymHead* held = nullptr;
  for (CSymHead* h : Heads())
    if (h->m_tieFlags & kTieFromPrevious) held = h;
  ASSERT_NE(held, nullptr) << "the half held over from measure 3";
  ASSERT_EQ(held->m_tiePartner, nullptr);
  Canvas tied(m_line->m_endX + 20, 240), untied(m_line->m_endX + 20, 240);
  Draw(tied);
  held->m_tieFlags &= ~kTieFromPrevious;
  Draw(untied);
  const int s = m_font.m_staffSpace;
  const CRect under(kLeft, held->m_rect.bottom, held->m_rect.left, held->m_rect.bottom + 2 * s);
  EXPECT_GT(tied.InkIn(under), untied.InkIn(under));
  const CRect atStart(kLeft, held->m_rect.bottom, kLeft + 2 * s, held->m_rect.bottom + 2 * s);
  EXPECT_GT(tied.InkIn(atStart), untied.InkIn(atStart)) << "from the line's start";
}

TEST_F(StaffLineTest, BeamedStemsEndOnTheBeamAndAGroupKeepsItsSlopeWithinTheLimit) {
  const int e = m_q / 2;
  // Two 8ths a fifth apart (C5, G5: stems down), two an octave and more apart (C4, E5: up).
  AddNotes({{0, 72, e}, {e, 79, e}, {2 * e, 60, e}, {3 * e, 76, e}, {2 * m_q, 60, 2 * m_q}});
  ASSERT_TRUE(BuildLine(1, 1));
  Canvas canvas(m_line->m_endX + 20, 240);
  Draw(canvas);
  CStaffMeasure& m = *m_line->m_bars[0].built;
  ASSERT_EQ(m.m_beamGroups[0].size(), 1u) << "the four 8ths of the half are one group";
  const CSymBeamGroup& g = *m.m_beamGroups[0].front();
  ASSERT_EQ(g.m_members.size(), 4u);
  EXPECT_LE(std::fabs(g.m_line.slope), 0.2);
  for (const CSymNote* n : g.m_members) {
    EXPECT_EQ(n->m_stemUp, g.m_stemUp);
    EXPECT_EQ(n->m_stemEndY, StemLineY(g.m_line, n->m_stemX, g.m_stemUp != 0));
    // The stem has ink from its head to the beam.
    const int mid = (n->m_stemEndY + m_font.PositionY(n->m_stemStartPos)) / 2;
    EXPECT_TRUE(canvas.Dark(n->m_stemX, mid)) << n->GetTime();
  }
  // The beam itself, halfway between the first two stems.
  const int x = (g.m_members[0]->m_stemX + g.m_members[1]->m_stemX) / 2;
  const int y = StemLineY(g.m_line, x, g.m_stemUp != 0) + (g.m_stemUp ? 2 : -2);
  EXPECT_TRUE(canvas.Dark(x, y));
}

// A head a second above the one below it stands in a column to the right, unless the one below
// was itself moved; chords and free (whole-note) heads alike.
TEST_F(StaffLineTest, AHeadASecondAboveTheHeadBelowMovesToTheSecondColumn) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    int gate;                    // in quarters
    std::vector<bool> moved;     // from the lowest head up
  };
  const Case cases[] = {
      {"C-D-E", {60, 62, 64}, 1, {false, true, false}},
      {"C-D-E-F", {60, 62, 64, 65}, 1, {false, true, false, true}},
      {"C-E-G", {60, 64, 67}, 1, {false, false, false}},
      {"C-D-E as whole notes", {60, 62, 64}, 4, {false, true, false}},
      {"B-C, a second over the stave's middle", {71, 72}, 2, {false, true}},
  };
  // Case i in measure i + 1.
  std::vector<Note> notes;
  int bar = 0;
  for (const Case& c : cases) {
    for (int key : c.keys) notes.push_back({bar, key, c.gate * m_q});
    bar += 4 * m_q;
  }
  AddNotes(notes);
  ASSERT_TRUE(BuildLine(1, 5));
  Canvas canvas(m_line->m_endX + 20, 240);
  Draw(canvas);
  for (size_t m = 0; m < std::size(cases); ++m) {
    const Case& c = cases[m];
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(m_line->m_bars[m].built);
    std::vector<CSymHead*> heads = m_line->m_bars[m].built->Work();
    ASSERT_EQ(heads.size(), c.keys.size());
    std::sort(heads.begin(), heads.end(), [](const CSymHead* a, const CSymHead* b) { return a->m_staffPos < b->m_staffPos; });
    const int column = heads.front()->m_x, w = m_font.GetGlyphSize(heads.front()->m_glyph).cx;
    ASSERT_GT(w, 0);
    for (size_t i = 0; i < heads.size(); ++i)
      EXPECT_EQ(heads[i]->m_x, column + (c.moved[i] ? w : 0)) << "head " << i;
  }
}

// A whole rest stands in the middle of the span it fills, also where that span is not the
// whole measure.
TEST_F(StaffLineTest, AWholeRestIsCentredOnItsSpan) {
  ClearConductor();
  AddMeta(0, {0x58, 6, 2, 24, 8});
  AddNotes({{4 * m_q, 72, 2 * m_q}});
  ASSERT_TRUE(BuildLine(1, 1));
  CStaffMeasure& m = *m_line->m_bars[0].built;
  Canvas canvas(600, 240);
  m.Draw(&canvas.dc, &m_font, 100, kTop, 1, 6, 60.0 / m_q, nullptr, 0, 600);
  const CSymRest* whole = nullptr;
  for (CSymBase* s : m.m_staves[0])
    if (auto* r = s->AsRest(); r && r->m_glyph == 14) whole = r;
  ASSERT_NE(whole, nullptr);
  ASSERT_EQ(whole->m_time, 0);
  ASSERT_EQ(whole->m_length, 4 * m_q) << "four of the measure's six beats";
  const int w = m_font.GetGlyphSize(14).cx;
  EXPECT_EQ(whole->m_x, static_cast<int>(std::lround(2 * m_q * m.m_scale - w / 2.0)));
}

TEST_F(StaffLineTest, StemLinesAreLimitedAndNeverShortenAnInnerStem) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> stems;
    int extreme;
    bool up;
    double slope, intercept;
  };
  const Case cases[] = {
      {"a gentle slope is kept", {{0, 100}, {50, 95}}, 1, true, -0.1, 100},
      {"steep upwards: -0.2 through the higher end", {{0, 100}, {50, 60}}, 1, true, -0.2, 70},
      {"steep, stems down: 0.2 through the lower end", {{0, 100}, {50, 140}}, 1, false, 0.2, 130},
      {"a higher middle note flattens it at its own end", {{0, 100}, {25, 80}, {50, 100}}, 1, true, 0, 80},
      {"one x: the end further in the stem direction", {{10, 100}, {10, 90}}, 1, true, 0, 90},
  };
  for (const Case& c : cases) {
    const StemLine line = ComputeStemLine(c.stems, c.extreme, c.up);
    EXPECT_DOUBLE_EQ(line.slope, c.slope) << c.what;
    EXPECT_DOUBLE_EQ(line.intercept, c.intercept) << c.what;
  }
  // Up: the line's y is rounded away from zero, down it is truncated.
  EXPECT_EQ(StemLineY({0, 10.2}, 0, true), 11);
  EXPECT_EQ(StemLineY({0, 10.8}, 0, false), 10);
}

TEST_F(StaffLineTest, AMeasureDrawnFromItsThirdBeatStartsThere) {
  AddNotes({{2 * m_q, 72, m_q}, {3 * m_q, 74, m_q}});
  ASSERT_TRUE(BuildLine(1, 1));
  CStaffMeasure& m = *m_line->m_bars[0].built;
  Canvas canvas(400, 240);
  m.Draw(&canvas.dc, &m_font, 100, kTop, 3, 4, 120.0 / m_q, nullptr, 0, 400);
  const CSymHead* h = m.Work().front();
  const int w = m_font.GetGlyphSize(h->m_glyph).cx;
  EXPECT_EQ(h->m_x, static_cast<int>(std::lround(-w / 2.0)));
  EXPECT_EQ(h->m_rect.left, 100 + h->m_x);
  // Two whole notes a second apart stand side by side; a third a step above stays left.
  AddNotes({{4 * m_q, 60, 4 * m_q}, {4 * m_q, 62, 4 * m_q}, {4 * m_q, 64, 4 * m_q}});
  ASSERT_TRUE(BuildLine(2, 2));
  CStaffMeasure& whole = *m_line->m_bars[0].built;
  Canvas other(800, 240);
  Draw(other);
  std::vector<int> xs;
  for (const CSymHead* hd : whole.Work()) xs.push_back(hd->m_x);
  ASSERT_EQ(xs.size(), 3u);
  const int ww = m_font.GetGlyphSize(whole.Work()[0]->m_glyph).cx;
  EXPECT_EQ(xs[1] - xs[0], ww);
  EXPECT_EQ(xs[2], xs[0]);
}

TEST_F(StaffLineTest, AMeasureNoGridCanWriteIsLeftEmptyAndTheOthersAreBuilt) {
  // 3/128 cannot be written even at the 64th grid.
  AddMeta(4 * m_q, {0x58, 3, 7, 24, 8});
  AddMeta(4 * m_q + 3 * m_q / 32, {0x58, 4, 2, 24, 8});
  AddNotes({{0, 60, m_q}, {4 * m_q + 3 * m_q / 32, 64, m_q}});
  EXPECT_FALSE(BuildLine(1, 3));
  ASSERT_EQ(m_line->m_bars.size(), 3u);
  EXPECT_NE(m_line->m_bars[0].built, nullptr);
  EXPECT_EQ(m_line->m_bars[1].built, nullptr);
  ASSERT_NE(m_line->m_bars[2].built, nullptr);
  // The note after the empty measure is still read, at its own measure's start.
  ASSERT_EQ(m_line->m_bars[2].built->Work().size(), 1u);
  EXPECT_EQ(m_line->m_bars[2].built->Work()[0]->m_noteNumber, 64);
  EXPECT_EQ(m_line->m_bars[2].built->Work()[0]->m_time, 0);
  Canvas canvas(m_line->m_endX + 20, 240);
  Draw(canvas);
}

// A sixteenth alone at its beam's second level gets a stub of one space: to the right when it
// is the group's first member, to the left when it is the last or follows a note three times
// as long (a dotted eighth), also inside the group; drawn so on the line.
TEST_F(StaffLineTest, ASixteenthsStubPointsLeftAfterADottedEighth) {
  const int q = m_q;
  ClearConductor();
  AddMeta(0, {0x58, 2, 1, 24, 8});  // 2/2: a half note's beat beams
  AddNotes({{0, 72, q / 4}, {q / 4, 72, 3 * q / 4}, {q, 72, q / 4}, {q + q / 4, 72, q / 2}, {q + 3 * q / 4, 72, q / 4}});
  ASSERT_TRUE(BuildLine(1, 1));
  Canvas canvas(m_line->m_endX + 20, 240);
  Draw(canvas);
  canvas.SaveShot("staff_line_stubs.png");
  ASSERT_FALSE(m_line->m_bars.empty());
  ASSERT_TRUE(m_line->m_bars[0].built);
  const CSymBeamGroup* group = nullptr;
  for (const CSymBeamGroup* g : m_line->m_bars[0].built->m_beamGroups[0])
    if (g->m_members.size() == 5) group = g;
  ASSERT_NE(group, nullptr) << "the half note's five notes beamed together";
  const int s = m_font.m_staffSpace;
  // Ink of the second beam half a space left and right of each sixteenth's stem: it lies a space
  // nearer the heads than the first beam, whose edge the stem line gives (rows clear of the
  // first beam and of the staff line there).
  const bool up = group->m_stemUp != 0;
  auto second = [&](const CSymNote* n, int side) {
    const int x = n->m_stemX + side * s / 2;
    const int y = static_cast<int>(std::lround(group->m_line.slope * n->m_stemX + group->m_line.intercept)) + (up ? s : -s);
    int ink = 0;
    for (int d = 1; d <= s / 3; ++d) ink += canvas.Dark(x, up ? y + d : y - d);
    return ink > 0;
  };
  const struct {
    size_t member;
    bool left;
  } stubs[] = {{0, false}, {2, true}, {4, true}};
  for (const auto& st : stubs) {
    SCOPED_TRACE(::testing::Message() << "member " << st.member);
    const CSymNote* n = group->m_members[st.member];
    EXPECT_EQ(second(n, -1), st.left);
    EXPECT_EQ(second(n, +1), !st.left);
  }
}

}  // namespace
}  // namespace zep::staff::test
