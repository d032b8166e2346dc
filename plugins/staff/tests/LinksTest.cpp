// Links between the notes of score items on a real song with the score data: the marks that
// join two notes of an item (slurs, lines, arpeggios, curves with a glyph), two-note tremolo
// pairs, the tuplets the score data groups with their brackets, and beamed grace notes; each
// drawn into a memory bitmap and found again where it was drawn.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>
#include <vector>

#include "plugins/staff/notation/Marks.h"
#include "plugins/staff/notation/StaffMeasure.h"
#include "plugins/staff/tests/StaffLineFixture.h"

namespace zep::staff::test {
namespace {

class ItemLinks : public StaffLineTest {
 protected:
  void SetUp() override {
    StaffLineTest::SetUp();
    if (HasFatalFailure()) return;
    m_bar = 4 * m_q;
    STAFFINFORECORD info{};
    ASSERT_TRUE(m_staff->GetStaffInfo(m_midi, &info));
    FreeStaffInfoNames(info);
  }
  // The item a line over the measure shows.
  LONG ItemIn(int measure) {
    EXPECT_TRUE(BuildLine(measure, measure));
    for (CSymHead* h : Heads()) return h->m_scoreOwner;
    ADD_FAILURE() << "no score note in measure " << measure;
    return -1;
  }
  // Sets an attribute of the item's notes `indexes`, as the staff window's note commands do.
  // An accidental (kind 1) is written on the target's key.
  void Attribute(LONG art, const std::vector<int>& indexes, BYTE kind, DWORD value, BYTE key = 0) {
    ASSERT_TRUE(m_staff->BeginEdit(u"attribute"));
    ASSERT_TRUE(m_staff->BeginScoreEdit());
    NOTEDATA note{};
    note.note = key;
    for (int i : indexes) EXPECT_TRUE(m_staff->AddScoreEditTarget(m_midi, m_block, nullptr, art, i, note));
    EXPECT_TRUE(m_staff->ApplyTargetCommand(kind, value, 0));
    EXPECT_TRUE(m_staff->EndScoreEdit());
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
  }
  static int NavyIn(Canvas& canvas, const CRect& r) {
    int n = 0;
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x) n += (canvas.dc.GetPixel(x, y) & 0xFFFFFF) == kMarkNavy;
    return n;
  }
  std::vector<CCnctMark*> Connected() {
    std::vector<CCnctMark*> marks;
    for (POSITION p = m_line->m_marks.m_marks.GetHeadPosition(); p;)
      if (CCnctMark* c = static_cast<CMark*>(m_line->m_marks.m_marks.GetNext(p))->AsConnected()) marks.push_back(c);
    return marks;
  }
  CSymHead* HeadOf(int index) {
    for (CSymHead* h : Heads())
      if (h->m_scoreIndex == index) return h;
    return nullptr;
  }
  int m_bar = 1920;
};

TEST_F(ItemLinks, LinkedNotesOfAnItemAreJoinedByAMarkDrawnWhereItIsHit) {
  const int q = m_q, bar = m_bar;
  struct Case {
    const char* what;
    std::vector<int> keys;  // quarter notes from beat 1
    std::vector<int> linked;
    BYTE slot, code;
    BYTE type, kind;
    int glyph;
  };
  const Case cases[] = {
      {"a slur over three notes joins the first and the last", {60, 64, 67}, {0, 2}, 0, 1, kLinkSlur, 1, 166},
      {"a straight line", {60, 64}, {0, 1}, 1, 1, kLinkLine, 1, 12},
      {"an arpeggio", {60, 67}, {0, 1}, 1, 5, kLinkLine, 5, 10},
      {"a rising curve keeps kind 5", {60, 67}, {0, 1}, 2, 5, kLinkCurve, 5, 131},
      {"a falling curve asked as kind 5 becomes kind 6", {67, 60}, {0, 1}, 2, 5, kLinkCurve, 6, 132},
      {"a curve of kind 3", {62, 65}, {0, 1}, 2, 3, kLinkCurve, 3, 6},
  };
  int measure = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Note> notes;
    for (size_t i = 0; i < c.keys.size(); ++i) notes.push_back({(measure - 1) * bar + int(i) * q, c.keys[i], q});
    AddItem(notes);
    Link(ItemIn(measure), c.linked, c.slot, c.code);
    ASSERT_TRUE(BuildLine(measure, measure));
    const std::vector<CCnctMark*> marks = Connected();
    ASSERT_EQ(marks.size(), 1u);
    CCnctMark* m = marks[0];
    EXPECT_EQ(m->m_linkType, c.type);
    EXPECT_EQ(m->m_linkKind, c.kind);
    EXPECT_EQ(m->m_glyph, c.glyph);
    EXPECT_EQ(m->m_scoreIndex, c.linked.front());
    EXPECT_EQ(m->m_endIndex, c.linked.back());
    // The score data sounds an arpeggio's notes together from the first.
    const bool arpeggio = c.type == kLinkLine && c.kind == 5;
    EXPECT_EQ(m->m_length, arpeggio ? 0 : (c.linked.back() - c.linked.front()) * q);
    EXPECT_EQ(m->m_startSymbol, HeadOf(c.linked.front()));
    EXPECT_EQ(m->m_endSymbol, HeadOf(c.linked.back()));
    Canvas canvas(m_line->m_endX + 20, 240);
    Draw(canvas);
    if (arpeggio) {
      // The arpeggio stands left of the lower note, over both.
      EXPECT_GT(canvas.InkIn(m->m_rect), 0);
      EXPECT_LE(m->m_rect.right, HeadOf(0)->m_rect.left);
      EXPECT_EQ(m_line->m_marks.MarkAtPoint(m->m_rect.CenterPoint().x, m->m_rect.CenterPoint().y), m);
    } else {
      // Found along its curve or line, not a staff space beside it.
      const CPoint mid = m->m_hitBoxes[5].CenterPoint();
      EXPECT_EQ(m_line->m_marks.MarkAtPoint(mid.x, mid.y), m);
      EXPECT_EQ(m_line->m_marks.MarkAtPoint(mid.x, mid.y + 3 * m_font.m_staffSpace), nullptr);
      int navy = 0;
      for (const CRect& b : m->m_hitBoxes)
        for (int y = b.top; y <= b.bottom; ++y)
          for (int x = b.left - 1; x <= b.right + 1; ++x) navy += (canvas.dc.GetPixel(x, y) & 0xFFFFFF) == kMarkNavy;
      EXPECT_GT(navy, 0);
    }
    if (measure == 1) canvas.SaveShot("staff_item_links.png");
    ++measure;
  }
}

