// The conductor's marks drawn: bar lines and repeat signs through the staves of a staff, ending
// brackets with their numbers, texts and tempo marks, and the staff pane painting the song's
// repeat bars and jump signs over its staffs.
#include <algorithm>
#include <cstring>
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
  // The staff kind, the extra-stave count, the tablature's lines and the stave distance.
  void SetStaff(BYTE kind, BYTE second, BYTE tabLines, BYTE gap) {
    m_setting.m_byte0 = kind;
    m_setting.m_byte1 = second;
    m_setting.m_byte22 = tabLines;
    m_setting.m_value23 = gap;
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
    SetStaff(c.kind, c.second, c.tabLines, c.gap);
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

// A start repeat's colons stand in the upper spaces of every stave of the staff, a tablature
// below it included, and nowhere else; the third stave of an organ staff has a bar of its own,
// with nothing in the gap above it.
TEST_F(ConductorMarks, RepeatColonsStandOnEveryStaveAndAThirdStaveHasItsOwnBar) {
  const int s = m_font.m_staffSpace, top = 30, x = 100;
  struct Case {
    const char* what;
    BYTE kind, second, tabLines, gap;
    std::vector<int> staves;  // the staves' tops, in staff spaces below the top
    int bottom;               // of the box, in staff spaces below the top
    int gapFrom, gapTo;       // a stretch without a bar, in staff spaces; equal for none
  };
  const Case cases[] = {
      {"one stave", 0, 0, 0, 4, {0}, 4, 0, 0},
      {"two staves", 0, 1, 0, 4, {0, 8}, 12, 0, 0},
      {"a staff and its tablature", 3, 0, 6, 3, {0, 7}, 12, 0, 0},
      {"three staves", 4, 2, 0, 4, {0, 8, 16}, 20, 12, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetStaff(c.kind, c.second, c.tabLines, c.gap);
    Canvas canvas(300, 400);
    const int dotW = canvas.dc.GetTextExtent(":", 1).cx;
    RECT r{};
    ASSERT_EQ(m_font.DrawBarline(&canvas.dc, 96, &r, 0, x, top, kStaffPlain), 1);
    EXPECT_EQ(r.bottom, top + c.bottom * s);
    const int colonX = x + 8;
    int outside = canvas.InkIn(CRect(colonX, 0, colonX + dotW, canvas.h));
    for (int stave : c.staves) {
      const int t = top + stave * s;
      const int ink = canvas.InkIn(CRect(colonX, t, colonX + dotW, t + 4 * s));
      EXPECT_GT(ink, 0) << "colons on the stave " << stave << " spaces down";
      outside -= ink;
    }
    EXPECT_EQ(outside, 0) << "colons only on the staves";
    if (c.gapTo > c.gapFrom) {
      EXPECT_TRUE(canvas.InkRows(x + 1, top + c.gapFrom * s, top + c.gapTo * s).empty()) << "no bar between the staves";
      EXPECT_TRUE(canvas.Dark(x + 1, top + (c.gapTo + 2) * s)) << "the third stave's own bar";
    }
  }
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

// An ending with a sign of its own (108-110) shows the sign after a number's width, its box
// ending at y, and its bracket's sides come down to the sign's baseline; a numbered ending's
// come down to y.
TEST_F(ConductorMarks, AnEndingsBracketComesDownToItsSignsBaselineOrToY) {
  const int y = 100, x1 = 50, x2 = 250;
  const CSize box89 = m_font.GetMarkBox(89);
  for (const int code : {108, 109, 110, 112}) {
    SCOPED_TRACE(code);
    const bool numbered = code == 112;
    const CSize box = m_font.GetMarkBox(code);
    const int low = numbered ? y : y + m_font.GetMarkOrigin(code).y - box.cy;
    const int high = (numbered ? y - box89.cy : y - box.cy) - 2;
    Canvas canvas(400, 200);
    RECT r{};
    ASSERT_EQ(m_font.DrawVolta(&canvas.dc, code, &r, x1, x2, y, kStaffPlain, 0x01), 1);
    EXPECT_EQ(CRect(r), CRect(x1, high, x2, low));
    // Each side whole from the bracket's top down to its lower end (the end's own pixel aside).
    for (const int x : {x1, x2}) {
      const std::vector<int> rows = canvas.InkRows(x, 0, canvas.h);
      ASSERT_FALSE(rows.empty()) << x;
      EXPECT_EQ(rows.front(), high) << x;
      EXPECT_GE(rows.back(), low - 1) << x;
      EXPECT_LE(rows.back(), low) << x;
      EXPECT_EQ(rows.size(), static_cast<size_t>(rows.back() - rows.front() + 1)) << x;
    }
    const int signX = x1 + box89.cx + (numbered ? 1 : 0);
    EXPECT_GT(canvas.InkIn(CRect(signX, y - box.cy - 1, signX + std::max(box.cx, box89.cx) + 1, y + 1)), 0) << "its sign";
  }
}

// A tempo mark shows its text, its note and number, or both, the note and number in brackets
// only after a text; its box runs from x to the last piece, up by the font's height.
TEST_F(ConductorMarks, ATempoMarksFormChoosesItsPieces) {
  LOGFONT lf{};
  lf.lfHeight = -20;
  std::strcpy(lf.lfFaceName, "Times New Roman");
  const int x = 40, y = 100;
  auto width = [&](const char* text, int form) {
    Canvas canvas(600, 200);
    RECT r{};
    EXPECT_EQ(m_font.DrawTextMark(&canvas.dc, 136, text, form * 64, 120, x, y, kStaffPlain, &r, &lf), 1);
    EXPECT_EQ(r.left, x);
    EXPECT_EQ(r.top, y - 20);
    EXPECT_EQ(r.bottom, y);
    EXPECT_EQ(canvas.InkIn(CRect(r.right + 1, 0, 600, 200)), 0) << "nothing past its box";
    return r.right - x;
  };
  const int text = width("Allegro", 0), note = width("Allegro", 1), both = width("Allegro", 2);
  EXPECT_GT(text, 0);
  EXPECT_GT(note, 0);
  EXPECT_EQ(width("", 1), note) << "the note and number alone do not show the text";
  EXPECT_EQ(width("", 2), note) << "no brackets without a text";
  EXPECT_GT(both, text + note) << "the text, then the note and number in brackets";
  EXPECT_EQ(width("Allegro", 3), 0);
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
