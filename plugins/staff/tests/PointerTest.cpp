// What the pointer is over in the staff pane on a real song: the zones of heads and marks and
// the cursors they give, the status texts of a point, and a drag that keeps to the zone it was
// pressed in (a head's left half moves in time, its right half transposes).
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/view/EventTransform.h"
#include "main/shell/tests/DialogScript.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Caret.h"
#include "platform/afx/ui/Ole.h"
#include "plugins/staff/notation/Marks.h"
#include "plugins/staff/tests/StaffCanvas.h"
#include "plugins/staff/tests/PaneGestures.h"
#include "plugins/staff/tests/StaffHostFixture.h"
#include "plugins/staff/tests/StaffPaneLayoutFixture.h"
#include "plugins/staff/window/StaffEditWnd.h"
#include "plugins/staff/window/dialogs/SignatureDlgs.h"

namespace zep::staff::test {
namespace {

TEST(HitZones, HalvesAndThirdsOfTheHitBox) {
  const CRect box(100, 0, 131, 10);  // 31 wide: half 15, third 10
  struct Case {
    int x, code;
    bool conductor;
    int zone;
  };
  const Case cases[] = {
      {100, 0, false, 1},  {114, 0, false, 1},  {115, 0, false, 2},  {130, 0, false, 2},  // the middle is the right half
      {109, 25, false, 1}, {110, 25, false, 2}, {121, 25, false, 2}, {122, 25, false, 3},  // a line mark's thirds
      {125, 30, false, 3}, {125, 157, false, 3}, {125, 160, false, 3}, {125, 161, false, 2},
      {125, 29, false, 2}, {125, 108, true, 3},  {125, 111, true, 3},  {125, 108, false, 2},  // conductor line marks
      {125, 25, true, 2},
  };
  for (const Case& c : cases) {
    const int zone = c.code ? CStaffLayout::MarkZoneOf(box, c.x, c.code, c.conductor) : CStaffLayout::NoteZoneOf(box, c.x);
    EXPECT_EQ(zone, c.zone) << c.x << " code " << c.code << (c.conductor ? " conductor" : "");
  }
}

class Pointer : public ConnectedStaffTest {
 protected:
  void SetUp() override {
    ConnectedStaffTest::SetUp();
    if (HasFatalFailure()) return;
    STAFFINFORECORD info{};
    ASSERT_TRUE(m_staff->GetStaffInfo(m_midi, &info));
    FreeStaffInfoNames(info);
    m_block = AddBlock(m_midi, 0, 8 * 4 * m_q);
    AddNotesTo(m_midi, m_block, {{0, 67, m_q}, {2 * m_q, 71, m_q}});
    m_pane = OpenPane(m_staff, m_midi, m_block);
    ASSERT_NE(m_pane, nullptr);
  }
  void TearDown() override {
    if (m_pane && m_pane->GetSafeHwnd()) m_pane->DestroyWindow();
    m_pane.reset();
    ConnectedStaffTest::TearDown();
  }
  void Layout() { LayOutPane(m_staff, m_pane.get()); }
  // The laid-out head of the note at a time.
  CRect HeadRect(int time) {
    if (const CSymHead* h = PaneHeadAt(m_pane.get(), time)) return h->m_rect;
    ADD_FAILURE() << "no head at " << time;
    return CRect();
  }
  POSITION m_block = nullptr;
  std::unique_ptr<CStaffEditWnd> m_pane;
};

TEST_F(Pointer, HeadsAndEmptyPlacesGiveTheirZonesAndCursors) {
  const CRect head = HeadRect(0);
  const int y = head.CenterPoint().y;
  struct Case {
    const char* what;
    int tool, x, y;
    int noteZone;
    LPCTSTR cursor;
  };
  const Case cases[] = {
      {"the left half with the arrow moves in time", 0, head.left + 1, y, 1, IDC_CROSS},
      {"the exact middle transposes", 0, head.left + head.Width() / 2, y, 2, IDC_SIZENS},
      {"the right edge with the pen transposes", 1, head.right - 1, y, 2, IDC_SIZENS},
      {"the eraser over a head only notes it", 2, head.left + 1, y, 4, nullptr},
      {"nothing under the point", 0, head.right + 200, y - 60, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_pane->SelectTool(c.tool);
    m_pane->HitTestPointer(c.x, c.y);
    EXPECT_EQ(m_pane->m_pointer.noteZone, c.noteZone);
    EXPECT_EQ(m_pane->m_pointer.markZone, 0);
    EXPECT_EQ(m_pane->m_pointer.cursor, c.cursor);
  }
}

// Over a line mark the cursor tells the zone: its left third moves it in time, its middle in
// pitch, its right third stretches it; the right end of the slanted line between two notes shows
// the module's own cursor, as a stretch there also moves the end's pitch.
TEST_F(Pointer, LineMarksGiveTheCursorsOfTheirThirds) {
  constexpr BYTE kSlantedLine = 17, kCrescendo = 0;
  for (const auto& [kind, time] : {std::pair<BYTE, int>{kSlantedLine, 4 * m_q}, {kCrescendo, 12 * m_q}}) {
    SCOREMARKRECORD r{};
    r.kind = kind;
    r.value1 = 67;
    r.value2 = 72;
    r.time = time;
    r.length = static_cast<DWORD>(3 * m_q);
    ASSERT_TRUE(m_staff->BeginEdit(u"mark"));
    EXPECT_TRUE(m_staff->AddScoreMark(m_midi, m_block, r, nullptr));
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
  }
  Layout();
  auto boxOf = [&](int code) {
    for (POSITION p = m_pane->m_layout.m_rows[0].line->m_marks.m_marks.GetHeadPosition(); p;) {
      auto* m = static_cast<CMark*>(m_pane->m_layout.m_rows[0].line->m_marks.m_marks.GetNext(p));
      // The slanted line's box runs from its left end's height to its right end's.
      CRect box = m->m_rect;
      box.NormalizeRect();
      if (m->m_glyph == code && !box.IsRectEmpty()) return box;
    }
    ADD_FAILURE() << "no mark drawn of code " << code;
    return CRect();
  };
  const CRect line = boxOf(157), hairpin = boxOf(158);
  // The slanted line is hit along its stroke alone.
  CStaffLayout& l = m_pane->m_layout;
  auto onLine = [&](int x) {
    // Its curve bows out of the box between its ends.
    for (int y = line.top - 40; y < line.bottom + 40; ++y)
      if (l.HitTestPointer(x, y, true).markZone) return CPoint(x, y);
    ADD_FAILURE() << "the line is not hit at x " << x;
    return CPoint(x, line.CenterPoint().y);
  };
  const struct Case {
    const char* what;
    int tool;
    CPoint at;
    int zone;
    LPCTSTR cursor;
  } cases[] = {
      {"the line's left third", 0, onLine(line.left + 2), 1, IDC_CROSS},
      {"its middle", 0, onLine(line.CenterPoint().x), 2, IDC_SIZENS},
      {"its right third", 0, onLine(line.right - 3), 3, MAKEINTRESOURCE(IDC_SLIDE_END)},
      {"its right third with the pen", 1, onLine(line.right - 3), 3, MAKEINTRESOURCE(IDC_SLIDE_END)},
      {"its right third with the eraser", 2, onLine(line.right - 3), 4, nullptr},
      {"a hairpin's right third", 0, CPoint(hairpin.right - 2, hairpin.CenterPoint().y), 3, IDC_SIZEWE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_pane->SelectTool(c.tool);
    m_pane->HitTestPointer(c.at.x, c.at.y);
    EXPECT_EQ(m_pane->m_pointer.markZone, c.zone);
    EXPECT_EQ(m_pane->m_pointer.cursor, c.cursor);
  }
  m_pane->SelectTool(0);
  // The module's cursor is a picture of its own with its hot spot where the arrows meet.
  POINT hot{};
  SIZE size{};
  ASSERT_TRUE(GetResourceCursorInfo(::LoadCursor(nullptr, MAKEINTRESOURCE(IDC_SLIDE_END)), &hot, &size));
  EXPECT_EQ(hot.x, 7);
  EXPECT_EQ(hot.y, 6);
  EXPECT_EQ(size.cx, 16);
}

TEST_F(Pointer, TheStatusTextsGiveThePositionAndThePitchUnderThePoint) {
  CStaffLayout& l = m_pane->m_layout;
  const int ls = l.LineSpace();
  // Step 39 is middle C in the treble frame: 5 line spaces below the top line (step 29).
  const int middleC = l.StaffTop(0) - l.m_scrollY + 5 * ls;
  CString position, pitch;
  CDocAccess read(m_staff);
  l.PointerStatus(3 * 4 * m_q, 100, middleC, FALSE, &position, &pitch);
  EXPECT_EQ(std::string(position), "4:1:0");
  EXPECT_EQ(std::string(pitch), "C4 [60]");
  l.PointerStatus(3 * 4 * m_q + m_q + 5, 100, middleC, TRUE, &position, &pitch);
  EXPECT_EQ(std::string(position), "4:2:5");
  EXPECT_EQ(std::string(pitch), "C3 [60]") << "middle C as C3";
  l.m_curRow = -1;
  l.PointerStatus(0, 100, middleC, FALSE, &position, &pitch);
  EXPECT_EQ(std::string(position), "1:1:0");
  EXPECT_EQ(std::string(pitch), "") << "no pitch without a current staff";
}

// A note pressed with the arrow in one half and dropped a beat later and two steps higher:
// the left half moves it in time alone, the right half changes its pitch alone.
TEST_F(Pointer, APressMovesTheCaretToTheGridTimeAndStepUnderIt) {
  const int top = m_pane->m_layout.StaffTop(0), ls = m_pane->m_layout.LineSpace();
  auto xOf = [&](int time) { return m_pane->m_layout.TimeToX(time) - m_pane->m_layout.m_scrollX; };
  struct Case {
    const char* what;
    int x, y;
    int time, step;
  };
  const Case cases[] = {
      {"the top line on beat 2", xOf(m_q) + 2, top, m_q, 29},
      {"the bottom line, a quarter into beat 3", (3 * xOf(2 * m_q) + xOf(3 * m_q)) / 4, top + 4 * ls, 2 * m_q, 37},
      {"a space above the staff in measure 2", xOf(4 * m_q) + 3, top - ls / 2, 4 * m_q, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_pane->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(c.x, c.y));
    const CCaretRollWnd::CursorRecord at = m_pane->GetCursor();
    EXPECT_EQ(at.time, c.time);
    EXPECT_EQ(at.row, c.step);
  }
}

// An arrow press on a note takes the caret to the note itself, wherever in its head the press
// was: the time and the step of the head's middle.
TEST_F(Pointer, AnArrowPressOnANoteTakesTheCaretToTheNote) {
  CStaffLayout& l = m_pane->m_layout;
  Layout();
  m_pane->SelectTool(0);
  const CRect head = HeadRect(2 * m_q);
  const CPoint centre = head.CenterPoint(), press(head.left + 1, head.bottom - 2);
  int step = 0, pressStep = 0;
  {
    CDocAccess read(m_staff);
    step = l.StepAtPoint(centre.x, centre.y, true);
    pressStep = l.StepAtPoint(press.x, press.y, true);
  }
  const int time = l.XToTime(centre.x + l.m_scrollX);
  ASSERT_TRUE(pressStep != step || m_pane->SnapToGrid(l.XToTime(press.x + l.m_scrollX)) != time)
      << "a press the grid and the pointer's step alone would place elsewhere";
  m_pane->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(press.x, press.y));
  m_pane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
  EXPECT_EQ(m_pane->GetCursor().time, time);
  EXPECT_EQ(m_pane->GetCursor().row, step);
}

// The brush: one note of the press point's pitch at every grid time the drag passes, once each,
// wherever the pointer goes, all in one undoable edit.
TEST_F(Pointer, TheBrushEntersTheNoteUnderThePressAtEachGridTimeItPasses) {
  m_pane->SelectTool(5);
  ASSERT_TRUE(m_pane->IsCurrentTool(5)) << "the brush is a tool of the pane";
  const int top = m_pane->m_layout.StaffTop(0), ls = m_pane->m_layout.LineSpace();
  auto xOf = [&](int time) { return m_pane->m_layout.TimeToX(time) - m_pane->m_layout.m_scrollX; };
  const int undo = m_doc->GetUndoIndex();
  m_pane->BrushPress(xOf(8 * m_q) + 2, top);  // the top line, F5
  m_pane->BrushPhase(1);
  EXPECT_EQ(m_pane->m_brushNote, 77);
  const struct {
    int x, y;
  } moves[] = {
      {xOf(8 * m_q) + 2, top},       {xOf(8 * m_q) + 5, top},            // one grid step
      {xOf(9 * m_q) + 2, top + 6 * ls}, {xOf(8 * m_q) + 3, top - 5 * ls},  // and back over it
      {xOf(10 * m_q) + 2, top + 3 * ls},
  };
  for (const auto& m : moves) m_pane->BrushPaint(m.x, m.y);
  m_pane->BrushPhase(2);
  EXPECT_EQ(BlockNotes(m_staff, m_midi, m_block, 0),
            (std::vector<std::pair<int, int>>{{0, 67}, {2 * m_q, 71}, {8 * m_q, 77}, {9 * m_q, 77}, {10 * m_q, 77}}));
  EXPECT_TRUE(m_pane->m_brushPoints.empty());
  std::string name;
  ASSERT_TRUE(m_doc->GetUndoName(&name));
  EXPECT_EQ(name, "Insert Event");
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "one step";
  ASSERT_TRUE(m_doc->Undo());
  EXPECT_EQ(BlockNotes(m_staff, m_midi, m_block, 0), (std::vector<std::pair<int, int>>{{0, 67}, {2 * m_q, 71}}));
}

TEST_F(Pointer, TheGlueOnANoteAddsItToTheSelectionAndConnectsTheNotesOfItsPitch) {
  AddNotesTo(m_midi, m_block, {{3 * m_q, 67, m_q}});
  {
    CDocEdit edit(m_staff, "");
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    for (BOOL ok = m_staff->GetFirstEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF); ok && event;
         ok = next ? m_staff->GetNextEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF) : FALSE) {
      POSITION marked = event;
      if (e.time == static_cast<DWORD>(3 * m_q)) m_staff->MarkEvent(m_midi, m_block, &marked);
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
  }
  Layout();
  m_pane->SelectTool(4);
  ASSERT_TRUE(m_pane->IsCurrentTool(4)) << "the glue is a tool of the pane";
  const CPoint head = HeadRect(0).CenterPoint();
  m_pane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(head.x, head.y));
  EXPECT_EQ(m_pane->GetCursor().time, 0) << "the press took the caret along";
  EXPECT_EQ(m_pane->GetCursor().row, 35) << "to G4's step";
  std::vector<std::pair<int, int>> lengths;
  POSITION event = nullptr, next = nullptr;
  tagMPEVENT e{};
  for (BOOL ok = m_staff->GetFirstEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF); ok && event;
       ok = next ? m_staff->GetNextEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF) : FALSE) {
    lengths.push_back({e.bytes[0], static_cast<int>(e.duration)});
    ClearEventRecord(&e);
  }
  ClearEventRecord(&e);
  EXPECT_EQ(lengths, (std::vector<std::pair<int, int>>{{67, 4 * m_q}, {71, m_q}}))
      << "the pressed G4 lasts to the selected one's end, which goes; B4 stays";
  std::string name;
  ASSERT_TRUE(m_doc->GetUndoName(&name));
  EXPECT_EQ(name, "Connect notes");
}