TEST_F(ItemLinks, ASlurAcrossTheBarLineIsDrawnOnceByTheLine) {
  const int q = m_q, bar = m_bar;
  AddItem({{bar + 3 * q, 64, q}, {2 * bar, 67, q}});
  Link(ItemIn(2), {0, 1}, 0, 1);
  ASSERT_TRUE(BuildLine(2, 3));
  const std::vector<CCnctMark*> marks = Connected();
  ASSERT_EQ(marks.size(), 1u);
  CSymHead* from = HeadOf(0);
  CSymHead* to = HeadOf(1);
  ASSERT_NE(from, nullptr);
  ASSERT_NE(to, nullptr);
  EXPECT_EQ(marks[0]->m_startSymbol, from);
  EXPECT_EQ(marks[0]->m_endSymbol, to);
  Canvas canvas(m_line->m_endX + 20, 240);
  Draw(canvas);
  // Over the notes from the middle of one to the middle of the other.
  EXPECT_EQ(marks[0]->m_hitBoxes[0].left, from->m_rect.CenterPoint().x);
  EXPECT_EQ(marks[0]->m_hitBoxes[10].left, to->m_rect.CenterPoint().x);
  EXPECT_LT(marks[0]->m_hitBoxes[5].bottom, from->m_rect.top);
}

TEST_F(ItemLinks, TwoNoteTremoloPairsItsNotesAndDrawsItsStrokesBetweenTheirStems) {
  const int q = m_q, bar = m_bar;
  // A half-note tremolo: its second note stands within the first one's time.
  AddItem({{bar, 60, 2 * q}, {bar + q, 64, q}});
  Link(ItemIn(2), {0, 1}, 1, 3);
  ASSERT_TRUE(BuildLine(2, 2));
  CSymHead* first = HeadOf(0);
  CSymHead* second = HeadOf(1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->m_beamId, 1);
  EXPECT_EQ(second->m_beamId, 1);
  EXPECT_EQ(first->m_beamKey, 0);
  EXPECT_EQ(second->m_beamKey, 1);
  EXPECT_EQ(second->m_length, first->m_length) << "the second takes the first's value";
  EXPECT_EQ(second->m_glyph, first->m_glyph);
  EXPECT_EQ(first->m_length, 2 * q);
  EXPECT_EQ(first->m_tieFlags | second->m_tieFlags, 0);
  const std::vector<CCnctMark*> marks = Connected();
  ASSERT_EQ(marks.size(), 1u) << "one mark for the pair, none from the link itself";
  EXPECT_EQ(marks[0]->m_linkType, kLinkLine);
  EXPECT_EQ(marks[0]->m_linkKind, 3);
  EXPECT_EQ(marks[0]->m_glyph, 8);
  EXPECT_EQ(marks[0]->m_endIndex, 1);
  CStaffMeasure* m = m_line->m_bars[0].built.get();
  // The voice goes on after the pair's time: a half rest, nothing at the second note.
  std::vector<std::pair<int, int>> rests;
  for (CSymBase* sym : m->m_staves[0])
    if (const CSymRest* r = sym->AsRest()) rests.emplace_back(r->m_time, r->m_length);
  EXPECT_EQ(rests, (std::vector<std::pair<int, int>>{{2 * q, 2 * q}}));
  ASSERT_EQ(m->m_scoreBeams.size(), 1u);
  ASSERT_EQ(m->m_scoreBeams[0]->m_members.size(), 2u);
  Canvas canvas(m_line->m_endX + 20, 240);
  Draw(canvas);
  canvas.SaveShot("staff_tremolo.png");
  // The stem group drew both stems; two strokes of the mark's colour lie between them.
  const CSymNote* a = m->m_scoreBeams[0]->m_members[0]->AsChord();
  const CSymNote* b = m->m_scoreBeams[0]->m_members[1]->AsChord();
  ASSERT_TRUE(a && b);
  EXPECT_LT(a->m_stemX, b->m_stemX);
  const int mid = (a->m_stemX + b->m_stemX) / 2;
  int strokes = 0;
  bool in = false;
  for (int y = 0; y < canvas.h; ++y) {
    const bool navy = (canvas.dc.GetPixel(mid, y) & 0xFFFFFF) == kMarkNavy;
    strokes += navy && !in;
    in = navy;
  }
  EXPECT_EQ(strokes, 2);
  const CPoint hit = marks[0]->m_hitBoxes[5].CenterPoint();
  EXPECT_EQ(m_line->m_marks.MarkAtPoint(hit.x, hit.y), marks[0]);
}

