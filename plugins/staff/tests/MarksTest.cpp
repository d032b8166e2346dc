// The marks of a staff line made from a real song's score marks: which measure each belongs to,
// its code and anchor, what the octave and hiding marks do to the notes the builder writes, and
// the marks drawn into a memory DC. The score data's mark list follows the song's undo and redo.
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/com/Com.h"
#include "plugins/staff/notation/Marks.h"
#include "plugins/staff/tests/StaffLineFixture.h"

namespace zep::staff::test {
namespace {

class StaffMarks : public StaffLineTest {
 protected:
  void SetUp() override {
    StaffLineTest::SetUp();
    if (HasFatalFailure()) return;
    m_bar = 4 * m_q;
    // The score data keeps marks of the tracks it has an entry for.
    STAFFINFORECORD info{};
    ASSERT_TRUE(m_staff->GetStaffInfo(m_midi, &info));
    FreeStaffInfoNames(info);
  }
  void TearDown() override {
    m_list.reset();
    StaffLineTest::TearDown();
  }
  struct Mark {
    BYTE kind;
    int time;  // song ticks
    DWORD length = 0;
    BYTE placement = 0;
    BYTE key1 = 67, key2 = 67;
    DWORD selection = 0;
  };
  void Add(const Mark& m) {
    SCOREMARKRECORD r{};
    r.kind = m.kind;
    r.value1 = m.key1;
    r.value2 = m.key2;
    r.time = m.time;
    r.length = m.length;
    r.display1 = m.placement;
    r.recorded = m.selection;
    ASSERT_TRUE(m_staff->BeginEdit(u"mark"));
    EXPECT_TRUE(m_staff->AddScoreMark(m_midi, m_block, r, nullptr));
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
  }
  // The marks of measures first..last read with one cursor, as a line reads them; the cursor
  // where it stopped.
  POSITION BuildMarks(int first, int last) {
    m_list = std::make_unique<CStaffMarkList>();
    POSITION cursor = nullptr;
    EXPECT_TRUE(m_staff->GetScoreMarkList(m_midi, &cursor));
    for (int m = first; m <= last; ++m)
      EXPECT_EQ(m_list->BuildMarks(m_staff, m_midi, &cursor, m, &m_font, &m_setting, 0, 0, nullptr, nullptr), 0);
    return cursor;
  }
  // The track's score marks as kind and song time, in the list's order.
  std::vector<std::pair<int, int>> ScoreMarks() {
    std::vector<std::pair<int, int>> marks;
    ForEachScoreMark(m_staff, m_midi, [&](int, const SCOREMARKRECORD& r, int time) { marks.push_back({r.kind, time}); });
    return marks;
  }
  std::vector<CMark*> Marks() {
    std::vector<CMark*> marks;
    for (POSITION p = m_list->m_marks.GetHeadPosition(); p;) marks.push_back(static_cast<CMark*>(m_list->m_marks.GetNext(p)));
    return marks;
  }
  int m_bar = 1920;
  std::unique_ptr<CStaffMarkList> m_list;
};

TEST_F(StaffMarks, EachScoreMarkBecomesOneMarkInTheFirstMeasureItsRangeReaches) {
  const int q = m_q, bar = m_bar;
  Add({0, 10});                            // "cresc." in measure 1
  Add({1, bar - q, DWORD(2 * bar)});       // a hairpin from measure 1 into measure 3
  Add({18, 2 * bar + 10, DWORD(q)});       // octave up in measure 3
  Add({37, 3 * bar + 100});                // hides the middle of beat 1 of measure 4
  Add({38, 3 * bar + q + 7});              // the second beat of measure 4 and the next
  Add({45, 4 * bar + q, 0, 2});            // a clef on a second stave the staff has not
  Add({46, 4 * bar + q, 0, 1});            // a clef on the first stave: at the measure start
  Add({25, 4 * bar + 20});                 // a kind that makes no mark
  Add({17, 5 * bar, DWORD(q), 0, 64, 71}); // a slur between two pitches
  EXPECT_EQ(BuildMarks(1, 6), nullptr) << "every entry read";
  struct Expected {
    int code, measure, anchor, length;
    const char* text;
  };
  const Expected expected[] = {
      {158, 1, 10, 0, "cresc."},
      {153, 1, bar - q, 2 * bar, ""},
      {25, 3, 2 * bar + 10, q, ""},
      {38, 4, 3 * bar + q / 2, q / 2, ""},
      {39, 4, 3 * bar + 2 * q - 1, q, ""},
      {168, 5, 4 * bar, 0, ""},
      {157, 6, 5 * bar, q, ""},
  };
  const std::vector<CMark*> marks = Marks();
  ASSERT_EQ(marks.size(), std::size(expected));
  for (size_t i = 0; i < marks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(marks[i]->m_glyph, expected[i].code);
    EXPECT_EQ(marks[i]->m_measure, expected[i].measure);
    EXPECT_EQ(marks[i]->m_anchorTime, expected[i].anchor);
    EXPECT_EQ(marks[i]->m_length, expected[i].length);
    EXPECT_STREQ(static_cast<const char*>(marks[i]->m_text), expected[i].text);
    EXPECT_EQ(m_list->FindMark(marks[i]->m_scoreOwner, 0), marks[i]);
  }
  // The slur's two ends stand at their pitches: B above E.
  EXPECT_LT(marks[6]->m_y2, marks[6]->m_y1);

  // A line from measure 3 passes over what ended before it and takes the hairpin that reaches it.
  EXPECT_NE(BuildMarks(3, 3), nullptr) << "the cursor stays on the first entry after the line";
  const std::vector<CMark*> later = Marks();
  ASSERT_EQ(later.size(), 2u);
  EXPECT_EQ(later[0]->m_glyph, 153);
  EXPECT_EQ(later[0]->m_measure, 3);
  EXPECT_EQ(later[1]->m_glyph, 25);
}

TEST_F(StaffMarks, ALineShowsNoOtherMarkUnderABeatRepeatOfItsStave) {
  const int q = m_q, bar = m_bar;
  Add({38, bar + q + 10});          // repeats beats 2 and 3 of measure 2
  Add({5, bar + q + 20});           // a dynamic under it: not shown
  Add({6, bar + 3 * q});            // one in beat 4: shown
  Add({39, 2 * bar + 30});          // a whole-measure repeat of measure 3
  Add({7, 2 * bar + 40});           // shown: only beat repeats hide other marks
  ASSERT_TRUE(BuildLine(1, 3));
  std::vector<int> codes;
  for (POSITION p = m_line->m_marks.m_marks.GetHeadPosition(); p;)
    codes.push_back(static_cast<CMark*>(m_line->m_marks.m_marks.GetNext(p))->m_glyph);
  EXPECT_EQ(codes, (std::vector<int>{39, 23, 40, 22}));
}

TEST_F(StaffMarks, OctaveMarksShiftAndHidingMarksHideTheirStaveOverTheirRange) {
  const int q = m_q, bar = m_bar;
  Add({18, bar, DWORD(2 * q)});  // octave up over the first two beats of measure 2 (both ends)
  Add({37, 2 * bar + 100});      // the first beat of measure 3
  Add({38, 3 * bar + q + 7});    // beats 2 and 3 of measure 4
  BuildMarks(1, 4);
  struct Case {
    int time, stave, shift;
    BOOL hidden;
  };
  const Case cases[] = {
      {bar - 1, 0, 0, FALSE},         {bar, 0, -12, FALSE},           {bar + 2 * q, 0, -12, FALSE},
      {bar + 2 * q + 1, 0, 0, FALSE}, {bar, 1, 0, FALSE},             {2 * bar - 1, 0, 0, FALSE},
      {2 * bar, 0, 0, TRUE},          {2 * bar + q - 1, 0, 0, TRUE},  {2 * bar + q, 0, 0, FALSE},
      {2 * bar, 1, 0, FALSE},         {3 * bar + q - 1, 0, 0, FALSE}, {3 * bar + q, 0, 0, TRUE},
      {3 * bar + 3 * q - 1, 0, 0, TRUE}, {3 * bar + 3 * q, 0, 0, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "tick " << c.time << " stave " << c.stave);
    EXPECT_EQ(m_list->OctaveShiftAt(c.time, c.stave), c.shift);
    EXPECT_EQ(m_list->HiddenByMark(c.stave, c.time), c.hidden);
  }
  m_list->m_noHide = 1;
  EXPECT_FALSE(m_list->HiddenByMark(0, 2 * bar));
}

TEST_F(StaffMarks, TheBuilderWritesNotesUnderAnOctaveMarkLowerAndLeavesOutWhatAHidingMarkHides) {
  const int q = m_q, bar = m_bar;
  AddNotes({{0, 84, q}, {bar, 84, q}, {bar + q, 84, q}, {2 * bar, 72, q}, {2 * bar + q, 74, q}});
  Add({18, bar, DWORD(q)});  // the first beat of measure 2 (and its last tick)
  Add({37, 2 * bar});        // the first beat of measure 3
  ASSERT_TRUE(BuildLine(1, 3));
  std::vector<int> shown;
  for (const CSymHead* h : Heads()) shown.push_back(h->m_absTime / q * 1000 + h->m_staffPos);
  const int c6 = (84 / 12) * 7, c5 = (72 / 12) * 7, d5 = c5 + 1;
  EXPECT_EQ(shown, (std::vector<int>{0 + c6, 4000 + c6 - 7, 5000 + c6 - 7, 9000 + d5}))
      << "C6 at the octave mark's both ends written an octave lower, C5 under the hiding mark left out";
  // The rest that fills the hidden beat keeps its place in the voice but is not drawn.
  Canvas canvas(m_line->m_endX + 20, 240);
  m_line->Draw(&canvas.dc, &m_font, &m_music, kTop, kLeft, m_line->m_endX, nullptr);
  int restsInBeat = 0;
  for (CSymBase* sym : m_line->m_bars[2].built->m_staves[0])
    if (auto* r = sym->AsRest(); r && r->m_time == 0) {
      ++restsInBeat;
      EXPECT_TRUE(r->m_rect.IsRectEmpty() || canvas.InkIn(r->m_rect) == 0) << "a hidden rest drew ink";
    }
  EXPECT_EQ(restsInBeat, 1);
}

TEST_F(StaffMarks, MarksAreDrawnInTheirColoursWithTheirBoxesAndAnswerThePointer) {
  const int q = m_q, bar = m_bar;
  Add({0, q, DWORD(2 * q), 0, 48});          // "cresc." over two beats, below the staff
  Add({1, bar, DWORD(2 * q), 0, 48, 48, 1});  // a hairpin carrying a score value: purple
  Add({17, bar + 2 * q, DWORD(q), 0, 71, 71});  // a slur between two equal pitches
  Add({18, 2 * bar, DWORD(bar)});          // octave up over measure 3
  Add({46, 3 * bar, 0, 1});                // bass clef on the first stave
  ASSERT_TRUE(BuildLine(1, 4));
  ASSERT_EQ(m_line->m_marks.m_marks.GetCount(), 5);
  std::vector<CMark*> marks;
  for (POSITION p = m_line->m_marks.m_marks.GetHeadPosition(); p;)
    marks.push_back(static_cast<CMark*>(m_line->m_marks.m_marks.GetNext(p)));
  CMark* cresc = marks[0];
  Canvas canvas(m_line->m_endX + 20, 240);
  auto draw = [&](const StaffSelection* selection) {
    canvas.Clear();
    m_line->Draw(&canvas.dc, &m_font, &m_music, kTop, kLeft, m_line->m_endX, nullptr);
    CFont* old = canvas.dc.SelectObject(&m_music);
    const int bk = canvas.dc.SetBkMode(TRANSPARENT);
    for (auto& bar : m_line->m_bars)
      m_line->DrawMarks(&canvas.dc, &m_font, bar, bar.x, kTop, bar.scale, selection,
                        [this](int tick) { return m_line->XOfTime(tick); }, 0);
    canvas.dc.SetBkMode(bk);
    canvas.dc.SelectObject(old);
  };
  draw(nullptr);
  canvas.SaveShot("staff_marks.png");
  // The text alone, in navy; nothing where the selected form's line would run.
  const CRect text = cresc->m_rect;
  EXPECT_GT(canvas.InkIn(text), 0);
  EXPECT_EQ(cresc->m_x2, m_line->XOfTime(3 * q));
  EXPECT_EQ(canvas.InkRows(cresc->m_x2 - 2, text.bottom - 1, text.bottom + 2).size(), 0u);
  // Selected: the text and an orange line from it to the end of its range.
  const StaffSelection selected{{m_block, nullptr, 0, cresc->m_scoreOwner}};
  draw(&selected);
  EXPECT_EQ(cresc->m_rect.right, cresc->m_x2);
  EXPECT_EQ(canvas.dc.GetPixel(cresc->m_x2 - 2, text.bottom) & 0xFFFFFF, kMarkSelected);

  // The hairpin opens over its range in purple.
  const CMark* hairpin = marks[1];
  EXPECT_EQ(hairpin->m_x1, m_line->XOfTime(bar));
  EXPECT_EQ(hairpin->m_x2, m_line->XOfTime(bar + 2 * q));
  EXPECT_EQ(canvas.dc.GetPixel(hairpin->m_x1, kTop + hairpin->m_y) & 0xFFFFFF, kMarkPurple);
  EXPECT_EQ(hairpin->m_rect.Height(), 2 * m_font.m_staffSpace);
  // A slur between two pitches on one line: a box one pixel high, hit along its curve.
  CMark* slur = marks[2];
  EXPECT_EQ(slur->m_rect.Height(), 1);
  const CRect &a = slur->m_hitBoxes[5], &b = slur->m_hitBoxes[6];
  const int hx = (a.left + b.left) / 2, hy = (a.top + a.bottom + b.top + b.bottom) / 4;
  EXPECT_EQ(m_line->m_marks.MarkAtPoint(hx, hy), slur);
  EXPECT_EQ(m_line->m_marks.MarkAtPoint(hx, hy + 3 * m_font.m_staffSpace), nullptr);
  // The octave sign and its dotted line over measure 3, black.
  const CMark* octave = marks[3];
  EXPECT_GT(canvas.InkIn(octave->m_rect), 0);
  EXPECT_EQ(octave->m_x2, m_line->XOfTime(3 * bar));
  // The clef change in the gap before measure 4, with ink in its box, found by the pointer.
  CMark* clef = marks[4];
  EXPECT_LT(clef->m_rect.left, m_line->m_bars[3].x);
  EXPECT_GT(canvas.InkIn(clef->m_rect), 0);
  EXPECT_EQ(m_line->m_marks.MarkAtPoint(clef->m_rect.CenterPoint().x, clef->m_rect.CenterPoint().y), clef);
}

// The song's undo and redo reach the score data as notifications, worked off by a message the
// score data posts to itself: until that message has run the mark list is the one before, and
// once it has, the list holds what the last step left, however many steps ran before it.
TEST_F(StaffMarks, AMarkAddedInAnEditGoesWithItsUndoAndComesBackWithItsRedo) {
  const int q = m_q, bar = m_bar;
  Add({5, bar + q});  // a forte kept throughout
  const std::vector<std::pair<int, int>> kept{{5, bar + q}}, added{{5, bar + q}, {1, 2 * bar}};
  struct Case {
    const char* what;
    std::vector<bool> steps;  // true an undo, false a redo
    const std::vector<std::pair<int, int>>& after;
  };
  const Case cases[] = {
      {"undone", {true}, kept},
      {"undone and redone", {true, false}, added},
      {"undone, redone and undone", {true, false, true}, kept},
      {"undone and redone twice", {true, false, true, false}, added},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int undo = m_doc->GetUndoIndex();
    Add({1, 2 * bar, DWORD(q)});  // a hairpin in its own step
    ASSERT_EQ(m_doc->GetUndoIndex(), undo + 1);
    EXPECT_EQ(ScoreMarks(), added) << "listed at once";
    for (bool back : c.steps) ASSERT_TRUE(back ? m_doc->Undo() : m_doc->Redo());
    EXPECT_EQ(ScoreMarks(), added) << "nothing done inside the song's own call";
    AfxPumpPending();
    EXPECT_EQ(ScoreMarks(), c.after);
    EXPECT_TRUE(BuildLine(1, 3));
    EXPECT_EQ(m_line->m_marks.m_marks.GetCount(), static_cast<int>(c.after.size())) << "and the line's marks";
    while (m_doc->GetUndoIndex() > undo) ASSERT_TRUE(m_doc->Undo());
    AfxPumpPending();
    ASSERT_EQ(ScoreMarks(), kept);
  }
}

}  // namespace
}  // namespace zep::staff::test