TEST_F(Pointer, ADragKeepsToTheZoneItWasPressedIn) {
  struct Case {
    const char* what;
    bool leftHalf;
    std::vector<std::pair<int, int>> notes;
  };
  const Case cases[] = {
      {"left half: in time", true, {{m_q, 67}, {2 * m_q, 71}}},
      {"right half: in pitch", false, {{0, 71}, {2 * m_q, 71}}},
  };
  const int ls = m_pane->m_layout.LineSpace();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int undo = m_doc->GetUndoIndex();
    Layout();
    m_pane->SelectTool(0);
    const CRect head = HeadRect(0);
    const int x = head.CenterPoint().x + (c.leftHalf ? -2 : 2), y = head.CenterPoint().y;
    const int dx = m_pane->m_layout.TimeToX(m_q) - m_pane->m_layout.TimeToX(0);
    {
      PaneNoteDrag drag(m_pane.get(), x, y);
      ASSERT_TRUE(drag.Started());
      EXPECT_TRUE(m_pane->OnDrop(&drag.data, DROPEFFECT_MOVE, x + dx, y - ls));
    }
    EXPECT_EQ(BlockNotes(m_staff, m_midi, m_block, 0), c.notes);
    // The caret went to the drop's grid time and the step the head's middle came to there.
    int step = 0;
    {
      CDocAccess read(m_staff);
      step = m_pane->m_layout.StepAtPoint(x + dx, head.top + ls / 2 - ls, true);
    }
    EXPECT_EQ(m_pane->GetCursor().time, m_pane->SnapToGrid(m_pane->m_layout.XToTime(x + dx + m_pane->m_layout.m_scrollX)));
    EXPECT_EQ(m_pane->GetCursor().row, step);
    // Back as it was for the next case.
    while (m_doc->GetUndoIndex() > undo) ASSERT_TRUE(m_doc->Undo());
  }
}