TEST_F(ItemLinks, AQuintupletTheScoreDataGroupsFillsItsMissingNoteWithARestUnderItsBracket) {
  const int q = m_q, bar = m_bar, u = m_q / 480;
  // Four of five notes from beat 2: the fourth (768) is missing.
  AddItem({{bar + 480 * u, 60, 96 * u}, {bar + 576 * u, 62, 96 * u}, {bar + 672 * u, 64, 96 * u},
           {bar + 864 * u, 67, 96 * u}},
          3);
  ASSERT_TRUE(BuildLine(2, 2));
  CStaffMeasure* m = m_line->m_bars[0].built.get();
  ASSERT_NE(m, nullptr);
  struct Member {
    int time, length, role;
  };
  std::vector<Member> heads, rests;
  int key = 0;
  for (const CSymHead* h : m->Work()) {
    heads.push_back({h->m_time, h->m_length, h->m_tupletRole});
    key = h->m_tupletKey;
    EXPECT_EQ(h->m_tupletKind, 1);
    EXPECT_EQ(h->m_flagCount, 2) << "16ths of the quintuplet";
  }
  for (const CSymRest* r : m->TripletRests()) rests.push_back({r->m_time, r->m_length, r->m_tupletRole});
  auto same = [](const std::vector<Member>& a, const std::vector<Member>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].time != b[i].time || a[i].length != b[i].length || a[i].role != b[i].role) return false;
    return true;
  };
  EXPECT_TRUE(same(heads, {{480 * u, 96 * u, 0}, {576 * u, 96 * u, 1}, {672 * u, 96 * u, 2}, {864 * u, 96 * u, 4}}));
  EXPECT_TRUE(same(rests, {{768 * u, 96 * u, 3}}));
  EXPECT_NE(key, 0);
  ASSERT_EQ(m->m_tupletGroups[0].size(), 1u);
  auto* group = dynamic_cast<CScrTrpl*>(m->m_tupletGroups[0][0].get());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->m_members.size(), 5u);
  const std::vector<CCnctMark*> marks = Connected();
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0]->m_linkType, kLinkTuplet);
  EXPECT_EQ(marks[0]->m_groupKey, key);
  EXPECT_EQ(marks[0]->m_glyph, 117);
  EXPECT_EQ(marks[0]->m_length, q);
  Canvas canvas(m_line->m_endX + 20, 240);
  Draw(canvas);
  canvas.SaveShot("staff_quintuplet.png");
  // The number over the beamed stems, between the first and the last stem.
  const CRect number = marks[0]->m_rect;
  EXPECT_GT(canvas.InkIn(number), 0);
  EXPECT_EQ(group->m_first, m->m_staves[0][1]) << "after the rest of beat 1";
  const CSymNote* first = group->m_first->AsChord();
  const CSymNote* last = group->m_last->AsChord();
  ASSERT_TRUE(first && last);
  EXPECT_GT(number.left, first->m_stemX);
  EXPECT_LT(number.right, last->m_stemX);
  EXPECT_LT(number.bottom, std::min(first->m_stemEndY, last->m_stemEndY));
  EXPECT_EQ(m_line->m_marks.MarkAtPoint(number.CenterPoint().x, number.CenterPoint().y), marks[0]);
}

