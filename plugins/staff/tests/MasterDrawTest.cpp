// The conductor's marks drawn: bar lines and repeat signs through the staves of a staff, ending
// brackets with their numbers, texts and tempo marks, and the staff pane painting the song's
// repeat bars and jump signs over its staffs.
#include <algorithm>
#include <vector>

#include "framework/doc/Lists.h"
#include "plugins/staff/notation/StaffFont.h"
#include "plugins/staff/tests/StaffCanvas.h"
#include "plugins/staff/tests/StaffPaneLayoutFixture.h"

namespace zep::staff::test {
namespace {

class ConductorMarks : public StaffPaneLayoutTest {
 protected:
  void SetUp() override {
    StaffPaneLayoutTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(m_font.SetupSize(0), 1);
    ASSERT_NE(m_font.m_textFont, nullptr);
    m_font.m_setting = &m_setting;
  }
  // The columns of a row span that hold ink.
  static std::vector<int> InkColumns(Canvas& canvas, int y, int from, int to) {
    std::vector<int> columns;
    for (int x = from; x < to; ++x)
      if (canvas.Dark(x, y)) columns.push_back(x);
    return columns;
  }
  CStaffFont m_font;
  CStaffSetting m_setting;
};

TEST_F(ConductorMarks, BarLinesRunThroughEveryStaveOfTheStaff) {
  const int s = m_font.m_staffSpace, top = 40, x = 100;
  struct Case {
    const char* what;
    int code;
    BYTE kind, second, tabLines, gap;
    int bottom;                 // in staff spaces below the top
    std::vector<int> strokes;   // ink columns on the stave's middle, from the bar's left
  };
  const Case cases[] = {
      {"a double bar on one stave", 106, 0, 0, 0, 4, 4, {0, 3}},
      {"the final bar on two staves", 107, 0, 1, 0, 4, 12, {0, 3, 4, 5}},
      {"a double bar over a staff and its tablature", 106, 3, 0, 6, 3, 12, {0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_setting.m_byte0 = c.kind;
    m_setting.m_byte1 = c.second;
    m_setting.m_byte22 = c.tabLines;
    m_setting.m_value23 = c.gap;
    Canvas canvas(300, 400);
    RECT r{};
    ASSERT_EQ(m_font.DrawBarline(&canvas.dc, c.code, &r, 0, x, top, kStaffPlain), 1);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.bottom, top + c.bottom * s);
    EXPECT_EQ(r.left, x);
    std::vector<int> expected;
    for (int d : c.strokes) expected.push_back(x + d);
    EXPECT_EQ(InkColumns(canvas, top + 2 * s, x - 5, x + 20), expected);
    EXPECT_EQ(InkColumns(canvas, r.bottom - 1, x - 5, x + 20), expected) << "down to the last stave";
    EXPECT_TRUE(InkColumns(canvas, r.bottom + 1, x - 5, x + 20).empty());
  }
}

TEST_F(ConductorMarks, RepeatSignsCarryTheirColonsAndCount) {
  const int s = m_font.m_staffSpace, top = 60, x = 100;
  Canvas canvas(300, 300);
  const int dotW = canvas.dc.GetTextExtent(":", 1).cx;
  RECT start{}, end{};
  ASSERT_EQ(m_font.DrawBarline(&canvas.dc, 96, &start, 1, x, top, kStaffPlain), 1);
  EXPECT_EQ(start.right, x + dotW + 8);
  // The colons right of the strokes, inside the staff; the count two spaces above it.
  EXPECT_GT(canvas.InkIn(CRect(x + 8, top, x + 8 + dotW, top + 4 * s)), 0);
  EXPECT_GT(canvas.InkIn(CRect(x, top - 3 * s, x + 4 * s, top - s)), 0) << "the count above the staff";
  Canvas other(300, 300);
  ASSERT_EQ(m_font.DrawBarline(&other.dc, 97, &end, 0, x, top, kStaffPlain), 1);
  EXPECT_EQ(end.left, x - dotW - 2) << "an end repeat's colons stand before its bar";
  EXPECT_EQ(end.right, x + 6) << "its strokes end six pixels past the bar line";
  EXPECT_EQ(other.InkIn(CRect(x - 2 * s, top - 3 * s, x + 4 * s, top - s)), 0) << "no count";
}

TEST_F(ConductorMarks, EndingsTextsAndTempoMarks) {
  Canvas canvas(400, 200);
  const int y = 100;
  RECT volta{};
  ASSERT_EQ(m_font.DrawVolta(&canvas.dc, 111, &volta, 50, 250, y, kStaffPlain, 0x03), 1);
  const int high = y - m_font.GetMarkBox(89).cy - 2;
  EXPECT_EQ(CRect(volta), CRect(50, high, 250, y));
  EXPECT_EQ(canvas.InkRows(150, high, high + 1).size(), 1u) << "the bracket's top";
  EXPECT_EQ(canvas.InkRows(50, high, y).size(), static_cast<size_t>(y - high)) << "its left side";
  EXPECT_GT(canvas.InkIn(CRect(51, high + 1, 50 + 4 * m_font.GetMarkBox(89).cx, y)), 0) << "the numbers 1 and 2";

  Canvas texts(400, 200);
  RECT framed{}, none{};
  ASSERT_EQ(m_font.DrawTextMark(&texts.dc, 163, "Fine", 0, 0, 40, y, kStaffPlain, &framed, nullptr), 1);
  EXPECT_GT(texts.InkRows(framed.left, framed.top, framed.bottom + 1).size(), 10u) << "the frame's left side";
  ASSERT_EQ(m_font.DrawTextMark(&texts.dc, 136, "Allegro", 3 * 64, 120, 200, y, kStaffPlain, &none, nullptr), 1);
  EXPECT_EQ(none.left, none.right) << "form 3 shows nothing";
  EXPECT_EQ(texts.InkIn(CRect(200, y - 30, 400, y + 5)), 0);
  RECT tempo{};
  ASSERT_EQ(m_font.DrawTextMark(&texts.dc, 136, "", 64, 120, 200, y, kStaffPlain, &tempo, nullptr), 1);
  EXPECT_GT(tempo.right, 200);
  EXPECT_GT(texts.InkIn(CRect(200, y - 30, tempo.right, y + 5)), 0) << "the note and its number";
}

// A mark of the score data shows its origin in colour on the screen; the printed page draws it
// black.
TEST_F(ConductorMarks, AScoreMarkIsColouredOnTheScreenAndBlackInPrint) {
  CMasterMark mark;
  mark.m_glyph = 108;  // an ending
  mark.m_count = 1;
  mark.m_scoreOwner = 4;
  mark.Place(50, 150, 100, m_font.m_staffSpace);
  mark.m_y = 100;
  struct Case {
    bool black;
    bool navy;  // the score item's colour, else black
  };
  for (const Case& c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.black ? "printed" : "screen");
    Canvas canvas(200, 400);
    ASSERT_EQ(mark.DrawMaster(&canvas.dc, &m_font, 0, false, c.black), 1);
    int navy = 0, black = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 200; ++x) {
        const COLORREF p = canvas.dc.GetPixel(x, y) & 0xFFFFFF;
        navy += p == kStaffScoreItem;
        black += p == kStaffPlain;
      }
    // The bracket's strokes are drawn in one colour, whole.
    EXPECT_GT(c.navy ? navy : black, 100);
    EXPECT_EQ(c.navy ? black : navy, 0);
  }
}

TEST_F(ConductorMarks, ThePanePaintsTheSongsRepeatBarsOnEveryStaff) {
  const int bar = m_bar;
  // A start repeat at measure 2 and an end repeat at measure 3, as the conductor track keeps them.
  ASSERT_NE(AddMeta(bar, {0x7F, 0x43, 0x00, 0x02, 0, 72, 0, 0}), nullptr);
  ASSERT_NE(AddMeta(2 * bar, {0x7F, 0x43, 0x00, 0x02, 1, 72, 0, 0}), nullptr);
  m_layout->RebuildTables();
  ASSERT_EQ(m_layout->m_masterMarks.m_marks.GetCount(), 2);
  const int width = 900, ls = m_layout->LineSpace();
  m_layout->m_scrollY = 10 * ls;
  m_layout->Rebuild(width);
  Canvas canvas(width, 400);
  m_layout->Paint(&canvas.dc, CRect(0, 0, width, 400), width);
  canvas.SaveShot("staff_pane_repeats.png");
  const int top = m_layout->StaffTop(0) - m_layout->m_scrollY;
  for (POSITION p = m_layout->m_masterMarks.m_marks.GetHeadPosition(); p;) {
    const auto* mark = static_cast<const CMasterMark*>(m_layout->m_masterMarks.m_marks.GetNext(p));
    SCOPED_TRACE(mark->m_glyph);
    EXPECT_EQ(mark->m_rect.top, top) << "from the staff's top line";
    EXPECT_EQ(mark->m_rect.bottom, top + 4 * ls);
    EXPECT_EQ(mark->m_x1, m_layout->TimeToX(mark->m_anchorTime - 1) - m_layout->m_scrollX);
    // A thick stroke of black through the middle of the staff.
    int black = 0;
    for (int x = mark->m_rect.left; x < mark->m_rect.right; ++x)
      black += (canvas.dc.GetPixel(x, top + 2 * ls) & 0xFFFFFF) == kStaffPlain;
    EXPECT_GE(black, 4);
    // The colons in the spaces either side of the middle line.
    const CRect inside(mark->m_rect.left, top + ls, mark->m_rect.right, top + 3 * ls);
    int dots = 0;
    for (int x = inside.left; x < inside.right; ++x)
      dots += !canvas.InkRows(x, inside.top + 2, inside.top + ls - 2).empty();
    EXPECT_GT(dots, 0) << "a colon's upper dot";
  }
}

// A conductor event the song has selected is drawn as a selected mark; the other stays plain.
TEST_F(ConductorMarks, ASelectedConductorEventShowsAsASelectedMark) {
  const int bar = m_bar;
  const POSITION start = AddMeta(bar, {0x7F, 0x43, 0x00, 0x02, 0, 72, 0, 0});
  ASSERT_NE(start, nullptr);
  ASSERT_NE(AddMeta(2 * bar, {0x7F, 0x43, 0x00, 0x02, 1, 72, 0, 0}), nullptr);
  {
    CDocAccess read(m_staff);
    CDocEdit edit(m_staff, "");
    POSITION event = start;
    ASSERT_TRUE(m_staff->MarkEvent(m_conductor, m_conductorBlock, &event));
  }
  const int width = 900, ls = m_layout->LineSpace();
  m_layout->m_scrollY = 10 * ls;
  {
    CDocAccess read(m_staff);
    m_layout->RebuildTables();
    m_layout->Rebuild(width);
    m_layout->SyncSelection();
  }
  Canvas canvas(width, 400);
  m_layout->Paint(&canvas.dc, CRect(0, 0, width, 400), width);
  ASSERT_EQ(m_layout->m_masterMarks.m_marks.GetCount(), 2);
  for (POSITION p = m_layout->m_masterMarks.m_marks.GetHeadPosition(); p;) {
    const auto* mark = static_cast<const CMasterMark*>(m_layout->m_masterMarks.m_marks.GetNext(p));
    SCOPED_TRACE(mark->m_anchorTime);
    const bool selected = mark->m_event == start;
    EXPECT_EQ(canvas.ColourBox(kStaffSelected, mark->m_rect).IsRectEmpty(), !selected);
  }
}

// The song's selected conductor marks move with a move of the selection: in time, never before
// the song's start, and those that stand at a pitch by the move's pitch too, kept in 0..127; the
// one not selected stays. One undoable step.
TEST_F(ConductorMarks, SelectedConductorMarksMoveInTimeAndThoseAtAPitchInPitch) {
  const int bar = m_bar, q = m_q;
  struct Mark {
    const char* what;
    int time;
    BYTE kind, key;
    bool selected;
    int movedTime;
    BYTE movedKey;
  };
  const Mark marks[] = {
      {"a repeat start stands at no pitch", bar, 0, 72, true, bar + q, 72},
      {"a sign moves in pitch", 2 * bar, 3, 70, true, 2 * bar + q, 72},
      {"an ending's key stops at 127", 3 * bar, 15, 126, true, 3 * bar + q, 127},
      {"a sign not selected stays", 4 * bar, 3, 60, false, 4 * bar, 60},
  };
  for (const Mark& m : marks) {
    POSITION event = AddMeta(m.time, {0x7F, 0x43, 0x00, 0x02, m.kind, m.key, 0, 2});
    ASSERT_NE(event, nullptr) << m.what;
    if (!m.selected) continue;
    CDocAccess read(m_staff);
    CDocEdit edit(m_staff, "");
    ASSERT_TRUE(m_staff->MarkEvent(m_conductor, m_conductorBlock, &event));
  }
  // The conductor's marks by their keys: time and key.
  auto read = [&] {
    std::vector<std::pair<int, int>> out;
    CDocAccess access(m_staff);
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    for (BOOL ok = m_staff->GetFirstEventEx(m_conductor, m_conductorBlock, &event, &e, &next, MPEVENT_META); ok && event;
         ok = next ? m_staff->GetNextEventEx(m_conductor, m_conductorBlock, &event, &e, &next, MPEVENT_META) : FALSE) {
      if (e.data && e.length >= 8 && e.data[0] == 0x7F) out.emplace_back(static_cast<int>(e.time), e.data[5]);
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
    std::sort(out.begin(), out.end());
    return out;
  };
  const int undo = m_doc->GetUndoIndex();
  {
    CDocAccess access(m_staff);
    EXPECT_TRUE(m_layout->MoveSelectedNotes(q, -2, false, 2));
  }
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "one step";
  std::vector<std::pair<int, int>> expected;
  for (const Mark& m : marks) expected.emplace_back(m.movedTime, m.movedKey);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(read(), expected);
  // Moved back beyond the song's start they stop at its start.
  {
    CDocAccess access(m_staff);
    EXPECT_TRUE(m_layout->MoveSelectedNotes(-10 * bar, 0));
  }
  const std::vector<std::pair<int, int>> atStart = read();
  EXPECT_EQ(std::count_if(atStart.begin(), atStart.end(), [](const auto& m) { return m.first == 0; }), 3);
  EXPECT_EQ(atStart.back(), (std::pair<int, int>{4 * bar, 60}));
}

}  // namespace
}  // namespace zep::staff::test