// A note off the grid dragged in time lands on the grid time of the drop, wherever in its head
// the press was; the other selected notes move by the same amount.
TEST_F(Pointer, ANoteOffTheGridDraggedInTimeLandsOnTheGridTimeOfTheDrop) {
  const int off = 4 * m_q + m_q / 4;
  AddNotesTo(m_midi, m_block, {{off, 64, m_q}});
  Layout();
  m_pane->SelectTool(0);
  const CRect head = HeadRect(off);
  const int x = head.CenterPoint().x - 2, y = head.CenterPoint().y;
  const int dropX = x + m_pane->m_layout.TimeToX(m_q) - m_pane->m_layout.TimeToX(0);
  const int grid = m_pane->SnapToGrid(m_pane->m_layout.XToTime(dropX + m_pane->m_layout.m_scrollX));
  ASSERT_EQ(grid % (m_q / 2), 0) << "the drop's grid time is on the grid";
  {
    PaneNoteDrag drag(m_pane.get(), x, y);
    ASSERT_TRUE(drag.Started());
    EXPECT_TRUE(m_pane->OnDrop(&drag.data, DROPEFFECT_MOVE, dropX, y));
  }
  EXPECT_EQ(BlockNotes(m_staff, m_midi, m_block, 0),
            (std::vector<std::pair<int, int>>{{0, 67}, {2 * m_q, 71}, {grid, 64}}));
}

// A drag in pitch counts its staff steps from the pressed head's middle: wherever in the head
// the press was, a pixel's move leaves the note and half a line space moves it one step.
TEST_F(Pointer, APitchDragCountsItsStepsFromTheHeadsMiddleWhereverThePressWas) {
  CStaffLayout& l = m_pane->m_layout;
  const int ls = l.LineSpace();
  Layout();
  m_pane->SelectTool(0);
  const CRect head = HeadRect(0);
  const int x = head.CenterPoint().x + 2, middle = head.top + ls / 2;
  {
    CDocAccess read(m_staff);
    ASSERT_EQ(l.StepAtPoint(x, middle - 1, false), l.StepAtPoint(x, middle, false));
    ASSERT_EQ(l.StepAtPoint(x, middle + 1, false), l.StepAtPoint(x, middle, false));
  }
  const struct Case {
    int dy, note;
  } cases[] = {{-1, 67}, {1, 67}, {-ls / 2, 69}, {ls / 2, 65}};
  for (int y = head.top; y < head.bottom; ++y)
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "press " << y - head.top << " below the top, moved " << c.dy);
      const int undo = m_doc->GetUndoIndex();
      Layout();
      m_pane->SelectTool(0);
      {
        PaneNoteDrag drag(m_pane.get(), x, y);
        ASSERT_TRUE(drag.Started());
        m_pane->OnDrop(&drag.data, DROPEFFECT_MOVE, x, y + c.dy);
      }
      EXPECT_EQ(BlockNotes(m_staff, m_midi, m_block, 0),
                (std::vector<std::pair<int, int>>{{0, c.note}, {2 * m_q, 71}}));
      while (m_doc->GetUndoIndex() > undo) ASSERT_TRUE(m_doc->Undo());
      m_staff->ClearEventSelection();
    }
}

// A grace note dragged in time goes to the time under the drop itself, off the grid, and the
// caret with it.
TEST_F(Pointer, AGraceNoteDraggedInTimeKeepsOffTheGrid) {
  CStaffLayout& l = m_pane->m_layout;
  const int u = m_q / 480;
  GRACEDATA grace{};
  grace.graceKind = 3;
  grace.time = 2 * m_q - 40 * u;
  grace.length = static_cast<DWORD>(30 * u);
  grace.pitch = 72;
  grace.velocity = 80;
  ASSERT_TRUE(m_staff->BeginEdit(u"grace"));
  EXPECT_TRUE(m_staff->AddScoreGrace(m_midi, m_block, grace));
  ASSERT_TRUE(m_staff->EndEdit(TRUE));
  auto graceTimes = [&] {
    Layout();
    std::vector<int> times;
    for (const auto& bar : l.m_rows[0].line->m_bars)
      if (bar.built)
        for (const auto& list : bar.built->m_graces)
          for (const CSymGrace* g : list) times.push_back(g->m_absTime);
    return times;
  };
  ASSERT_EQ(graceTimes(), std::vector<int>{2 * m_q - 40 * u});
  const CSymGrace* g = l.m_rows[0].line->m_bars[0].built->m_graces[0][0];
  const CRect box = g->m_rect;
  m_pane->SelectTool(0);
  const int x = box.left + 1, y = box.CenterPoint().y;
  // A drop a beat's width on, where the time under it is off the grid.
  int dropX = x + l.TimeToX(m_q) - l.TimeToX(0), time = 0;
  for (int tries = 0; tries < 50; ++tries, ++dropX) {
    time = l.XToTime(dropX + l.m_scrollX);
    if (m_pane->SnapToGrid(time) != time) break;
  }
  ASSERT_NE(m_pane->SnapToGrid(time), time) << "a drop off the grid";
  {
    PaneNoteDrag drag(m_pane.get(), x, y);
    ASSERT_TRUE(drag.Started());
    EXPECT_TRUE(m_pane->OnDrop(&drag.data, DROPEFFECT_MOVE, dropX, y));
  }
  EXPECT_EQ(graceTimes(), std::vector<int>{time});
  EXPECT_EQ(m_pane->GetCursor().time, time);
}

// A copy drop of a dragged note puts the copy at the grid time and the key under the pointer
// (kept in the keyboard's range); the note itself stays. One step, taken back by one Undo.
TEST_F(Pointer, ACopyDropPlacesTheCopyAtTheKeyUnderThePointer) {
  Layout();
  m_pane->SelectTool(0);
  const CRect head = HeadRect(0);
  const int x = head.CenterPoint().x - 2, y = head.CenterPoint().y;
  const int ls = m_pane->m_layout.LineSpace();
  const int dx = m_pane->m_layout.TimeToX(m_q) - m_pane->m_layout.TimeToX(0);
  int top = y;  // a point whose key lies at or above the highest
  {
    CDocAccess read(m_staff);
    while (top > -4000 && m_pane->m_layout.PitchAtPointInKey(x + dx, top) < 127) --top;
  }
  struct Case {
    const char* what;
    int y;
    int key;
  };
  const Case cases[] = {
      {"a line space up: G to B", y - ls, 71},
      {"a line space and a half down: G to D", y + ls + ls / 2, 62},
      {"far above the staff: the top key", top - 3 * ls, 127},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int undo = m_doc->GetUndoIndex();
    {
      PaneNoteDrag drag(m_pane.get(), x, y);
      ASSERT_TRUE(drag.Started());
      EXPECT_TRUE(m_pane->OnDrop(&drag.data, DROPEFFECT_COPY, x + dx, c.y));
    }
    std::vector<std::pair<int, int>> notes = BlockNotes(m_staff, m_midi, m_block, 0);
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(notes, (std::vector<std::pair<int, int>>{{0, 67}, {m_q, c.key}, {2 * m_q, 71}}));
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
    while (m_doc->GetUndoIndex() > undo) ASSERT_TRUE(m_doc->Undo());
    Layout();
  }
}