TEST_F(ItemLinks, ANotesAttributesAreDrawnAgainstItsChordOnTheirSides) {
  const int q = m_q, bar = m_bar;
  // A quarter note C4 (stem up) in each measure.
  enum Where { kBelowHead, kBelowStaff, kHangingBelow, kOnHeadTop, kOnHead };
  struct Case {
    const char* what;
    BYTE kind;
    DWORD value;
    int glyph;
    BYTE placement;
    Where where;
  };
  const Case cases[] = {
      {"a staccato below the head, away from the stem", 3, 1, 54, 2, kBelowHead},
      {"an accent kept below the staff", 4, 1, 43, 3, kBelowStaff},
      {"an ornament stacked under the head", 2, 1, 0, 1, kHangingBelow},
      {"a fingering-like sign standing on the head's top", 5, 0x40 | 0x01, 141, 4, kOnHeadTop},
      {"a round sign over the head", 6, 1, 171, 7, kOnHead},
  };
  int measure = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddItem({{(measure - 1) * bar, 60, q}});
    Attribute(ItemIn(measure), {0}, c.kind, c.value);
    ASSERT_TRUE(BuildLine(measure, measure));
    CStaffMeasure* m = m_line->m_bars[0].built.get();
    ASSERT_EQ(m->m_headMarks.size(), 1u);
    CSymMark* mark = m->m_headMarks[0].get();
    EXPECT_EQ(mark->m_glyph, c.glyph);
    EXPECT_EQ(mark->m_placement, c.placement);
    CSymHead* head = HeadOf(0);
    ASSERT_NE(head, nullptr);
    ASSERT_NE(head->m_noMarks, nullptr);
    EXPECT_EQ(std::count(head->m_noMarks->m_attached.begin(), head->m_noMarks->m_attached.end(), mark), 1);
    Canvas canvas(m_line->m_endX + 20, 240);
    Draw(canvas);
    if (measure == 1) canvas.SaveShot("staff_head_marks.png");
    const CRect box = mark->m_rect, h = head->m_rect;
    EXPECT_GT(NavyIn(canvas, box) + canvas.InkIn(box), 0);
    switch (c.where) {
      case kBelowHead: EXPECT_GE(box.top, h.bottom); break;
      case kBelowStaff: EXPECT_GT(box.top, m_font.PositionY(37)); break;
      case kHangingBelow: EXPECT_EQ(box.top, h.bottom); break;
      case kOnHeadTop: EXPECT_EQ(box.bottom, h.top); break;
      case kOnHead: EXPECT_TRUE(CRect(box).PtInRect(h.CenterPoint()) || h.PtInRect(box.CenterPoint())); break;
    }
    ++measure;
  }
}

TEST_F(ItemLinks, AWholeNoteKeepsItsMarksAndAnExplicitAccidentalIsTheScoreColour) {
  const int bar = m_bar;
  AddItem({{bar, 60, bar}, {bar, 65, bar}});
  // The sub-record of each key.
  auto indexOf = [&](LONG art, int key) {
    for (int i = 0; i < 2; ++i) {
      SCOREITEMRECORD r{};
      if (m_staff->GetScoreItem(art, i, &r) && r.pitch == key) return i;
    }
    return -1;
  };
  LONG art = ItemIn(2);
  Attribute(art, {indexOf(art, 60)}, 3, 1);
  art = ItemIn(2);
  const int fIndex = indexOf(art, 65);
  Attribute(art, {fIndex}, 1, 4, 65);
  ASSERT_TRUE(BuildLine(2, 2));
  CSymScHead* c = HeadOf(1 - fIndex)->AsScoreHead();
  CSymScHead* f = HeadOf(fIndex)->AsScoreHead();
  ASSERT_TRUE(c && f);
  ASSERT_EQ(c->m_glyph, 0) << "whole notes stand without a chord";
  EXPECT_EQ(c->m_noMarks, nullptr);
  ASSERT_NE(c->m_attachedMarks[2], nullptr) << "the staccato stays in the head's own slot";
  ASSERT_NE(f->m_accidentalMark, nullptr);
  Canvas canvas(m_line->m_endX + 20, 240);
  Draw(canvas);
  canvas.SaveShot("staff_whole_note_marks.png");
  // Without a stem the staccato goes above the head.
  EXPECT_EQ(c->m_attachedMarks[2]->m_rect.bottom, c->m_rect.top);
  const CRect sharp = f->m_accidentalMark->m_rect;
  EXPECT_LE(sharp.right, f->m_rect.left);
  EXPECT_GT(NavyIn(canvas, sharp), 0);
}

// The measure hands the staff's mark list to whatever draws a score note's marks: a note's
// chord, a head standing alone, its accidental, and the beam, stem and tuplet groups. A mark the
// list names is in the selection colour, one it does not name is not.
TEST_F(ItemLinks, TheMeasureDrawsTheMarksTheMarkListNamesInTheSelectionColour) {
  const int q = m_q, bar = m_bar, u = m_q / 480;
  const auto staccato = [&](int measure, const std::vector<int>& indexes) { Attribute(ItemIn(measure), indexes, 3, 1); };
  struct Case {
    const char* what;
    std::function<void(int start, int measure)> write;
    std::function<bool(const CStaffMeasure&)> drawnBy;
  };
  const Case cases[] = {
      {"a quarter note's staccato, by its chord",
       [&](int t, int m) {
         AddItem({{t, 60, q}});
         staccato(m, {0});
       },
       [](const CStaffMeasure& m) { return m.m_headMarks.size() == 1; }},
      {"a whole note's staccato, by the head",
       [&](int t, int m) {
         AddItem({{t, 65, bar}});
         staccato(m, {0});
       },
       [](const CStaffMeasure& m) { return m.m_headMarks.size() == 1; }},
      {"a sharp the score data gives, by its head",
       [&](int t, int m) {
         AddItem({{t, 65, q}});
         Attribute(ItemIn(m), {0}, 1, 4, 65);
       },
       [](const CStaffMeasure& m) { return m.m_headMarks.size() == 1; }},
      {"beamed eighths' staccatos, by the beam",
       [&](int t, int m) {
         AddItem({{t, 60, q / 2}, {t + q / 2, 62, q / 2}});
         staccato(m, {0, 1});
       },
       [](const CStaffMeasure& m) { return m.m_beamGroups[0].size() == 1 && m.m_headMarks.size() == 2; }},
      {"a tremolo pair's staccato, by the stem link",
       [&](int t, int m) {
         AddItem({{t, 60, 2 * q}, {t + q, 64, q}});
         Link(ItemIn(m), {0, 1}, 1, 3);
         staccato(m, {0});
       },
       [](const CStaffMeasure& m) { return m.m_scoreBeams.size() == 1 && m.m_headMarks.size() == 1; }},
      {"a quintuplet's staccato, by the tuplet",
       [&](int t, int m) {
         AddItem({{t, 60, 96 * u}, {t + 96 * u, 62, 96 * u}, {t + 192 * u, 64, 96 * u}}, 3);
         staccato(m, {0});
       },
       [](const CStaffMeasure& m) { return m.m_tupletGroups[0].size() == 1 && m.m_headMarks.size() == 1; }},
  };
  int measure = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.write(measure * bar, measure + 1);
    ++measure;
    ASSERT_TRUE(BuildLine(measure, measure));
    const CStaffMeasure& m = *m_line->m_bars[0].built;
    ASSERT_TRUE(c.drawnBy(m));
    Canvas plain(m_line->m_endX + 20, 400), named(m_line->m_endX + 20, 400);
    const StaffSelection none;
    Draw(plain, nullptr, &none);
    // Named as the staff window names a drawn mark.
    StaffSelection marks;
    for (const auto& mark : m.m_headMarks) {
      StaffSelEntry e;
      e.block = mark->m_block;
      e.scoreIndex = mark->m_scoreIndex;
      e.scoreOwner = mark->m_scoreOwner;
      e.kind = mark->m_placement;
      e.code = mark->m_glyph;
      marks.push_back(e);
      ASSERT_FALSE(CRect(mark->m_rect).IsRectEmpty()) << mark->m_glyph;
      EXPECT_TRUE(plain.ColourBox(kMarkSelected, mark->m_rect).IsRectEmpty()) << mark->m_glyph;
    }
    Draw(named, nullptr, &marks);
    for (const auto& mark : m.m_headMarks)
      EXPECT_FALSE(named.ColourBox(kMarkSelected, mark->m_rect).IsRectEmpty()) << mark->m_glyph;
  }
}