// A copy drop of several selected notes puts the note the drag started from under the pointer
// and the others around it, as they lay.
TEST_F(Pointer, ACopyDropOfSeveralNotesPutsTheDraggedOneUnderThePointer) {
  Layout();
  m_pane->SelectTool(0);
  {
    CDocEdit edit(m_staff, "");
    ForEachBlockEvent(m_staff, m_midi, m_block, [&](POSITION event, const tagMPEVENT& e) {
      POSITION at = event;
      if (e.kind == MPEVENT_NOTE) m_staff->MarkEvent(m_midi, m_block, &at);
    });
  }
  Layout();
  const CRect head = HeadRect(2 * m_q);
  const int x = head.CenterPoint().x - 2, y = head.CenterPoint().y;
  const int beat7 = m_pane->m_layout.TimeToX(6 * m_q) - m_pane->m_layout.m_scrollX + 2;
  {
    PaneNoteDrag drag(m_pane.get(), x, y);
    ASSERT_TRUE(drag.Started());
    EXPECT_TRUE(m_pane->OnDrop(&drag.data, DROPEFFECT_COPY, beat7, y));
  }
  std::vector<std::pair<int, int>> notes = BlockNotes(m_staff, m_midi, m_block, 0);
  std::sort(notes.begin(), notes.end());
  EXPECT_EQ(notes, (std::vector<std::pair<int, int>>{{0, 67}, {2 * m_q, 71}, {4 * m_q, 67}, {6 * m_q, 71}}))
      << "the B dragged to beat 7, the G two beats before it";
  std::string name;
  ASSERT_TRUE(m_doc->GetUndoName(&name));
  EXPECT_EQ(name, "Copy") << "a copy drop is named as the Copy command, not as a paste";
}

// Another editor's drag data: its notes (song ticks from the first), the key of the note the
// drag started from and how far into it the drag began, as its header gives them.
std::unique_ptr<COleDataSource> EditorDragData(CStaffDoc* doc, int anchorKey, int grab, const std::vector<Note>& notes) {
  IStorage* root = CreateMemoryStorage();
  if (!root) return nullptr;
  CEventTransform out(doc);
  out.m_grabOffset = grab;
  out.m_editorValue = anchorKey;
  for (const Note& n : notes) {
    auto* r = new tagMPEVENT{};
    r->kind = MPEVENT_NOTE;
    r->format = MPTIME_TICKS;
    r->time = n.time;
    r->bytes[0] = static_cast<BYTE>(n.key);
    r->bytes[1] = 100;
    r->duration = static_cast<DWORD>(n.gate);
    out.m_events.AddTail(r);
  }
  if (!out.WriteToStorage(root, 0)) {
    root->Release();
    return nullptr;
  }
  CClipFormat format;
  return std::unique_ptr<COleDataSource>(format.CreateDataSource(root));
}