TEST_F(ItemLinks, ATablatureStaffDrawsItsBeamedStemsOnTheFretsAndTheSameAgain) {
  const int q = m_q, u = m_q / 480;
  m_setting.m_byte0 = 3;
  for (BYTE string = 0; string < 6; ++string) m_setting.m_group1[string] = string;
  const BYTE tuning[6] = {64, 59, 55, 50, 45, 40};
  std::memcpy(m_setting.m_group2, tuning, 6);
  AddNotes({{0, 60, q / 2, 2}, {q / 2, 62, q / 2, 2}});
  GRACEDATA grace{};
  grace.graceKind = 3;
  grace.time = q - 40 * u;
  grace.length = static_cast<DWORD>(30 * u);
  grace.pitch = 64;
  grace.velocity = 80;
  grace.channel = 2;
  ASSERT_TRUE(m_staff->BeginEdit(u"grace"));
  EXPECT_TRUE(m_staff->AddScoreGrace(m_midi, m_block, grace));
  ASSERT_TRUE(m_staff->EndEdit(TRUE));
  // A slur between two score notes of measure 2 joins their frets as well.
  AddItem({{m_bar, 64, q, 2}, {m_bar + 2 * q, 62, q, 2}});
  Link(ItemIn(2), {0, 1}, 0, 1);
  ASSERT_TRUE(BuildLine(1, 2));
  CStaffMeasure* m = m_line->m_bars[0].built.get();
  ASSERT_EQ(m->m_beamGroups[0].size(), 1u);
  ASSERT_EQ(m->m_graces[0].size(), 1u);
  Canvas first(m_line->m_endX + 20, 400), again(m_line->m_endX + 20, 400);
  Draw(first);
  const CSymGrace* g = m->m_graces[0][0];
  const int graceX = g->m_x;
  Draw(again);
  first.SaveShot("staff_tablature_beams.png");
  EXPECT_EQ(first.Pixels(), again.Pixels()) << "each drawing starts from the staff's form";
  EXPECT_EQ(g->m_x, graceX);
  // The beam group drew the fret pass's stems too, down from each fret, and its beam.
  const int s = m_font.m_staffSpace;
  for (const CSymNote* n : m->m_beamGroups[0][0]->m_members) {
    const CSymHead* h = n->First();
    const int below = kTop + h->m_tabY + m_font.GetGlyphSize(h->m_tabGlyph).cy + s / 2;
    EXPECT_TRUE(first.Dark(n->m_stemX, below)) << h->m_noteNumber;
  }
  const std::vector<CCnctMark*> slurs = Connected();
  ASSERT_EQ(slurs.size(), 1u);
  EXPECT_EQ(slurs[0]->m_bothStaves, 1);
  const CSymHead* from = static_cast<CSymHead*>(slurs[0]->m_startSymbol);
  const CSymHead* to = static_cast<CSymHead*>(slurs[0]->m_endSymbol);
  ASSERT_TRUE(from && to);
  const CRect overFrets(from->m_tabRect.CenterPoint().x + s, from->m_tabRect.top - 3 * s, to->m_tabRect.CenterPoint().x - s,
                        from->m_tabRect.top);
  EXPECT_GT(NavyIn(first, overFrets), 0) << "the slur over the frets";
  const CPoint mid = slurs[0]->m_hitBoxes[5].CenterPoint();
  EXPECT_LT(mid.y, from->m_rect.top) << "its hit boxes stay the staff's";
}

// ---------------------------------------------------------------- grace groups

class GraceGroups : public StaffLineTest {
 protected:
  CSymGrace* Grace(int time, int pos, BYTE kind, int key, BYTE home = 0, int graceKind = 86) {
    auto* g = new CSymGrace;
    g->m_time = g->m_rawTime = time;
    g->m_staffPos = pos;
    g->m_glyph = 88;
    g->m_graceKind = graceKind;
    g->m_scoreOwner = 7;
    g->m_homeStave = g->m_stave = home;
    g->m_length = 60;
    g->SetItemMark(4, kind, key);
    m_measure.m_graces[home].push_back(g);
    return g;
  }
  // Groups the measure's graces into their one group: the group and its mark.
  void GroupOne(CSymGraceGroup** group, CCnctMark** mark) {
    m_measure.m_marks = &m_marks;
    ASSERT_EQ(m_measure.GroupGraces(), kBuildOk);
    ASSERT_EQ(m_measure.m_graceGroups[0].size(), 1u);
    *group = m_measure.m_graceGroups[0][0].get();
    *mark = static_cast<CMark*>(m_marks.m_marks.GetHead())->AsConnected();
    ASSERT_NE(*mark, nullptr);
  }
  void TearDownGraces() {
    for (auto& list : m_measure.m_graces) {
      for (CSymGrace* g : list) delete g;
      list.clear();
    }
    for (auto& groups : m_measure.m_graceGroups) groups.clear();
    m_marks.DeleteAll();
  }
  void TearDown() override {
    TearDownGraces();
    StaffLineTest::TearDown();
  }
  CStaffMeasure m_measure;
  CStaffMarkList m_marks;
};

TEST_F(GraceGroups, GracesOfOneKeyAndStaveFormAGroupWithItsMark) {
  struct Case {
    const char* what;
    std::vector<std::tuple<BYTE, int, BYTE, int>> graces;  // slot-4 kind, key, home stave, grace kind
    std::vector<size_t> sizes;
  };
  const Case cases[] = {
      {"two of one key", {{1, 5, 0, 86}, {1, 5, 0, 87}}, {2}},
      {"one key on two staves: no group", {{1, 5, 0, 86}, {1, 5, 1, 86}}, {}},
      {"another key is left out", {{1, 5, 0, 86}, {1, 6, 0, 86}, {1, 5, 0, 85}}, {2}},
      {"a slashed first grace starts none; the two after it group", {{1, 5, 0, 84}, {1, 5, 0, 86}, {1, 5, 0, 86}}, {2}},
      {"no link", {{0, 5, 0, 86}, {0, 5, 0, 86}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDownGraces();
    int t = 0;
    for (const auto& [kind, key, home, graceKind] : c.graces) Grace(t += 40, 40, kind, key, home, graceKind);
    m_measure.m_marks = &m_marks;
    ASSERT_EQ(m_measure.GroupGraces(), kBuildOk);
    std::vector<size_t> sizes;
    for (const auto& list : m_measure.m_graceGroups)
      for (const auto& g : list) {
        sizes.push_back(g->m_members.size());
        for (const CSymGrace* member : g->m_members) EXPECT_EQ(member->m_noFlag, g.get());
      }
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(static_cast<size_t>(m_marks.m_marks.GetCount()), c.sizes.size());
  }
}

TEST_F(GraceGroups, AGroupOfASixteenthAndAThirtySecondBeamsOnceWithALeftStubOnTheLast) {
  CSymGrace* a = Grace(0, 40, 1, 5, 0, 86);
  CSymGrace* b = Grace(60, 40, 1, 5, 0, 87);
  m_measure.m_marks = &m_marks;
  ASSERT_EQ(m_measure.GroupGraces(), kBuildOk);
  ASSERT_EQ(m_measure.m_graceGroups[0].size(), 1u);
  CSymGraceGroup* group = m_measure.m_graceGroups[0][0].get();
  EXPECT_EQ(group->m_stemUp, 1) << "below the middle line";
  auto* mark = static_cast<CMark*>(m_marks.m_marks.GetHead())->AsConnected();
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->m_graceGroup, group);
  const int s = m_font.m_staffSpace;
  a->m_x = 20;
  b->m_x = 20 + 4 * s;
  Canvas canvas(200, 240);
  m_font.m_baseY = 37 * s - 100;
  canvas.dc.SetBkMode(TRANSPARENT);
  group->Draw(&canvas.dc, &m_font, 10, 0);
  mark->DrawGraceBeamMark(&canvas.dc, &m_font, 10, 0, nullptr);
  canvas.SaveShot("staff_grace_beams.png");
  const int xa = GraceStemX(&m_font, a, 10, true), xb = GraceStemX(&m_font, b, 10, true);
  EXPECT_EQ(mark->m_rect.left, xa);
  EXPECT_EQ(mark->m_rect.right, xb);
  // The first level across, the second a stub towards the first grace.
  const int level1 = mark->m_rect.top + 1, level2 = level1 + s / 2;
  auto navy = [&](int x, int y) { return (canvas.dc.GetPixel(x, y) & 0xFFFFFF) == kMarkNavy; };
  EXPECT_TRUE(navy((xa + xb) / 2, level1));
  EXPECT_FALSE(navy((xa + xb) / 2, level2));
  EXPECT_TRUE(navy(xb - s / 2, level2));
  EXPECT_FALSE(navy(xb + s / 2, level2));
}

// On paper a grace group with its stems up ends them a little nearer its heads (three steps
// above the highest, where the screen takes 3.8); stems down end 3.8 steps below on both.
TEST_F(GraceGroups, OnPaperUpwardGraceStemsEndNearerTheirHeads) {
  const int s = m_font.m_staffSpace;
  const struct {
    const char* what;
    int pos;  // both graces' staff position
    double nearer;  // in steps, on paper against the screen
  } cases[] = {{"stems up", 38, 0.8}, {"stems down", 44, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDownGraces();
    CSymGrace* a = Grace(0, c.pos, 1, 5, 0, 86);
    CSymGrace* b = Grace(60, c.pos, 1, 5, 0, 86);
    CSymGraceGroup* group = nullptr;
    CCnctMark* mark = nullptr;
    ASSERT_NO_FATAL_FAILURE(GroupOne(&group, &mark));
    a->m_x = 20;
    b->m_x = 20 + 4 * s;
    m_font.m_baseY = 37 * s - 100;
    // The beam's box, on the screen and on paper.
    auto beam = [&](BOOL print) {
      Canvas canvas(200, 240);
      m_font.m_print = print;
      group->Draw(&canvas.dc, &m_font, 10, 0);
      mark->DrawGraceBeamMark(&canvas.dc, &m_font, 10, 0, nullptr);
      m_font.m_print = FALSE;
      return mark->m_rect;
    };
    const CRect screen = beam(FALSE), paper = beam(TRUE);
    ASSERT_FALSE(screen.IsRectEmpty());
    // Down the page is nearer the heads for stems up.
    EXPECT_NEAR(paper.top - screen.top, c.nearer * s / 2, 1);
    EXPECT_NEAR(paper.bottom - screen.bottom, c.nearer * s / 2, 1);
  }
  TearDownGraces();
}

// On a tablature staff a grace group's beams are drawn once more over the frets: from the stem
// beside each fret glyph (centred where the head stands), on the line through the ends the
// strings give; the mark keeps the staff drawing's box.
TEST_F(GraceGroups, OnATablatureTheBeamsAlsoJoinTheFretStems) {
  const int s = m_font.m_staffSpace;
  struct Case {
    const char* what;
    std::vector<int> strings;  // each grace's position on the frets
  };
  const Case cases[] = {
      {"two graces on one string", {20, 20}},
      {"three rising over the strings", {20, 22, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDownGraces();
    std::vector<CSymGrace*> graces;
    for (size_t i = 0; i < c.strings.size(); ++i) {
      CSymGrace* g = Grace(static_cast<int>(i) * 60, i == 1 ? 44 : 40, 1, 5);
      g->m_tabPos = c.strings[i];
      g->m_tabGlyph = 33;
      g->m_x = 20 + static_cast<int>(i) * 6 * s;
      graces.push_back(g);
    }
    m_measure.m_marks = &m_marks;
    ASSERT_EQ(m_measure.GroupGraces(), kBuildOk);
    ASSERT_EQ(m_measure.m_graceGroups[0].size(), 1u);
    ASSERT_EQ(m_measure.m_graceGroups[0][0]->m_stemUp, 1);
    auto* mark = static_cast<CMark*>(m_marks.m_marks.GetHead())->AsConnected();
    ASSERT_NE(mark, nullptr);
    mark->m_bothStaves = 1;
    Canvas canvas(300, 240);
    m_font.m_baseY = 37 * s - 100;
    canvas.dc.SetBkMode(TRANSPARENT);
    mark->DrawGraceBeamMark(&canvas.dc, &m_font, 10, 0, nullptr);
    const CRect staffBox = mark->m_rect;
    // The stems' ends over the frets, three and four fifths of a step above each string.
    auto stemX = [&](const CSymGrace* g) {
      const int fret = m_font.GetGlyphSize(33).cx;
      return 10 + g->m_x + m_font.GetGraceHeadBox().cx / 2 - fret / 2 + fret;
    };
    auto endY = [&](int string) { return static_cast<int>(std::lround(m_font.m_baseY - (string + 3.8 - 1) * s / 2.0)); };
    const int x1 = stemX(graces.front()), x2 = stemX(graces.back());
    const int y1 = endY(c.strings.front()), y2 = endY(c.strings.back());
    auto navy = [&](int x, int y) { return (canvas.dc.GetPixel(x, y) & 0xFFFFFF) == kMarkNavy; };
    for (const double u : {0.1, 0.5, 0.9}) {
      const int x = x1 + static_cast<int>(u * (x2 - x1)), y = y1 + static_cast<int>(std::lround(u * (y2 - y1)));
      EXPECT_TRUE(navy(x, y + 1)) << "the beam over the frets at " << u;
    }
    EXPECT_FALSE(navy(x1 - 3, y1 + 1)) << "it starts at the first fret's stem";
    EXPECT_LT(staffBox.bottom, endY(c.strings.front()) - 3 * s) << "the box stays the staff's";
  }
}

// A single grace at a beam level gets a stub: to the left when it ends the group or when the grace
// passed over just before it is three times as long, to the right otherwise. The grace that ended
// the run before is not passed over: it went with that run.
TEST_F(GraceGroups, ALoneGraceAtABeamLevelPointsItsStubByTheGraceBeforeIt) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> graces;  // grace kind, length
    int member;                               // the lone grace whose level-2 stub is looked at
    bool left;
  };
  const Case cases[] = {
      {"the first, nothing passed over", {{87, 20}, {86, 60}, {87, 20}, {86, 40}}, 0, false},
      {"after a grace three times as long", {{86, 60}, {87, 20}, {86, 40}}, 1, true},
      {"after a grace twice as long", {{86, 40}, {87, 20}, {86, 40}}, 1, false},
      {"after the grace that ended a run", {{87, 20}, {86, 60}, {87, 20}, {86, 40}}, 2, false},
      {"the group's last", {{86, 20}, {86, 60}, {86, 20}, {87, 20}}, 3, true},
  };
  const int s = m_font.m_staffSpace;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDownGraces();
    std::vector<CSymGrace*> graces;
    for (size_t i = 0; i < c.graces.size(); ++i) {
      CSymGrace* g = Grace(static_cast<int>(i) * 60, 40, 1, 5, 0, c.graces[i].first);
      g->m_length = c.graces[i].second;
      g->m_x = 20 + static_cast<int>(i) * 4 * s;
      graces.push_back(g);
    }
    CSymGraceGroup* group = nullptr;
    CCnctMark* mark = nullptr;
    ASSERT_NO_FATAL_FAILURE(GroupOne(&group, &mark));
    Canvas canvas(300, 240);
    m_font.m_baseY = 37 * s - 100;
    canvas.dc.SetBkMode(TRANSPARENT);
    group->Draw(&canvas.dc, &m_font, 10, 0);
    mark->DrawGraceBeamMark(&canvas.dc, &m_font, 10, 0, nullptr);
    const int x = GraceStemX(&m_font, graces[static_cast<size_t>(c.member)], 10, group->m_stemUp != 0);
    // The level-2 stub lies half a space inside the level-1 beam; the line is flat here.
    const int level2 = mark->m_rect.top + 1 + s / 2;
    auto navy = [&](int px) { return (canvas.dc.GetPixel(px, level2) & 0xFFFFFF) == kMarkNavy; };
    EXPECT_EQ(navy(x - s / 2), c.left);
    EXPECT_EQ(navy(x + s / 2), !c.left);
  }
}

}  // namespace
}  // namespace zep::staff::test