// Another editor's notes dropped on the staff: the note its drag started from (the key its header
// names and how far into the note the drag began) goes under the pointer, at the key there, the
// others moved by as many keys and kept in 0..127.
TEST_F(Pointer, AnotherEditorsNotesDropByTheKeyAndTheGrabTheirHeaderGives) {
  Layout();
  const int x = m_pane->m_layout.TimeToX(4 * m_q) - m_pane->m_layout.m_scrollX + 2;  // beat 5
  const int y = HeadRect(0).CenterPoint().y;  // G, 67
  const int q = m_q;
  struct Case {
    const char* what;
    int anchorKey, grab;
    std::vector<Note> events;
    std::vector<std::pair<int, int>> added;
  };
  const Case cases[] = {
      {"C dragged onto G: everything a fifth up", 60, 0, {{0, 60, q}, {q, 64, q}}, {{4 * q, 67}, {5 * q, 71}}},
      {"grabbed a beat into the note: it starts a beat before the pointer", 60, q, {{0, 60, 2 * q}}, {{3 * q, 67}}},
      {"up past the top key", 0, 0, {{0, 100, q}, {q, 120, q}}, {{4 * q, 127}, {5 * q, 127}}},
      {"down past the bottom key", 127, 0, {{0, 10, q}}, {{4 * q, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<COleDataSource> source = EditorDragData(m_staff, c.anchorKey, c.grab, c.events);
    ASSERT_NE(source, nullptr);
    COleDataObject data;
    data.Attach(source->GetDataObject(), FALSE);
    const int undo = m_doc->GetUndoIndex();
    EXPECT_TRUE(m_pane->OnDrop(&data, DROPEFFECT_COPY, x, y));
    std::vector<std::pair<int, int>> notes = BlockNotes(m_staff, m_midi, m_block, 0), want = {{0, 67}, {2 * q, 71}};
    want.insert(want.end(), c.added.begin(), c.added.end());
    std::sort(notes.begin(), notes.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(notes, want);
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
    while (m_doc->GetUndoIndex() > undo) ASSERT_TRUE(m_doc->Undo());
  }
}

std::vector<std::string> g_dropBoxes;
int RecordDropBox(LPCTSTR text, LPCTSTR, UINT) {
  g_dropBoxes.emplace_back(text);
  return IDOK;
}

// On a tablature the dropped notes keep their keys; on a percussion staff with no group's note
// at the pointer the drop is refused with 59472 and the song stays as it was.
TEST_F(Pointer, OnATablatureDroppedNotesKeepTheirKeysAndAPercussionStaffNeedsAGroupThere) {
  const int q = m_q;
  CStaffSetting* setting = m_pane->GetRowSetting(0);
  ASSERT_NE(setting, nullptr);
  CStaffSetting plain;
  plain.CopyFrom(*setting);
  g_dropBoxes.clear();
  AfxSetMessageBoxHook(RecordDropBox);
  struct Case {
    const char* what;
    std::function<void(CStaffSetting*)> make;
    bool taken;
    std::vector<std::pair<int, int>> added;
  };
  const Case cases[] = {
      {"a tablature", [](CStaffSetting* s) { MakeTablatureSetting(s, 6, 3); }, true, {{4 * q, 60}, {5 * q, 64}}},
      {"a percussion staff showing no group", [](CStaffSetting* s) { MakePercussionSetting(s, {}, 0); }, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setting->CopyFrom(plain);
    c.make(setting);
    Layout();
    const int x = m_pane->m_layout.TimeToX(4 * q) - m_pane->m_layout.m_scrollX + 2;
    const int y = m_pane->m_layout.StaffTop(0) - m_pane->m_layout.m_scrollY + m_pane->m_layout.LineSpace();
    std::unique_ptr<COleDataSource> source = EditorDragData(m_staff, 67, 0, {{0, 60, q}, {q, 64, q}});
    ASSERT_NE(source, nullptr);
    COleDataObject data;
    data.Attach(source->GetDataObject(), FALSE);
    g_dropBoxes.clear();
    const int undo = m_doc->GetUndoIndex();
    EXPECT_EQ(m_pane->OnDrop(&data, DROPEFFECT_COPY, x, y), c.taken ? TRUE : FALSE);
    std::vector<std::pair<int, int>> notes = BlockNotes(m_staff, m_midi, m_block, 0), want = {{0, 67}, {2 * q, 71}};
    want.insert(want.end(), c.added.begin(), c.added.end());
    std::sort(notes.begin(), notes.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(notes, want);
    if (c.taken) {
      EXPECT_TRUE(g_dropBoxes.empty());
    } else {
      CString told;
      told.LoadString(IDS_NOT_IN_PERCUSSION_GROUP);
      EXPECT_EQ(g_dropBoxes, std::vector<std::string>{std::string(told)});
      EXPECT_EQ(m_doc->GetUndoIndex(), undo) << "no step";
    }
    while (m_doc->GetUndoIndex() > undo) ASSERT_TRUE(m_doc->Undo());
  }
  AfxSetMessageBoxHook(nullptr);
  setting->CopyFrom(plain);
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

// The pen's ghost in the editing colour: a note's head left of the pointer on the step under it,
// with the ledger guides of a step off the staff (each from x - 15 to x + 10, one line space
// apart from the staff outwards), a mark's glyph at the pointer; nothing without a ghost or left
// of the pane. A pen press with no move enters the note at the press and leaves no ghost.
TEST_F(Pointer, ThePensGhostShowsTheNoteOrMarkUnderThePointerWithItsLedgerGuides) {
  CStaffLayout& l = m_pane->m_layout;
  const int ls = l.LineSpace(), top = l.StaffTop(0) - l.m_scrollY, bottom = top + 4 * ls;
  const int x = l.TimeToX(4 * m_q + m_q) - l.m_scrollX;  // beat 2 of measure 2: no note there
  auto orange = [](Canvas& c, int px, int py) { return (c.dc.GetPixel(px, py) & 0xFFFFFF) == kMarkSelected; };
  auto paint = [&](Canvas& c) {
    CDocAccess read(m_staff);
    l.Paint(&c.dc, CRect(0, 0, 900, 500), 900);
  };
  // The orange rows of a column band, and the orange points inside a box.
  auto orangeRows = [&](Canvas& c, int column, int from, int to) {
    std::vector<int> rows;
    for (int y = std::max(0, from); y < std::min(500, to); ++y)
      if (orange(c, column, y)) rows.push_back(y);
    return rows;
  };
  auto orangeIn = [&](Canvas& c, const CRect& box) {
    int n = 0;
    for (int py = std::max<int>(0, box.top); py < std::min<int>(500, box.bottom); ++py)
      for (int px = std::max<int>(0, box.left); px < std::min<int>(900, box.right); ++px) n += orange(c, px, py);
    return n;
  };
  struct Case {
    const char* what;
    int mode, y;
    std::vector<int> guides;  // rows of the guides at x - 15 and at x + 9
    bool head;
  };
  const Case cases[] = {
      {"no ghost", 0, top + ls, {}, false},
      {"a note on the staff's second line: no guides", 1, top + ls, {}, true},
      {"a note two spaces above the staff: the guides above it, up to the pane's top", 1, top - 2 * ls,
       [&] {
         std::vector<int> rows;
         for (int i = 14; i >= 1; --i)
           if (top - i * ls >= 0) rows.push_back(top - i * ls);
         return rows;
       }(),
       true},
      {"a note two spaces below the staff: eighteen guides below it", 1, bottom + 2 * ls,
       [&] {
         std::vector<int> rows;
         for (int i = 1; i <= 18 && bottom + i * ls < 500; ++i) rows.push_back(bottom + i * ls);
         return rows;
       }(),
       true},
      {"middle C on the first line below: the guides below", 1, bottom + ls,
       [&] {
         std::vector<int> rows;
         for (int i = 1; i <= 18 && bottom + i * ls < 500; ++i) rows.push_back(bottom + i * ls);
         return rows;
       }(),
       true},
      {"G in the space over the top line: none", 1, top - ls / 2, {}, true},
      {"D in the space under the bottom line: none", 1, bottom + ls / 2, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    l.m_ghost = CStaffLayout::Ghost{};
    l.m_ghost.mode = c.mode;
    l.m_ghost.at = CPoint(x, c.y);
    Canvas canvas(900, 500);
    paint(canvas);
    EXPECT_EQ(orangeRows(canvas, x - 15, 0, 500), c.guides);
    EXPECT_EQ(orangeRows(canvas, x + 9, 0, 500), c.guides);
    EXPECT_TRUE(orangeRows(canvas, x + 11, 0, 500).empty()) << "the guides end at x + 10";
    const int head = orangeIn(canvas, CRect(x - 14, c.y - ls, x, c.y + ls));
    EXPECT_EQ(head > 10, c.head) << head << " orange points of a head left of the pointer";
  }
  // A mark ghost (the dynamics mark p) at the pointer, and nothing left of the pane.
  l.m_ghost = CStaffLayout::Ghost{};
  l.m_ghost.mode = 2;
  l.m_ghost.markCode = MarkCodeOfKind(13, &l.m_ghost.markText);
  l.m_ghost.at = CPoint(x, top + 7 * ls);
  {
    Canvas canvas(900, 500);
    paint(canvas);
    EXPECT_GT(orangeIn(canvas, CRect(x - 3 * ls, top + 3 * ls, x + 3 * ls, top + 8 * ls)), 10) << "the mark's glyph";
  }
  l.m_ghost.mode = 1;
  l.m_ghost.at = CPoint(-5, top - 2 * ls);
  {
    Canvas canvas(900, 500);
    paint(canvas);
    EXPECT_EQ(orangeIn(canvas, CRect(0, 0, 900, 500)), 0) << "left of the pane";
  }
  // The pen pressed and let go where it was: the note goes in there, the ghost is gone.
  m_pane->SelectTool(1);
  l.m_ghost = CStaffLayout::Ghost{};
  m_pane->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(x + 2, top));
  m_pane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x + 2, top));
  EXPECT_EQ(l.m_ghost.mode, 0);
  std::vector<std::pair<int, int>> notes;
  {
    CDocAccess read(m_staff);
    notes = BlockNotes(m_staff, m_midi, m_block, 0);
  }
  EXPECT_NE(std::find(notes.begin(), notes.end(), std::pair<int, int>{4 * m_q + m_q, 77}), notes.end())
      << "F5 on the top line at beat 2 of measure 2" << ::testing::PrintToString(notes);
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

// A span dragged out with the pen shows from the press to the pointer, whichever way it goes, at
// the press's height: a hairpin across it, or "cresc." at its left end with its line on to the
// right end, in the editing colour and nothing past its ends.
TEST_F(Pointer, ASpanDraggedOutWithThePenShowsFromThePressToThePointer) {
  CStaffLayout& l = m_pane->m_layout;
  const int ls = l.LineSpace(), y = l.StaffTop(0) - l.m_scrollY + 7 * ls;
  const int left = 300, right = 500;
  auto orangeIn = [](Canvas& c, const CRect& box) {
    int n = 0;
    for (int py = std::max<int>(0, box.top); py < std::min<int>(500, box.bottom); ++py)
      for (int px = std::max<int>(0, box.left); px < std::min<int>(900, box.right); ++px)
        n += (c.dc.GetPixel(px, py) & 0xFFFFFF) == kMarkSelected;
    return n;
  };
  struct Case {
    const char* what;
    int kind, pressX, pointerX;
  };
  const Case cases[] = {
      {"a crescendo hairpin dragged right", 1, left, right},
      {"a diminuendo hairpin dragged left", 3, right, left},
      {"cresc. with its line", 0, left, right},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    l.m_ghost = CStaffLayout::Ghost{};
    l.m_ghost.mode = 3;
    l.m_ghost.spanKind = c.kind;
    l.m_ghost.press = CPoint(c.pressX, y);
    l.m_ghost.at = CPoint(c.pointerX, y + 3 * ls);
    Canvas canvas(900, 500);
    {
      CDocAccess read(m_staff);
      l.Paint(&canvas.dc, CRect(0, 0, 900, 500), 900);
    }
    EXPECT_GT(orangeIn(canvas, CRect(left, y - 2 * ls, left + 20, y + 2 * ls)), 2) << "at the left end";
    EXPECT_GT(orangeIn(canvas, CRect(right - 20, y - 2 * ls, right + 1, y + 2 * ls)), 2) << "at the right end";
    EXPECT_EQ(orangeIn(canvas, CRect(right + 3, 0, 900, 500)) + orangeIn(canvas, CRect(0, 0, left - 3, 500)), 0)
        << "nothing past the ends";
  }
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

// The caret's ledger guides: above the staff for a step over it, in the caret's colour 5 pixels
// right of the caret, and drawn a second time they leave the pane as it was without them.
TEST_F(Pointer, TheCaretsLedgerGuidesShowAboveTheStaffAndGoWhenDrawnAgain) {
  CStaffLayout& l = m_pane->m_layout;
  const int ls = l.LineSpace(), top = l.StaffTop(0) - l.m_scrollY;
  const int x = l.TimeToX(6 * m_q) - l.m_scrollX;
  auto paint = [&](Canvas& c, int step) {
    l.m_caretLedgerX = step >= 0 ? x : -1;
    l.m_caretStep = step;
    CDocAccess read(m_staff);
    l.Paint(&c.dc, CRect(0, 0, 900, 500), 900);
  };
  Canvas plain(900, 500), guided(900, 500);
  paint(plain, -1);
  paint(guided, 25);  // two line spaces over the top line
  std::vector<int> rows;
  for (int y = 0; y < 500; ++y)
    if ((guided.dc.GetPixel(x + 5 - 15, y) & 0xFFFFFF) == kCaretColour) rows.push_back(y);
  std::vector<int> want;
  for (int i = 14; i >= 1; --i)
    if (top - i * ls >= 0) want.push_back(top - i * ls);
  EXPECT_EQ(rows, want);
  {
    CDocAccess read(m_staff);
    l.DrawCaretLedgers(&guided.dc);
  }
  EXPECT_EQ(guided.Pixels(), plain.Pixels()) << "drawn twice, the guides are gone";
  l.m_caretLedgerX = l.m_caretStep = -1;
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

// The brush shows the note it will enter at each point it has collected, centred on the point's
// time at the press's step, and its mark at each point; nothing where it has none.
TEST_F(Pointer, TheBrushShowsItsSymbolAtEveryCollectedPoint) {
  CStaffLayout& l = m_pane->m_layout;
  const int ls = l.LineSpace(), top = l.StaffTop(0) - l.m_scrollY;
  const std::vector<int> times = {4 * m_q + m_q, 4 * m_q + 3 * m_q};
  auto xOf = [&](int time) { return l.CalcTimeX(time) - l.m_scrollX; };
  auto orangeIn = [](Canvas& c, const CRect& box) {
    int n = 0;
    for (int py = std::max<int>(0, box.top); py < std::min<int>(500, box.bottom); ++py)
      for (int px = std::max<int>(0, box.left); px < std::min<int>(900, box.right); ++px)
        n += (c.dc.GetPixel(px, py) & 0xFFFFFF) == kMarkSelected;
    return n;
  };
  struct Case {
    const char* what;
    int mode, markKind;
  };
  const Case cases[] = {{"notes", 1, -1}, {"the dynamics mark p", 2, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    l.m_brush = CStaffLayout::BrushPoints{};
    l.m_brush.times = times;
    l.m_brush.press = CPoint(xOf(times[0]), top + 2 * ls);
    l.m_brush.ghost.mode = c.mode;
    if (c.markKind >= 0) l.m_brush.ghost.markCode = MarkCodeOfKind(c.markKind, &l.m_brush.ghost.markText);
    Canvas canvas(900, 500);
    {
      CDocAccess read(m_staff);
      l.Paint(&canvas.dc, CRect(0, 0, 900, 500), 900);
    }
    int total = 0;
    for (int time : times) {
      const int at = orangeIn(canvas, CRect(xOf(time) - 3 * ls, top - 8 * ls, xOf(time) + 3 * ls, top + 6 * ls));
      EXPECT_GT(at, 10) << "at " << time;
      total += at;
    }
    EXPECT_EQ(orangeIn(canvas, CRect(0, 0, 900, 500)), total) << "nowhere else";
  }
  l.m_brush = CStaffLayout::BrushPoints{};
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

// While this pane's notes are dragged their ghosts follow the pointer in the editing colour, each
// the character of its note value (a quarter: the head with its stem) standing on the head it
// stands for carried by the drag: from a head's left half in time alone, from its
// right half in whole staff steps alone, with Ctrl (a copy) both ways; a note not selected shows
// none. The ghosts go when the pointer leaves the pane and when the drag ends.
TEST_F(Pointer, DraggedNotesShowTheirGhostsWhereTheDragTakesThem) {
  CStaffLayout& l = m_pane->m_layout;
  const int ls = l.LineSpace();
  const int dx = l.TimeToX(4 * m_q) - l.TimeToX(0), dy = -2 * ls;  // a measure on, two line spaces up
  const CRect everywhere(0, 0, 900, 500);
  auto paint = [&](Canvas& c) {
    CDocAccess read(m_staff);
    l.SyncSelection();
    l.Paint(&c.dc, everywhere, 900);
  };
  struct Case {
    const char* what;
    bool leftHalf;
    DWORD keys;
    int slack;  // pixels the pointer stands off the step it is nearest
    CPoint carried;
  };
  const Case cases[] = {
      {"left half: in time", true, 0, 0, CPoint(dx, 0)},
      {"right half: in steps", false, 0, 0, CPoint(0, dy)},
      {"Ctrl: a copy both ways", true, MK_CONTROL, 0, CPoint(dx, dy)},
      {"right half, the pointer nearly half a step off: the nearest step", false, 0, ls / 4 - 1, CPoint(0, dy)},
      {"right half, the pointer nearly half a step above", false, 0, 1 - ls / 4, CPoint(0, dy)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Layout();
    m_pane->SelectTool(0);
    const CRect head = HeadRect(0);
    const int x = head.CenterPoint().x + (c.leftHalf ? -2 : 2), y = head.CenterPoint().y;
    std::unique_ptr<CRollHit> hit(m_pane->HitTest(kHitPress, x, y));
    ASSERT_NE(hit, nullptr);
    COleDataSource* source = m_pane->CreateDragSource(hit.get());
    ASSERT_NE(source, nullptr);
    m_pane->SetDragSource(1);
    COleDataObject data;
    data.Attach(source->GetDataObject(), FALSE);
    // The selected head as it shows without a ghost.
    l.m_ghost.at = CPoint(-1, -1);
    Canvas plain(900, 500);
    paint(plain);
    const CRect ink = plain.ColourBox(kMarkSelected, everywhere);
    ASSERT_FALSE(ink.IsRectEmpty()) << "the pressed note is selected";
    m_pane->OnDragOver(&data, MK_LBUTTON | c.keys, x + dx, y + dy + c.slack);
    Canvas ghosted(900, 500);
    paint(ghosted);
    CRect want = ink;
    want.OffsetRect(c.carried);
    const CRect got = ghosted.ColourBox(kMarkSelected, everywhere, &plain);
    EXPECT_EQ(got.left, want.left) << "the ghost's head is the head carried by the drag";
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
    EXPECT_GE(got.top, want.top - 4 * ls) << "its stem rises three and a half spaces from the head's middle";
    EXPECT_LE(got.top, want.top - 3 * ls);
    // Off the pane and back; the drag's end takes the ghost away.
    m_pane->OnDragLeave();
    Canvas left(900, 500);
    paint(left);
    EXPECT_TRUE(left.ColourBox(kMarkSelected, everywhere, &plain).IsRectEmpty()) << "the pointer left the pane";
    m_pane->OnDragOver(&data, MK_LBUTTON | c.keys, x + dx, y + dy);
    m_pane->SetDragSource(0);
    delete source;
    EXPECT_EQ(l.m_ghost.mode, 0);
    Canvas ended(900, 500);
    paint(ended);
    EXPECT_TRUE(ended.ColourBox(kMarkSelected, everywhere, &plain).IsRectEmpty()) << "the drag ended";
  }
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

// On the lower stave of a grand staff the pen's ghost stands at the step under the pointer there:
// a note on one of its lines has no guides, one under it has its guides from the lower stave's
// bottom line down.
TEST_F(Pointer, OnTheLowerStaveTheGhostAndItsGuidesFollowThatStave) {
  CStaffLayout& l = m_pane->m_layout;
  CStaffSetting& s = *l.m_rows[0].setting;
  s.m_byte1 = 1;  // two staves, split at middle C
  s.m_byte8 = 60;
  Layout();
  l.m_curStave = 1;
  const int ls = l.LineSpace();
  const std::vector<CStaffLayout::Stave> staves = l.StaveTops(s, l.StaffTop(0) - l.m_scrollY);
  ASSERT_EQ(staves.size(), 2u);
  const int top = staves[1].top, bottom = top + 4 * ls;
  const int x = l.TimeToX(4 * m_q + m_q) - l.m_scrollX;
  struct Case {
    const char* what;
    int y;
    bool guides;
  };
  const Case cases[] = {
      {"on the lower stave's second line", top + ls, false},
      {"two spaces under it", bottom + 2 * ls, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    l.m_ghost = CStaffLayout::Ghost{};
    l.m_ghost.mode = 1;
    l.m_ghost.at = CPoint(x, c.y);
    Canvas canvas(900, 500);
    {
      CDocAccess read(m_staff);
      l.Paint(&canvas.dc, CRect(0, 0, 900, 500), 900);
    }
    std::vector<int> rows;
    for (int y = 0; y < 500; ++y)
      if ((canvas.dc.GetPixel(x - 15, y) & 0xFFFFFF) == kMarkSelected) rows.push_back(y);
    if (c.guides) {
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(rows.front(), bottom + ls) << "the first guide under the lower stave";
      for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i] - rows[i - 1], ls);
    } else {
      EXPECT_TRUE(rows.empty()) << ::testing::PrintToString(rows);
    }
    const CRect head = canvas.ColourBox(kMarkSelected, CRect(x - 3 * ls, 0, x + 1, 500));
    ASSERT_FALSE(head.IsRectEmpty());
    EXPECT_LE(std::abs((head.top + head.bottom) / 2 - c.y), ls / 2) << "the head at the pointer's step";
  }
  l.m_ghost = CStaffLayout::Ghost{};
  l.m_curStave = 0;
}

// Under an octave line a note is written an octave from where it sounds: the pointer reads, and
// the pen enters, the sounding note, which is then drawn where it was entered.
// A key moved by semitones goes round the circle of keys by its tonic.
TEST(StaffTransposition, AKeyMovesRoundTheCircleByItsTonic) {
  const struct {
    int key, semitones, moved;
  } cases[] = {
      {7, 2, 9},    // C major up a tone: D major
      {7, 1, 2},    // up a semitone: D flat major
      {7, -1, 12},  // down one: B major
      {13, 1, 8},   // F sharp major up one: G major
      {4, -3, 7},   // E flat major down three: C major
      {8, 12, 8},   // an octave: the same key
      {14, 12, 2},  // C sharp major an octave on: its tonic's key, D flat major
      {0, 0, 0},    // no transposition leaves every key
      {14, 0, 14},
      {127, 3, 127},  // no key change stays one
  };
  for (const auto& c : cases)
    EXPECT_EQ(CStaffLayout::TransposeKeyCode(c.key, c.semitones), c.moved) << c.key << " by " << c.semitones;
}

// A track played transposed shows its notes and its key moved on a plain staff or one of two
// staves split by channel (where its transposition is on), and the pointer reads a point back
// into the stored note; a percussion staff and a tablature show theirs as stored.
TEST_F(Pointer, ATransposingStaffShowsItsNotesAndKeyMovedAndThePointerReadsThemBack) {
  CStaffLayout& l = m_pane->m_layout;
  CStaffSetting& s = *m_pane->GetRowSetting(0);
  auto transpose = [&](int semitones, DWORD on) { SetTransposition(m_midi, semitones, on); };
  const int ls = l.LineSpace();
  const int stored = HeadRect(0).CenterPoint().y;  // G4 (67), untransposed
  const struct Case {
    const char* what;
    BYTE kind;
    int semitones;
    DWORD on;
    int shown;  // the transposition the staff shows
  } cases[] = {
      {"a plain staff", 0, 2, 1, 2},
      {"two staves split by channel", 1, 2, 1, 2},
      {"a plain staff down a tone", 0, -2, 1, -2},
      {"the track's transposition off", 0, 2, 0, 0},
      {"a percussion staff", 2, 2, 1, 0},
      {"a tablature", 3, 2, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    transpose(c.semitones, c.on);
    s.m_byte0 = c.kind;
    s.m_byte1 = c.kind == 1 ? 1 : 0;
    Layout();
    int key = 7;
    EXPECT_EQ(l.TransposedKey(0, &key, false), c.shown);
    EXPECT_EQ(key, CStaffLayout::TransposeKeyCode(7, c.shown));
    int back = key;
    EXPECT_EQ(l.TransposedKey(0, &back, true), -c.shown) << "inverted";
    EXPECT_EQ(back, 7) << "the shown key moved back";
    if (c.kind >= 2) continue;
    // G4 written a step higher (A4) up a tone, a step lower (F4) down one.
    const int steps = c.shown > 0 ? 1 : c.shown < 0 ? -1 : 0;
    EXPECT_EQ(HeadRect(0).CenterPoint().y, stored - steps * (ls / 2));
  }
  // Up a tone in C major the staff shows D major: two sharps before the first measure, and a
  // point reads back the stored note of the one it shows in that key.
  transpose(2, 1);
  s.m_byte0 = 0;
  s.m_byte1 = 0;
  Layout();
  Canvas canvas(900, 500);
  const int topLine = l.StaffTop(0) - l.m_scrollY;
  {
    CDocAccess read(m_staff);
    EXPECT_EQ(l.DrawKeyAt(&canvas.dc, 0, topLine, 0, s), 14) << "F sharp and C sharp";
  }
  auto xOf = [&](int time) { return l.TimeToX(time) - l.m_scrollX; };
  const struct Point {
    const char* what;
    int y;
    int inKey, pen, natural, sharp;
  } points[] = {
      {"the top line: F sharp shown, E stored", topLine, 76, 76, 75, 77},
      {"the third space: C sharp shown, B stored", topLine + ls + ls / 2, 71, 71, 70, 72},
      {"the middle line: B shown, A stored", topLine + 2 * ls, 69, 69, 69, 70},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(p.what);
    CDocAccess read(m_staff);
    EXPECT_EQ(l.PitchAtPointInKey(xOf(m_q), p.y), p.inKey);
    EXPECT_EQ(l.PenPitchAtPoint(xOf(m_q), p.y, 255), p.pen);
    EXPECT_EQ(l.PenPitchAtPoint(xOf(m_q), p.y, 1), p.natural) << "the palette's natural";
    EXPECT_EQ(l.PenPitchAtPoint(xOf(m_q), p.y, 0), p.sharp) << "the palette's sharp";
  }
  // The pen's note goes in stored a tone below where it is drawn.
  POSITION event = nullptr;
  {
    CDocAccess read(m_staff);
    ASSERT_EQ(l.InsertNoteAt(xOf(4 * m_q), topLine + 2 * ls, m_q, 100, 255, &event), 0u);
  }
  {
    CDocAccess read(m_staff);
    tagMPEVENT e{};
    ASSERT_TRUE(m_staff->GetEventEx(m_midi, m_block, event, &e, 0x203F0FFF));
    EXPECT_EQ(e.bytes[0], 69);
    ClearEventRecord(&e);
  }
  Layout();
  EXPECT_LE(std::abs(HeadRect(4 * m_q).CenterPoint().y - (topLine + 2 * ls)), ls / 4) << "drawn where it was entered";
}

// The key and time dialog on a staff a tone up shows the key the staff shows, D major in C major;
// a key chosen there goes to the song a tone down; the shown key left as it was writes none.
TEST_F(Pointer, ATransposingStaffsKeyDialogShowsItsKeyAndStoresTheEnteredOneMovedBack) {
  ClearConductor();
  AddMeta(0, {0x59, 0, 0});
  SetTransposition(m_midi, 2, 1);
  Layout();
  auto keys = [&] {
    std::vector<std::pair<int, int>> out;  // time, sharps (negative: flats)
    for (POSITION p = m_doc->GetFirstEventPosition(m_conductor, m_conductorBlock); p;) {
      SongEventData e;
      if (!m_doc->GetNextEvent(m_conductor, m_conductorBlock, &p, &e, FALSE)) break;
      if (e.kind == MPEVENT_META && e.data && e.size >= 3 && e.data[0] == 0x59)
        out.emplace_back(e.time, static_cast<signed char>(e.data[1]));
    }
    return out;
  };
  const struct Case {
    const char* what;
    int chosen;  // the key chosen in the dialog, -1 none
    int shown;
    std::vector<std::pair<int, int>> stored;
  } cases[] = {
      {"the shown key kept", -1, 9, {{0, 0}}},
      {"A major chosen: G major stored", 10, 9, {{0, 1}}},
  };
  shell::test::DialogScript<CDialog> dialogs;
  AfxAddModalListener(&shell::test::DialogScript<CDialog>::OnModal, &dialogs);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int shown = -1;
    dialogs.script = [&](CDialog& dialog) {
      auto* keyTime = dynamic_cast<CKeyTimeSigDlg*>(&dialog);
      if (!keyTime) return dialog.EndDialog(IDCANCEL);
      shown = static_cast<CComboBox*>(dialog.GetDlgItem(IDC_KEY))->GetCurSel();
      if (c.chosen >= 0) static_cast<CComboBox*>(dialog.GetDlgItem(IDC_KEY))->SetCurSel(c.chosen);
      dialog.SendMessage(WM_COMMAND, IDOK, 0);
    };
    m_pane->OpenKeyTimeDialog();
    Layout();
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(keys(), c.stored);
  }
  AfxRemoveModalListener(&shell::test::DialogScript<CDialog>::OnModal, &dialogs);
}

// A note moved by staff steps, with Ctrl and the cursor keys or dragged by its right half, goes
// to the next step the staff shows it on in the key the staff shows, and is stored moved back by
// the track's transposition: a note shown on another step than its stored one's, or spelled
// with a flat, leaves its step.
TEST_F(Pointer, ANoteMovedByStaffStepsStepsOnTheStaffAsItIsShown) {
  CStaffLayout& l = m_pane->m_layout;
  ClearConductor();
  AddMeta(0, {0x59, 0, 0});
  const int ls = l.LineSpace(), at = 4 * m_q;
  const struct Case {
    const char* what;
    int transpose, stored, rows;  // rows down, negative up
    bool drag;
    int moved;
  } cases[] = {
      {"up a tone, E flat shown F: a step up, G shown", 2, 63, -1, false, 65},
      {"up a tone, B flat shown C: a step down, B shown", 2, 70, 1, false, 69},
      {"up a tone, E shown F sharp: a step up, G shown", 2, 64, -1, false, 65},
      {"down a minor third, A flat shown F: a step up, G sharp shown", -3, 68, -1, false, 71},
      {"untransposed, E flat on E's step: a step up, F", 0, 63, -1, false, 65},
      {"up a tone, dragged: E flat shown F, two steps up, A shown", 2, 63, -2, true, 67},
      {"down a minor third, dragged: A flat shown F, a step down, E shown", -3, 68, 1, true, 67},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrackData d;
    m_doc->GetTrackData(m_midi, &d);
    d.transpose = c.transpose;
    d.transposeOn = 1;
    ASSERT_TRUE(m_doc->BeginUndo("transpose"));
    m_doc->SetTrackData(m_midi, &d, TRUE);
    m_doc->EndUndo(TRUE);
    AddNotesTo(m_midi, m_block, {{at, c.stored, m_q}});
    const int undo = m_doc->GetUndoIndex();
    Layout();
    m_pane->SelectTool(0);
    const CRect head = HeadRect(at);
    int row = 0;
    {
      CDocAccess read(m_staff);
      row = l.StepAtPoint(head.CenterPoint().x, head.top + ls / 2, true);
    }
    if (c.drag) {
      const int x = head.CenterPoint().x + 2, y = head.CenterPoint().y;
      PaneNoteDrag drag(m_pane.get(), x, y);
      ASSERT_TRUE(drag.Started());
      EXPECT_TRUE(m_pane->OnDrop(&drag.data, DROPEFFECT_MOVE, x, y + c.rows * (ls / 2)));
    } else {
      m_pane->SetCursor({at, row, 0});
      m_pane->SelectAtCursorTime(row);
      m_pane->SetCursor({at, row + c.rows, 0});
      m_pane->MoveSelectionWithCursor(at, row);
    }
    EXPECT_EQ(BlockNotes(m_staff, m_midi, m_block, 0),
              (std::vector<std::pair<int, int>>{{0, 67}, {2 * m_q, 71}, {at, c.moved}}));
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "one step";
    Layout();
    EXPECT_EQ(HeadRect(at).top, head.top + c.rows * (ls / 2)) << "drawn the steps away";
    // The move and the note go again.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(m_doc->Undo());
    m_staff->ClearEventSelection();
  }
}

// The pen reads the key of the grid time its note goes in at: a point just before a key change
// that snaps onto it takes the new key; with the grid off, or further off, the key before it.
TEST_F(Pointer, ThePensPitchTakesTheKeyOfTheGridTimeUnderThePointer) {
  const int bar = 4 * m_q;
  AddMeta(bar, {0x59, 1, 0});  // G major from the second measure
  Layout();
  CStaffLayout& l = m_pane->m_layout;
  const int topLine = l.StaffTop(0) - l.m_scrollY;  // F: sharp in G major
  const int grid = m_pane->GetGridTicks(bar);
  ASSERT_GE(grid, 4 * l.m_zoom) << "a grid some pixels wide";
  auto xOf = [&](int time) { return l.TimeToX(time) - l.m_scrollX; };
  const WORD gridOn = m_pane->m_grid;
  const struct {
    const char* what;
    int time;
    bool gridOff;
    int pitch, natural;
  } cases[] = {
      {"just before the change, snapped onto it", bar - 2 * l.m_zoom, false, 78, 77},
      {"the same with the grid off", bar - 2 * l.m_zoom, true, 77, 77},
      {"most of a grid before the change", bar - grid + 2 * l.m_zoom, false, 77, 77},
      {"past the change", bar + grid, false, 78, 77},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_pane->m_grid = c.gridOff ? static_cast<WORD>(gridOn | 0x8000) : gridOn;
    CDocAccess read(m_staff);
    EXPECT_EQ(l.PenPitchAtPoint(xOf(c.time), topLine, 255), c.pitch);
    EXPECT_EQ(l.PenPitchAtPoint(xOf(c.time), topLine, 1), c.natural) << "the palette's natural";
    EXPECT_EQ(l.PenPitchAtPoint(xOf(c.time), topLine, 2), c.pitch - 1) << "the palette's flat";
  }
  m_pane->m_grid = gridOn;
}

// The keyboard cursor's caret is made once, at the cursor, whose time comes up to the pane's
// left edge when it lies before it; it keeps its time and row across a scroll and goes when the
// cursor is hidden.
TEST_F(Pointer, TheCursorsCaretShowsOnceFromTheLeftEdgeOnAndFollowsAScroll) {
  Layout();
  CStaffLayout& l = m_pane->m_layout;
  const int bar = 4 * m_q;
  m_pane->ScrollBy(l.TimeToX(2 * bar) - m_pane->m_originX, 0);
  const int left = m_pane->XToTime(m_pane->m_originX);
  ASSERT_GT(left, bar) << "scrolled into the song";
  auto caretAtCursor = [&] {
    CPoint want, got;
    m_pane->GetCursorPoint(&want);
    return ::GetCaretPos(&got) && got == want;
  };
  const struct {
    const char* what;
    int time;
    int shown;
  } cases[] = {
      {"a cursor before the left edge", 0, left},
      {"a cursor inside the view", left + bar, left + bar},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_pane->SetCursor({c.time, 45, 0});
    m_pane->ShowCursor(TRUE);
    EXPECT_EQ(m_pane->GetCursor().time, c.shown);
    EXPECT_EQ(m_pane->GetCursor().row, 45);
    EXPECT_TRUE(m_pane->GetCursor().shown);
    EXPECT_TRUE(caretAtCursor());
    // Shown again: the caret stays the one it was, at the same time.
    m_pane->SetCursor({0, 45, 1});
    m_pane->ShowCursor(TRUE);
    EXPECT_EQ(m_pane->GetCursor().time, 0) << "an existing caret is not made again";
    m_pane->SetCursor({c.shown, 45, 1});
    // A scroll moves the caret with the time it stands at.
    m_pane->ScrollBy(-l.TimeToX(bar / 2) + l.TimeToX(0), 0);
    EXPECT_EQ(m_pane->GetCursor().time, c.shown);
    EXPECT_TRUE(caretAtCursor()) << "after the scroll";
    m_pane->ScrollBy(l.TimeToX(bar / 2) - l.TimeToX(0), 0);
    m_pane->ShowCursor(FALSE);
    EXPECT_FALSE(m_pane->GetCursor().shown);
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(::GetGUIThreadInfo(0, &info));
    EXPECT_EQ(info.hwndCaret, nullptr) << "the caret is gone";
  }
}

TEST_F(Pointer, UnderAnOctaveLineThePointerReadsAndThePenEntersTheSoundingNote) {
  const int bar = 4 * m_q;
  UINT text = 0;
  ASSERT_EQ(MarkCodeOfKind(18, &text), 25) << "the score data's octave-up line";
  ASSERT_EQ(MarkCodeOfKind(19, &text), 26);
  for (const auto& [kind, from] : {std::pair<BYTE, int>{18, bar}, {19, 3 * bar}}) {
    SCOREMARKRECORD r{};
    r.kind = kind;
    r.value1 = r.value2 = 79;
    r.time = from;
    r.length = static_cast<DWORD>(bar);
    ASSERT_TRUE(m_staff->BeginEdit(u"octave"));
    EXPECT_TRUE(m_staff->AddScoreMark(m_midi, m_block, r, nullptr));
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
  }
  Layout();
  CStaffLayout& l = m_pane->m_layout;
  const int topLine = l.StaffTop(0) - l.m_scrollY;  // F above middle C's octave: 77
  auto xOf = [&](int time) { return l.TimeToX(time) - l.m_scrollX; };
  const struct {
    const char* what;
    int time, pitch;
  } cases[] = {
      {"outside the lines", m_q, 77},
      {"under the octave-up line", bar + m_q, 89},
      {"under the octave-down line", 3 * bar + m_q, 65},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CDocAccess read(m_staff);
    EXPECT_EQ(l.PitchAtPointInKey(xOf(c.time), topLine), c.pitch);
    EXPECT_EQ(l.PenPitchAtPoint(xOf(c.time), topLine, 255), c.pitch);
    EXPECT_EQ(l.PenPitchAtPoint(xOf(c.time), topLine, 0), c.pitch + 1) << "with the palette's sharp";
  }
  // The pen's note under the octave-up line sounds 89 and is drawn on the top line.
  POSITION event = nullptr;
  {
    CDocAccess read(m_staff);
    ASSERT_EQ(l.InsertNoteAt(xOf(bar + 2 * m_q), topLine, m_q, 100, 255, &event), 0u);
  }
  ASSERT_NE(event, nullptr);
  {
    CDocAccess read(m_staff);
    tagMPEVENT e{};
    ASSERT_TRUE(m_staff->GetEventEx(m_midi, m_block, event, &e, 0x203F0FFF));
    EXPECT_EQ(e.bytes[0], 89);
    ClearEventRecord(&e);
  }
  Layout();
  const CRect head = HeadRect(bar + 2 * m_q);
  EXPECT_LE(std::abs(head.CenterPoint().y - topLine), l.LineSpace() / 4) << "on the top line where it was entered";
}

}  // namespace
}  // namespace zep::staff::test
