// The staff pane's selected marks on a real song with the score data: a press of the arrow on a
// staff mark selects it (Ctrl adds it or takes it out), the selection is drawn in its colour,
// Delete removes the selected marks in one undoable step, and Score Articulation hands the first
// selected mark to the score data's articulation generators.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Dialog.h"
#include "plugins/staff/notation/Marks.h"
#include "plugins/staff/plugin/MasterMarks.h"
#include "plugins/staff/tests/StaffCanvas.h"
#include "plugins/staff/tests/PaneGestures.h"
#include "plugins/staff/tests/StaffHostFixture.h"
#include "plugins/staff/window/StaffEditWnd.h"
#include "plugins/staff/window/TrackNotes.h"
#include "testing/ToolCheck.h"
#include "platform/com/storage/Storage.h"

namespace zep::staff::test {
namespace {

// The score data's kinds of the marks used here.
constexpr BYTE kCrescendo = 0, kForte = 7, kText = 23;

class MarkSelection : public ConnectedStaffTest {
 protected:
  void SetUp() override {
    ConnectedStaffTest::SetUp();
    if (HasFatalFailure()) return;
    ClearConductor();
    STAFFINFORECORD info{};
    ASSERT_TRUE(m_staff->GetStaffInfo(m_midi, &info));
    FreeStaffInfoNames(info);
    m_bar = 4 * m_q;
    m_block = AddBlock(m_midi, 0, 8 * m_bar);
    AddNotesTo(m_midi, m_block, {{0, 67, m_q}, {m_bar, 67, m_q}, {2 * m_bar, 71, m_q}, {3 * m_bar, 72, m_q}});
    m_pane = std::make_unique<CStaffEditWnd>(m_staff);
    ASSERT_TRUE(m_pane->CreateEx(0, nullptr, "staff pane", WS_POPUP, 0, 0, 1200, 500, nullptr, nullptr));
    m_pane->SetShownTracks({m_midi});
    m_pane->m_layout.m_curRow = 0;
    m_pane->m_layout.m_curBlock = m_block;
  }
  void TearDown() override {
    if (m_pane && m_pane->GetSafeHwnd()) m_pane->DestroyWindow();
    m_pane.reset();
    ConnectedStaffTest::TearDown();
  }
  void AddMark(BYTE kind, int time, DWORD length = 0, const char* text = nullptr, BYTE placement = 0) {
    SCOREMARKRECORD r{};
    r.kind = kind;
    r.display1 = placement;
    r.value1 = r.value2 = 79;  // above the staff
    r.time = time;
    r.length = length;
    AddScoreMarkTo(m_midi, m_block, r, text);
  }
  // Measures 9 to 16: a block linking the first.
  POSITION AddLinkBlock() { return AddLink(m_midi, m_block, 8 * m_bar, 16 * m_bar); }
  // Laid out and painted into the canvas: the paint places the symbols.
  void Paint(Canvas& canvas) {
    CDocAccess read(m_staff);
    m_pane->m_layout.RebuildTables();
    m_pane->m_layout.Rebuild(canvas.w);
    canvas.Clear();
    m_pane->m_layout.Paint(&canvas.dc, CRect(0, 0, canvas.w, canvas.h), canvas.w);
  }
  // The laid-out staff mark of a code, with its box.
  CRect MarkBox(int code) {
    for (POSITION p = m_pane->m_layout.m_rows[0].line->m_marks.m_marks.GetHeadPosition(); p;) {
      auto* m = static_cast<CMark*>(m_pane->m_layout.m_rows[0].line->m_marks.m_marks.GetNext(p));
      if (m->m_glyph == code && !m->m_rect.IsRectEmpty()) return m->m_rect;
    }
    ADD_FAILURE() << "no mark drawn of code " << code;
    return CRect();
  }
  // A press at `at` released at `to` (the pointer there): the release waits in the queue for a
  // drag the press may start.
  void Drag(CPoint at, CPoint to, bool ctrl = false) {
    const WPARAM flags = MK_LBUTTON | (ctrl ? MK_CONTROL : 0);
    CPoint screen = to;
    m_pane->ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    m_pane->PostMessage(WM_LBUTTONUP, flags & ~MK_LBUTTON, MAKELPARAM(to.x, to.y));
    m_pane->SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(at.x, at.y));
    Settle();
  }
  void Click(CPoint at, bool ctrl) { Drag(at, at, ctrl); }
  void Press(const CRect& box, bool ctrl) {
    CStaffLayout::MarkItem item;
    EXPECT_TRUE(m_pane->m_layout.MarkAtPoint(box.CenterPoint().x, box.CenterPoint().y, &item)) << "no mark at its box";
    Click(box.CenterPoint(), ctrl);
  }
  std::vector<int> SelectedCodes() {
    std::vector<int> codes;
    for (const CStaffLayout::MarkItem& m : m_pane->m_layout.m_markItems) codes.push_back(m.kind);
    return codes;
  }
  // The track's score marks: kind, song time, key, length, in the score data's order.
  struct Record {
    int kind, time, key, length;
    bool operator==(const Record&) const = default;
  };
  std::vector<Record> ScoreMarks(POSITION track = nullptr) {
    if (!track) track = m_midi;
    CDocAccess read(m_staff);
    std::vector<Record> marks;
    ForEachScoreMark(m_staff, track, [&](int, const SCOREMARKRECORD& r, int time) {
      marks.push_back({r.kind, time, r.value1, static_cast<int>(r.length)});
    });
    return marks;
  }
  // The kinds of the track's score marks, in the score data's order.
  std::vector<int> ScoreMarkKinds() {
    CDocAccess read(m_staff);
    std::vector<int> kinds;
    ForEachScoreMark(m_staff, m_midi, [&](int, const SCOREMARKRECORD& r, int) { kinds.push_back(r.kind); });
    return kinds;
  }
  std::string UndoName() {
    std::string name;
    EXPECT_TRUE(m_doc->GetUndoName(&name));
    return name;
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) {
      AfxProcessEvents(10);
      AfxPumpPending();
    }
  }
  // The track's notes (the selected ones alone) by time and key, in time order.
  std::vector<std::pair<int, int>> SongNotes(bool selectedOnly) {
    std::vector<std::pair<int, int>> out;
    CDocAccess read(m_staff);
    for (const TrackNote& n : NotesOf(m_staff, m_midi))
      if (n.selected || !selectedOnly) out.emplace_back(n.time, n.key);
    std::sort(out.begin(), out.end());
    return out;
  }

  // The track's note at a song time selected in the song.
  void SelectNoteAt(int time) {
    CDocAccess read(m_staff);
    CDocEdit edit(m_staff, "");
    for (const TrackNote& n : NotesOf(m_staff, m_midi))
      if (n.time == time) {
        POSITION event = n.event;
        ASSERT_TRUE(m_staff->MarkEvent(m_midi, n.block, &event));
      }
  }
  // The laid-out head of the note at a song time; empty when there is none.
  CRect HeadBox(int time) {
    CRect box;
    for (auto& bar : m_pane->m_layout.m_rows[0].line->m_bars)
      if (bar.built)
        for (const CSymHead* h : bar.built->Work())
          if (h->m_absTime == time) box = h->m_rect;
    return box;
  }

  // A forte at the start, a crescendo a measure long from measure 2, a forte at measure 4.
  void AddFortesAroundACrescendo() {
    AddMark(kForte, 0);
    AddMark(kCrescendo, m_bar, m_bar);
    AddMark(kForte, 3 * m_bar);
  }

  int m_bar = 1920;
  POSITION m_block = nullptr;
  std::unique_ptr<CStaffEditWnd> m_pane;
};

// The forte's code 22, the crescendo's 158, a text's 162.
constexpr int kForteCode = 22, kCrescendoCode = 158, kTextCode = 162;

// Select All, Following and Before take the current staff's marks of the score data by their
// time as they take its notes, each selected as a mark of the score data and drawn so.
TEST_F(MarkSelection, SelectingByPositionTakesTheMarksToo) {
  AddFortesAroundACrescendo();
  UINT text = 0;
  const int forte = MarkCodeOfKind(kForte, &text), crescendo = MarkCodeOfKind(kCrescendo, &text);
  ASSERT_NE(forte, 0);
  const struct {
    const char* what;
    int mode, time;
    std::vector<int> codes;
  } cases[] = {
      {"All", 0, 0, {forte, crescendo, forte}},
      {"Following", 2, m_bar, {crescendo, forte}},
      {"Before", 1, m_bar, {forte}},
      {"Following the last", 2, 3 * m_bar + 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      CDocAccess read(m_staff);
      m_pane->m_layout.SelectNotes(c.mode, c.time);
    }
    std::vector<int> got = SelectedCodes(), want = c.codes;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    for (const CStaffLayout::MarkItem& m : m_pane->m_layout.m_markItems) {
      EXPECT_EQ(m.markClass, 5);
      EXPECT_EQ(m.track, m_midi);
      EXPECT_EQ(m.block, m_block);
    }
  }
  // Drawn selected: the paint finds the selected marks by what they name.
  {
    CDocAccess read(m_staff);
    m_pane->m_layout.SelectNotes(0, 0);
  }
  Canvas canvas(1200, 500);
  Paint(canvas);
  EXPECT_FALSE(canvas.ColourBox(kMarkSelected, MarkBox(forte)).IsRectEmpty()) << "the selected forte in its colour";
}

// Select Invert changes over the current staff's marks of the score data as it does its notes:
// the marks not selected are, the selected ones leave.
TEST_F(MarkSelection, InvertingTheSelectionChangesOverTheMarksToo) {
  AddFortesAroundACrescendo();
  const int forte = kForteCode, crescendo = kCrescendoCode;
  const auto sorted = [](std::vector<int> codes) {
    std::sort(codes.begin(), codes.end());
    return codes;
  };
  {
    CDocAccess read(m_staff);
    m_pane->m_layout.SelectNotes(1, m_bar);  // the first forte
  }
  ASSERT_EQ(SelectedCodes(), std::vector<int>{forte});
  const struct {
    const char* what;
    std::vector<int> codes;
  } steps[] = {
      {"the first forte selected: the other two", {forte, crescendo}},
      {"again: the first forte alone", {forte}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    {
      CDocAccess read(m_staff);
      m_pane->m_layout.InvertSelection();
    }
    EXPECT_EQ(sorted(SelectedCodes()), sorted(s.codes));
  }
  m_pane->m_layout.DeselectMarks();
  {
    CDocAccess read(m_staff);
    m_pane->m_layout.InvertSelection();
  }
  EXPECT_EQ(sorted(SelectedCodes()), sorted({forte, crescendo, forte})) << "nothing selected: every mark";
}

// A band takes the staff's marks of its stretch whose drawing reaches into its height, a
// crescendo by its span, and nothing of the marks selected before it.
TEST_F(MarkSelection, ABandTakesTheMarksOfItsStretchAndHeight) {
  AddFortesAroundACrescendo();
  Canvas canvas(1200, 500);
  Paint(canvas);
  const CRect forte = MarkBox(kForteCode), cresc = MarkBox(kCrescendoCode);
  ASSERT_FALSE(forte.IsRectEmpty());
  ASSERT_FALSE(cresc.IsRectEmpty());
  const int top = std::min(forte.top, cresc.top) - 2, bottom = std::max(forte.bottom, cresc.bottom) + 2;
  const struct {
    const char* what;
    int from, to, top, bottom;
    std::vector<int> codes;
  } bands[] = {
      {"measure 1", 0, m_bar, top, bottom, {kForteCode}},
      {"measures 1 and 2", 0, 2 * m_bar, top, bottom, {kForteCode, kCrescendoCode}},
      {"the crescendo's second half", m_bar + m_bar / 2, 2 * m_bar, top, bottom, {kCrescendoCode}},
      {"measure 1 above the marks", 0, m_bar, top - 200, top - 150, {}},
      {"up to the first forte's time", 0, 0, top, bottom, {}},
  };
  for (const auto& b : bands) {
    SCOPED_TRACE(b.what);
    {
      CDocAccess read(m_staff);
      m_pane->m_layout.SelectNotes(1, 4 * m_bar);  // every mark first: the band starts afresh
      m_pane->m_layout.SelectRange(b.from, b.to, b.top, b.bottom);
    }
    std::vector<int> got = SelectedCodes(), want = b.codes;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
}

TEST_F(MarkSelection, APressSelectsTheMarkAndCtrlAddsOrTakesOut) {
  AddMark(kForte, m_bar);
  AddMark(kCrescendo, 2 * m_bar, static_cast<DWORD>(m_bar));
  Canvas canvas(1200, 500);
  Paint(canvas);
  const CRect forte = MarkBox(kForteCode), cresc = MarkBox(kCrescendoCode);
  struct Step {
    const char* what;
    CRect box;
    bool ctrl;
    std::vector<int> selected;
  };
  const Step steps[] = {
      {"a press selects the mark", forte, false, {kForteCode}},
      {"Ctrl adds another", cresc, true, {kForteCode, kCrescendoCode}},
      {"Ctrl on a selected mark takes it out", forte, true, {kCrescendoCode}},
      {"a plain press makes the mark the only one", forte, false, {kForteCode}},
      {"a press on a selected mark keeps the selection", forte, false, {kForteCode}},
  };
  for (const Step& s : steps) {
    Press(s.box, s.ctrl);
    EXPECT_EQ(SelectedCodes(), s.selected) << s.what;
  }
  // The selected mark is drawn in the selection colour, the other not.
  Paint(canvas);
  auto orange = [&](const CRect& box) {
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) n += (canvas.dc.GetPixel(x, y) & 0xFFFFFF) == kMarkSelected;
    return n;
  };
  EXPECT_GT(orange(forte), 0);
  EXPECT_EQ(orange(cresc), 0);
  EXPECT_TRUE(m_pane->HasMarkSelection());
  // A press on empty space leaves no mark selected.
  Click(CPoint(1100, 480), false);
  EXPECT_TRUE(SelectedCodes().empty());
}

// The Same commands from a selected score mark: Same Type and Same Event take the marks of its
// code and type, Same Location those at its time, Same Channel with only a mark selected the
// notes and marks of its channel; the notes stay out of the others without a selected note.
TEST_F(MarkSelection, TheSameCommandsFromASelectedMarkSelectItsLikes) {
  AddMark(kForte, m_bar);
  AddMark(kCrescendo, 2 * m_bar, static_cast<DWORD>(m_bar));
  AddMark(kForte, 3 * m_bar);
  AddMark(kText, m_bar, 0, "dolce");
  Canvas canvas(1200, 500);
  struct Case {
    const char* what;
    int rule;
    std::vector<int> codes;
    size_t notes;
  };
  const Case cases[] = {
      {"Same Type: both fortes", 0, {kForteCode, kForteCode}, 0},
      {"Same Event: the type, both fortes", 1, {kForteCode, kForteCode}, 0},
      {"Same Channel: every mark and note of its channel", 2, {kForteCode, kForteCode, kCrescendoCode, kTextCode}, 4},
      {"Same Location: the forte and the text of its time", 3, {kForteCode, kTextCode}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Paint(canvas);
    CStaffLayout& l = m_pane->m_layout;
    const CRect forte = MarkBox(kForteCode);
    CStaffLayout::MarkItem item;
    ASSERT_TRUE(l.MarkAtPoint(forte.CenterPoint().x, forte.CenterPoint().y, &item));
    ASSERT_TRUE(m_staff->BeginEdit(u""));
    m_staff->ClearEventSelection();
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
    l.SelectMark(item, false);
    {
      CDocAccess read(m_staff);
      EXPECT_TRUE(l.HasSameReference());
    }
    EXPECT_TRUE(l.SelectSame(c.rule));
    std::vector<int> codes = SelectedCodes();
    std::sort(codes.begin(), codes.end());
    std::vector<int> want = c.codes;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(codes, want);
    CDocAccess read(m_staff);
    const std::vector<TrackNote> notes = NotesOf(m_staff, m_midi);
    EXPECT_EQ(static_cast<size_t>(std::count_if(notes.begin(), notes.end(), [](const TrackNote& n) { return n.selected; })),
              c.notes);
  }
}

TEST_F(MarkSelection, DeleteRemovesTheSelectedMarksInOneUndoableStep) {
  AddMark(kForte, m_bar);
  AddMark(kCrescendo, 2 * m_bar, static_cast<DWORD>(m_bar));
  AddMark(kText, 3 * m_bar, 0, "dolce");
  const std::vector<int> all = ScoreMarkKinds();
  ASSERT_EQ(all.size(), 3u);
  Canvas canvas(1200, 500);
  Paint(canvas);
  Press(MarkBox(kForteCode), false);
  Press(MarkBox(kTextCode), true);
  const int undo = m_doc->GetUndoIndex();
  m_pane->DeleteSelection();
  Settle();
  EXPECT_EQ(ScoreMarkKinds(), std::vector<int>{kCrescendo});
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "one step";
  EXPECT_EQ(UndoName(), "Delete event");
  EXPECT_FALSE(m_pane->HasMarkSelection());
  ASSERT_TRUE(m_doc->Undo());
  Settle();
  EXPECT_EQ(ScoreMarkKinds().size(), 3u) << "undo brings both back";
}

// Delete takes the selected notes of the shown staffs and every selected event of the current
// block; events selected elsewhere in the song, a track not shown or another block's controller,
// stay.
TEST_F(MarkSelection, DeleteLeavesEventsSelectedOutsideTheStaffsAndTheCurrentBlock) {
  const POSITION later = AddBlock(m_midi, 8 * m_bar, 16 * m_bar);
  const POSITION hidden = AddBlock(m_midi2, 0, 8 * m_bar);
  ASSERT_TRUE(later && hidden);
  AddNotesTo(m_midi, later, {{9 * m_bar, 60, m_q}});
  AddNotesTo(m_midi2, hidden, {{m_bar, 48, m_q}});
  AddEventsAt(m_block, {{MPEVENT_CONTROL, m_bar}});
  AddEventsAt(later, {{MPEVENT_CONTROL, 9 * m_bar}});
  // What is left of a track: its events' kinds and times.
  const auto events = [&](POSITION track, POSITION block) {
    std::vector<std::pair<DWORD, int>> out;
    for (POSITION p = m_doc->GetFirstEventPosition(track, block); p;) {
      SongEventData d;
      if (!m_doc->GetNextEvent(track, block, &p, &d, FALSE)) break;
      out.emplace_back(d.kind, static_cast<int>(d.time));
    }
    return out;
  };
  for (const auto& [track, block] : {std::pair{m_midi, m_block}, {m_midi, later}, {m_midi2, hidden}})
    for (POSITION p = m_doc->GetFirstEventPosition(track, block); p;) {
      const POSITION at = p;
      SongEventData d;
      if (!m_doc->GetNextEvent(track, block, &p, &d, FALSE)) break;
      m_doc->SelectEvent(track, block, at);
    }
  Settle();
  const int undo = m_doc->GetUndoIndex();
  m_pane->DeleteSelection();
  Settle();
  EXPECT_EQ(events(m_midi, m_block), (std::vector<std::pair<DWORD, int>>{})) << "the current block";
  EXPECT_EQ(events(m_midi, later), (std::vector<std::pair<DWORD, int>>{{MPEVENT_CONTROL, 9 * m_bar}}))
      << "another block keeps its controller";
  EXPECT_EQ(events(m_midi2, hidden), (std::vector<std::pair<DWORD, int>>{{MPEVENT_NOTE, m_bar}})) << "a track not shown";
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "one step";
}

// Expand to MIDI is offered for a selected mark of the score data unless it is of a kind the
// score data keeps as notation only (hairpins, partial repeats, conductor marks, slurs, texts,
// clef changes), and the command expands the selected ones it is offered for.
TEST_F(MarkSelection, ExpandToMidiTakesTheSelectedMarksOfTheKindsTheScoreDataExpands) {
  const struct {
    int markClass, kind;
    bool enabled;
  } cases[] = {
      {5, kForteCode, true},       {5, kCrescendoCode, true}, {5, 24, true},  {5, 25, false}, {5, 28, false},
      {5, 29, true},               {5, 31, true},             {5, 32, false}, {5, 42, false}, {5, 43, true},
      {5, 95, true},               {5, 96, false},            {5, 114, false}, {5, 115, true}, {5, 154, true},
      {5, 155, false},             {5, 157, false},           {5, 160, true}, {5, kTextCode, false},
      {5, 161, false},             {5, 165, false},           {5, 166, true}, {5, 167, false}, {5, 170, false},
      {5, 171, true},              {6, kForteCode, false},    {2, kForteCode, false},
  };
  int checked = 0;
  EXPECT_FALSE(m_pane->IsEditCommandEnabled(ID_EXPAND_TO_MIDI, &checked)) << "nothing selected";
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "class " << c.markClass << ", code " << c.kind);
    CStaffLayout::MarkItem item;
    item.track = m_midi;
    item.block = m_block;
    item.art = 0;
    item.index = 0;
    item.markClass = c.markClass;
    item.kind = c.kind;
    m_pane->m_layout.SelectMark(item, false);
    EXPECT_EQ(m_pane->IsEditCommandEnabled(ID_EXPAND_TO_MIDI, &checked) != FALSE, c.enabled);
    // Any selected mark of the score data is one the view counts, whatever its kind.
    EXPECT_EQ(m_pane->HasNoExpandableSelection() != FALSE, c.markClass != 5);
  }
  m_pane->m_layout.DeselectMarks();
  EXPECT_TRUE(m_pane->HasNoExpandableSelection()) << "nothing selected";
  {
    // A host note selected, of no score data: not expandable, but counted all the same.
    CDocEdit edit(m_staff, "");
    POSITION note = m_doc->GetFirstEventPosition(m_midi, m_block);
    ASSERT_TRUE(m_staff->MarkEvent(m_midi, m_block, &note));
  }
  EXPECT_FALSE(m_pane->IsEditCommandEnabled(ID_EXPAND_TO_MIDI, &checked));
  EXPECT_FALSE(m_pane->HasNoExpandableSelection()) << "a selected note";
  {
    CDocEdit edit(m_staff, "");
    m_staff->ClearEventSelection();
  }
  EXPECT_TRUE(m_pane->HasNoExpandableSelection());

  // A forte and a text selected: the forte is expanded, the text stays the score data's mark.
  AddMark(kForte, m_bar);
  AddMark(kText, 3 * m_bar, 0, "dolce");
  Canvas canvas(1200, 500);
  Paint(canvas);
  Press(MarkBox(kTextCode), false);
  EXPECT_FALSE(m_pane->IsEditCommandEnabled(ID_EXPAND_TO_MIDI, &checked)) << "a text alone";
  EXPECT_FALSE(m_pane->HasNoExpandableSelection()) << "a text is a mark of the score data";
  Press(MarkBox(kForteCode), true);
  ASSERT_TRUE(m_pane->IsEditCommandEnabled(ID_EXPAND_TO_MIDI, &checked));
  const int undo = m_doc->GetUndoIndex();
  EXPECT_TRUE(m_pane->RunEditCommand(ID_EXPAND_TO_MIDI));
  Settle();
  EXPECT_EQ(ScoreMarkKinds(), std::vector<int>{kText});
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "one step";
  EXPECT_EQ(UndoName(), "Expand to MIDI");
  EXPECT_EQ(SongNotes(false).size(), 4u) << "the notes are untouched";
  ASSERT_TRUE(m_doc->Undo());
  Settle();
  EXPECT_EQ(ScoreMarkKinds().size(), 2u) << "undo brings the forte back";
}

TEST_F(MarkSelection, AMarkOfALinkBlockIsNotDeleted) {
  AddMark(kForte, m_bar);
  const POSITION link = AddLinkBlock();
  ASSERT_NE(link, nullptr);
  CStaffLayout::MarkItem item;
  item.track = m_midi;
  item.block = link;
  item.art = 0;
  item.index = 0;
  item.markClass = 5;
  item.kind = kForteCode;
  m_pane->m_layout.SelectMark(item, false);
  const int undo = m_doc->GetUndoIndex();
  EXPECT_FALSE(m_pane->m_layout.DeleteSelectedMarks());
  EXPECT_EQ(m_doc->GetUndoIndex(), undo);
  EXPECT_EQ(ScoreMarkKinds().size(), 1u);
  EXPECT_FALSE(m_pane->HasMarkSelection()) << "the selection is emptied all the same";
}

// A mark pressed in its left part moves in time, in the rest in pitch, a hairpin's right third
// stretches it; each drag one undoable step.
TEST_F(MarkSelection, ADragMovesOrStretchesTheMarkByTheZoneItWasPressedIn) {
  AddMark(kForte, m_bar);
  AddMark(kCrescendo, 3 * m_bar, static_cast<DWORD>(m_bar));
  CStaffLayout& l = m_pane->m_layout;
  auto timeAt = [&](int x) { return l.XToTime(x + l.m_scrollX); };
  Canvas canvas(1200, 500);
  Paint(canvas);
  const CRect forte = MarkBox(kForteCode);
  const int beatPixels = l.TimeToX(2 * m_bar + m_q) - l.TimeToX(2 * m_bar);
  // In time: from the forte's left part a beat to the right.
  const CPoint left(forte.left + 1, forte.CenterPoint().y), later(left.x + beatPixels, left.y);
  int undo = m_doc->GetUndoIndex();
  // The caret goes with a moved mark: to the grid time of the drop and the step the mark's
  // bottom reached.
  auto expectCaretAt = [&](CPoint drop, const CRect& box, CPoint press) {
    int step = 0;
    {
      CDocAccess read(m_staff);
      step = l.StepAtPoint(drop.x, drop.y - (press.y - box.bottom), true);
    }
    EXPECT_EQ(m_pane->GetCursor().time, m_pane->SnapToGrid(timeAt(drop.x)));
    EXPECT_EQ(m_pane->GetCursor().row, step);
  };
  Drag(left, later);
  const int moved = m_bar + timeAt(later.x) - timeAt(left.x);
  EXPECT_GT(moved, m_bar);
  EXPECT_EQ(ScoreMarks()[0], (Record{kForte, moved, 79, 0})) << "moved in time alone";
  expectCaretAt(later, forte, left);
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  std::string name;
  ASSERT_TRUE(m_doc->GetUndoName(&name));
  EXPECT_EQ(name, "Event change");

  // In pitch: from its right part two line spaces up.
  Paint(canvas);
  const CRect forte2 = MarkBox(kForteCode);
  const CPoint right(forte2.right - 1, forte2.CenterPoint().y), higher(right.x, right.y - 2 * l.LineSpace());
  int pitch = 0;
  {
    CDocAccess read(m_staff);
    pitch = l.PitchAtPoint(higher.x, higher.y) - l.PitchAtPoint(right.x, right.y);
  }
  EXPECT_GT(pitch, 0);
  Drag(right, higher);
  EXPECT_EQ(ScoreMarks()[0], (Record{kForte, moved, 79 + pitch, 0})) << "moved in pitch alone";
  expectCaretAt(higher, forte2, right);

  // Stretched: the crescendo's right third a beat further.
  Paint(canvas);
  const CRect cresc = MarkBox(kCrescendoCode);
  const CPoint end(cresc.right - 2, cresc.CenterPoint().y), further(end.x + beatPixels, end.y);
  undo = m_doc->GetUndoIndex();
  Drag(end, further);
  const int length = m_bar + timeAt(further.x) - timeAt(end.x);
  EXPECT_EQ(ScoreMarks()[1], (Record{kCrescendo, 3 * m_bar, 79, length}));
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  // A press without a move changes nothing.
  Paint(canvas);
  undo = m_doc->GetUndoIndex();
  Click(MarkBox(kCrescendoCode).CenterPoint(), false);
  EXPECT_EQ(m_doc->GetUndoIndex(), undo);
}

// The moves keep inside the block and the keys, a hairpin keeps 60 ticks, a clef change stays.
TEST_F(MarkSelection, MovesAndStretchesKeepTheirBounds) {
  AddMark(kForte, m_bar);
  AddMark(kCrescendo, 2 * m_bar, static_cast<DWORD>(m_q));
  AddMark(46, 3 * m_bar, 0, nullptr, 1);  // a bass clef on the first stave
  Canvas canvas(1200, 500);
  Paint(canvas);
  CStaffLayout& l = m_pane->m_layout;
  auto selectAll = [&] {
    Paint(canvas);
    l.DeselectMarks();
    for (POSITION p = l.m_rows[0].line->m_marks.m_marks.GetHeadPosition(); p;) {
      auto* m = static_cast<CMark*>(l.m_rows[0].line->m_marks.m_marks.GetNext(p));
      l.SelectMark(CStaffLayout::MarkItemOf(m_midi, *m), true);
    }
  };
  selectAll();
  ASSERT_EQ(l.m_markItems.size(), 3u);
  EXPECT_TRUE(l.MoveSelectedMarks(-100 * m_bar, 200));
  std::vector<Record> marks = ScoreMarks();
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0], (Record{kForte, 0, 127, 0})) << "at the block's start, the highest key";
  EXPECT_EQ(marks[1], (Record{kCrescendo, 0, 127, m_q}));
  EXPECT_EQ(marks[2].time, 3 * m_bar) << "the clef change stays";
  EXPECT_TRUE(l.m_markItems.empty());
  selectAll();
  EXPECT_TRUE(l.StretchSelectedMarks(-2 * m_bar, 0));
  marks = ScoreMarks();
  EXPECT_EQ(marks[1].length, 60) << "a hairpin keeps 60 ticks";
  EXPECT_EQ(marks[0].length, 0) << "the forte has no length to stretch";
  selectAll();
  EXPECT_FALSE(l.MoveSelectedMarks(0, 0));
}

// Semitone up and down take the selected marks' keys along, within the keys, each in one step.
TEST_F(MarkSelection, TheSemitoneCommandsMoveTheSelectedMarksKey) {
  AddMark(kForte, m_bar);
  AddMark(kCrescendo, 2 * m_bar, static_cast<DWORD>(m_q));
  Canvas canvas(1200, 500);
  Paint(canvas);
  Press(MarkBox(kForteCode), false);
  ASSERT_EQ(m_pane->m_layout.m_markItems.size(), 1u);
  int checked = 0;
  EXPECT_TRUE(m_pane->IsEditCommandEnabled(ID_SEMITONE_UP, &checked)) << "a mark alone selected";
  const struct {
    UINT command;
    int key;
  } steps[] = {{ID_SEMITONE_UP, 80}, {ID_SEMITONE_DOWN, 79}, {ID_SEMITONE_DOWN, 78}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.key);
    Paint(canvas);
    Press(MarkBox(kForteCode), false);
    const int undo = m_doc->GetUndoIndex();
    EXPECT_TRUE(m_pane->RunEditCommand(s.command));
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
    const std::vector<Record> marks = ScoreMarks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0], (Record{kForte, m_bar, s.key, 0}));
    EXPECT_EQ(marks[1], (Record{kCrescendo, 2 * m_bar, 79, m_q})) << "the mark not selected stays";
  }
}

// Modal loops of the run: each one shown is ended with the answer, and counted.
struct ModalAnswer {
  int answer = IDCANCEL;
  int shown = 0;
  static void Listen(void* self, HWND modal, BOOL begin) {
    auto* a = static_cast<ModalAnswer*>(self);
    if (!begin) return;
    ++a->shown;
    ::PostMessage(modal, WM_COMMAND, static_cast<WPARAM>(a->answer), 0);
  }
};

TEST_F(MarkSelection, ScoreArticulationActsOnTheFirstSelectedMarkOfTheKindsItGenerates) {
  AddMark(kForte, m_bar);
  AddMark(kText, 3 * m_bar, 0, "dolce");
  Canvas canvas(1200, 500);
  Paint(canvas);
  const CRect forte = MarkBox(kForteCode), text = MarkBox(kTextCode);
  int checked = 0;
  EXPECT_FALSE(m_pane->IsEditCommandEnabled(ID_SCORE_ARTICULATION, &checked)) << "nothing selected";
  Press(text, false);
  EXPECT_FALSE(m_pane->IsEditCommandEnabled(ID_SCORE_ARTICULATION, &checked)) << "a text has no performance";
  Press(forte, true);
  EXPECT_FALSE(m_pane->IsEditCommandEnabled(ID_SCORE_ARTICULATION, &checked)) << "the first selected is the text";
  Press(text, true);
  EXPECT_TRUE(m_pane->IsEditCommandEnabled(ID_SCORE_ARTICULATION, &checked)) << "the forte alone";

  // The generators ask for their setup; cancelled, the song is as it was.
  ModalAnswer answer;
  AfxAddModalListener(&ModalAnswer::Listen, &answer);
  const int undo = m_doc->GetUndoIndex();
  EXPECT_TRUE(m_pane->RunEditCommand(ID_SCORE_ARTICULATION));
  EXPECT_EQ(answer.shown, 1) << "the setup of the forte";
  EXPECT_EQ(m_doc->GetUndoIndex(), undo);
  answer.answer = IDOK;
  EXPECT_TRUE(m_pane->RunEditCommand(ID_SCORE_ARTICULATION));
  AfxRemoveModalListener(&ModalAnswer::Listen, &answer);
  Settle();
  EXPECT_EQ(answer.shown, 2);
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "the generated performance is one step";
  EXPECT_EQ(ScoreMarkKinds().size(), 2u) << "the marks stay";
}

// The pen's marks: a span runs between the press and the release whichever way it was dragged,
// at least its kind's least length; a partial repeat stands on the last tick of its beat, half
// measure or measure wherever it was put; every other mark where the button went up. Each is
// one undoable step "Insert Event", and a link block takes none.
TEST_F(MarkSelection, ThePenEntersAMarkByTheRulesOfItsKind) {
  Canvas canvas(1200, 500);
  Paint(canvas);
  const int q = m_q, bar = m_bar;
  auto x = [&](int time) {
    const int at = m_pane->m_layout.TimeToX(time);
    EXPECT_EQ(m_pane->m_layout.XToTime(at), time) << "the pane shows the tick " << time;
    return at;
  };
  const int top = m_pane->m_layout.StaffTop(0), space = m_pane->m_layout.LineSpace();
  struct Case {
    const char* what;
    int kind, press, release, time, length;
  };
  const Case cases[] = {
      {"a forte where the button went up", kForte, bar + q, 2 * bar + q, 2 * bar + q, 1},
      {"a crescendo over two beats", kCrescendo, bar, bar + 2 * q, bar, 2 * q},
      {"the same dragged from right to left", kCrescendo, bar + 2 * q, bar, bar, 2 * q},
      {"a crescendo shorter than a beat: a beat less a tick", kCrescendo, bar, bar + q / 2, bar, q - 1},
      {"a trill line: at least a quarter beat less a tick", 17, bar, bar + q / 8, bar, q / 4 - 1},
      {"an octave line: a beat at least", 26, bar, bar + q / 2, bar, q},
      {"an octave line of exactly a beat", 26, bar, bar + q, bar, q},
      {"half a beat repeated: the middle of the beat", 37, bar + q + q / 4, bar + q + q / 4, bar + q + q / 2 - 1, 1},
      {"a beat repeated: the last tick of the beat", 38, bar + q + q / 4, bar + q + q / 4, bar + 2 * q - 1, 1},
      {"a measure repeated: half the measure less a tick", 39, bar + 3 * q, bar + 3 * q, bar + 2 * q - 1, 1},
      {"two measures repeated: the measure's last tick", 40, bar + q, bar + q, 2 * bar - 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int undo = m_doc->GetUndoIndex();
    const std::vector<Record> before = ScoreMarks();
    // Shift keeps the repeats from copying notes here; their marks are the same.
    EXPECT_TRUE(m_pane->EnterPaletteMark(c.kind, CPoint(x(c.press), top + space), CPoint(x(c.release), top + space),
                                         c.kind >= 37));
    Settle();
    std::vector<Record> added = ScoreMarks();
    for (const Record& old : before) {
      auto same = std::find(added.begin(), added.end(), old);
      if (same != added.end()) added.erase(same);
    }
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].kind, c.kind);
    EXPECT_EQ(added[0].time, c.time);
    EXPECT_EQ(added[0].length, c.length);
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "one step";
    EXPECT_EQ(UndoName(), "Insert Event");
  }

  // A trill line takes the note at its left end and the one at its right end, either way.
  for (const bool leftward : {false, true}) {
    SCOPED_TRACE(leftward ? "dragged leftward" : "dragged rightward");
    const CPoint low(x(5 * bar), top + 4 * space), high(x(5 * bar + 2 * q), top);
    ASSERT_TRUE(m_pane->EnterPaletteMark(17, leftward ? high : low, leftward ? low : high, FALSE));
    Settle();
    int found = 0;
    CDocAccess read(m_staff);
    POSITION p = nullptr;
    ASSERT_TRUE(m_staff->GetScoreMarkList(m_midi, &p));
    for (int guard = 0; p && guard < 100; ++guard) {
      int entry = -1, groupTime = 0;
      SCOREMARKRECORD r{};
      if (m_staff->FindScoreMark(m_midi, p, &entry) && m_staff->GetScoreMark(entry, 0, &r) &&
          m_staff->GetScoreBlockTime(entry, &groupTime) && groupTime + r.time == 5 * bar && r.kind == 17) {
        ++found;
        EXPECT_EQ(r.value1, 64) << "E4 on the bottom line";
        EXPECT_EQ(r.value2, 77) << "F5 on the top line";
      }
      CoTaskMemFree(r.text);
      if (!m_staff->NextScoreMark(m_midi, &p)) break;
    }
    EXPECT_EQ(found, leftward ? 2 : 1);
  }
}

TEST_F(MarkSelection, APartialRepeatEnteredWithShiftCopiesNothing) {
  Canvas canvas(1200, 500);
  Paint(canvas);
  const int y = m_pane->m_layout.StaffTop(0);
  const CPoint third(m_pane->m_layout.TimeToX(2 * m_bar + m_q), y);
  auto keyAtThirdMeasure = [&] {
    CDocAccess read(m_staff);
    for (const auto& [time, key] : BlockNotes(m_staff, m_midi, m_block, 0))
      if (time == 2 * m_bar) return key;
    return -1;
  };
  ASSERT_EQ(keyAtThirdMeasure(), 71);
  ASSERT_TRUE(m_pane->EnterPaletteMark(39, third, third, TRUE));
  Settle();
  EXPECT_EQ(ScoreMarkKinds(), std::vector<int>{39});
  EXPECT_EQ(keyAtThirdMeasure(), 71) << "with Shift the measure keeps its own note";
  EXPECT_FALSE(m_pane->m_layout.UpdateRepeatMarks()) << "and Redraw leaves the mark alone";
  EXPECT_EQ(keyAtThirdMeasure(), 71);
  ASSERT_TRUE(m_doc->Undo());
  Settle();
  const int undo = m_doc->GetUndoIndex();
  ASSERT_TRUE(m_pane->EnterPaletteMark(39, third, third, FALSE));
  Settle();
  EXPECT_EQ(keyAtThirdMeasure(), 67) << "without it the measure before is copied there";
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "mark and copy are one step";
  ASSERT_TRUE(m_doc->Undo());
  Settle();
  EXPECT_EQ(keyAtThirdMeasure(), 71) << "undone: the copy goes";
}

// A range band stands over notes that a partial repeat may have replaced: it goes once an
// update makes a repeat's stretch anew (after the mark's entry or on Redraw), and stays when
// the update copies nothing.
TEST_F(MarkSelection, AnUpdateThatMakesARepeatAnewDropsTheRangeBand) {
  Canvas canvas(1200, 500);
  struct Case {
    const char* what;
    BOOL shift;
    bool bandKept;
  };
  const Case cases[] = {
      {"entered with Shift, the mark copies nothing", TRUE, true},
      {"entered without Shift, the measure before is copied", FALSE, false},
  };
  const CRect band(100, 0, 300, 0xFFFF);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Paint(canvas);
    const CPoint third(m_pane->m_layout.TimeToX(2 * m_bar + m_q), m_pane->m_layout.StaffTop(0));
    const int undo = m_doc->GetUndoIndex();
    m_pane->m_range = band;
    ASSERT_TRUE(m_pane->EnterPaletteMark(39, third, third, c.shift));
    Settle();
    EXPECT_EQ(m_pane->m_range.EqualRect(&band), c.bandKept) << "after the entry";
    m_pane->m_range = band;
    EXPECT_TRUE(m_pane->RunEditCommand(ID_REDRAW_REPEATS));
    Settle();
    EXPECT_EQ(m_pane->m_range.EqualRect(&band), c.bandKept) << "after Redraw";
    while (m_doc->GetUndoIndex() > undo && m_doc->Undo()) {
    }
    Settle();
    EXPECT_TRUE(ScoreMarkKinds().empty());
  }
}

TEST_F(MarkSelection, NoMarkGoesOnALinkBlockOrBeforeTheBlock) {
  const POSITION link = AddLinkBlock();
  ASSERT_NE(link, nullptr);
  const int undo = m_doc->GetUndoIndex();
  EXPECT_EQ(m_pane->m_layout.InsertPaletteMark(kForte, 72, 0, -1, 0, FALSE, 0), IDS_OUT_OF_BLOCK);
  m_pane->m_layout.m_curBlock = link;
  EXPECT_EQ(m_pane->m_layout.InsertPaletteMark(kForte, 72, 0, 8 * m_bar + m_q, 0, FALSE, 0), IDS_EDIT_LINK_BLOCK);
  EXPECT_EQ(m_doc->GetUndoIndex(), undo);
  EXPECT_TRUE(ScoreMarkKinds().empty());
}


// Undo takes a pened mark out of the score data with its song events, and Redo brings both back,
// also for a mark put into a block the score data has not yet scanned, and for a partial repeat
// whose copy of the measure before is part of the same step.
TEST_F(MarkSelection, UndoAndRedoOfAPenedMarkTakeItAndItsSongDataAwayAndBack) {
  const int q = m_q, bar = m_bar;
  const int top = m_pane->m_layout.StaffTop(0), space = m_pane->m_layout.LineSpace();
  struct State {
    std::vector<Record> marks, conductor;
    std::vector<std::pair<int, int>> notes;
    bool operator==(const State&) const = default;
  };
  auto state = [&](POSITION block) {
    State s{ScoreMarks(), ScoreMarks(m_conductor), {}};
    CDocAccess read(m_staff);
    s.notes = BlockNotes(m_staff, m_midi, block, 0);
    return s;
  };
  auto textRecord = [](BYTE kind, int time, const char* text) {
    SCOREMARKRECORD r{};
    r.kind = kind;
    r.time = time;
    r.text = static_cast<char*>(CoTaskMemAlloc(std::strlen(text) + 1));
    std::strcpy(r.text, text);
    return r;
  };
  struct Case {
    const char* what;
    int kind;
    int press, release;  // beats into the case's block
    BOOL shift;
    const char* text;  // entered as its dialog enters it
  };
  const Case cases[] = {
      {"a forte", kForte, 1, 1, FALSE, nullptr},
      {"a crescendo over two beats", kCrescendo, 0, 2, FALSE, nullptr},
      {"a trill line", 17, 1, 3, FALSE, nullptr},
      {"a partial repeat with Shift", 39, 5, 5, TRUE, nullptr},
      {"a partial repeat copying the measure before", 39, 5, 5, FALSE, nullptr},
      {"a text mark", kText, 2, 2, FALSE, "dolce"},
      {"a rehearsal mark of the conductor track", 25, 2, 2, FALSE, "A"},
      {"a tempo mark", 43, 2, 2, FALSE, "Allegro"},
      {"a tempo change", 44, 2, 2, FALSE, "rit."},
  };
  int at = 8 * bar;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A block of two measures with a note in its first, made just before the mark is entered.
    const POSITION block = AddBlock(m_midi, at, at + 2 * bar);
    AddNotesTo(m_midi, block, {{at, 60, q}});
    Canvas canvas(1200, 500);
    Paint(canvas);
    m_pane->m_layout.m_curBlock = block;
    const State before = state(block);
    const int undo = m_doc->GetUndoIndex();
    const int press = at + c.press * q, release = at + c.release * q;
    if (c.text) {
      SCOREMARKRECORD r = textRecord(static_cast<BYTE>(c.kind), press, c.text);
      ASSERT_EQ(m_pane->m_layout.InsertRecordMark(&r, nullptr), 0u);
    } else {
      const int x0 = m_pane->m_layout.TimeToX(press);
      const int x1 = m_pane->m_layout.TimeToX(release);
      ASSERT_TRUE(m_pane->EnterPaletteMark(c.kind, CPoint(x0, top + space), CPoint(x1, top + space), c.shift));
    }
    Settle();
    ASSERT_EQ(m_doc->GetUndoIndex(), undo + 1);
    const State entered = state(block);
    ASSERT_NE(entered, before);
    if (c.kind == 39 && !c.shift) {
      EXPECT_EQ(entered.notes.size(), 2u) << "the copy is made";
    }
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(m_doc->Undo());
      Settle();
      EXPECT_EQ(state(block), before) << "undone, round " << round;
      ASSERT_TRUE(m_doc->Redo());
      Settle();
      EXPECT_EQ(state(block), entered) << "redone, round " << round;
    }
    at += 2 * bar;
  }
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

constexpr int kForteGlyph = 22, kCrescendoGlyph = 158;

// While selected marks are dragged their ghosts show in the editing colour where the drag takes
// them: from the left part in time alone, from the rest in whole staff steps alone, a hairpin
// pressed in its right third with its right end carried on and its left end kept. A mark not
// selected shows none, and there is none without a drag.
TEST_F(MarkSelection, DraggedMarksShowTheirGhostsWhereTheDragTakesThem) {
  AddMark(kForte, m_bar);
  AddMark(kCrescendo, 3 * m_bar, static_cast<DWORD>(m_bar));
  CStaffLayout& l = m_pane->m_layout;
  const int ls = l.LineSpace(), dx = 3 * ls, dy = -5 * ls;
  const CRect everywhere(0, 0, 1200, 500);
  Canvas canvas(1200, 500);
  Paint(canvas);
  const CRect forte = MarkBox(kForteGlyph), cresc = MarkBox(kCrescendoGlyph);
  struct Case {
    const char* what;
    int glyph;  // the one selected
    int zone, mode;
    CPoint carried;
  };
  const Case cases[] = {
      {"left part: in time", kForteGlyph, 1, 5, CPoint(dx, 0)},
      {"middle: in steps", kForteGlyph, 2, 5, CPoint(0, dy)},
      {"a hairpin's right third: stretched", kCrescendoGlyph, 3, 5, CPoint(dx, 0)},
      {"no drag", kForteGlyph, 1, 0, CPoint(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CRect box = c.glyph == kForteGlyph ? forte : cresc;
    CStaffLayout::MarkItem item;
    l.DeselectMarks();
    ASSERT_TRUE(l.MarkAtPoint(box.CenterPoint().x, box.CenterPoint().y, &item));
    l.SelectMark(item, false);
    l.m_ghost = CStaffLayout::Ghost{};
    Canvas plain(1200, 500);
    Paint(plain);
    const CRect ink = plain.ColourBox(kMarkSelected, everywhere);
    ASSERT_FALSE(ink.IsRectEmpty()) << "the mark is selected";
    l.m_ghost.mode = c.mode;
    l.m_ghost.zone = c.zone;
    l.m_ghost.press = box.CenterPoint();
    // The pointer goes both ways; the zone keeps one of them.
    l.m_ghost.at = box.CenterPoint() + CPoint(dx, dy + ls / 5);
    Canvas ghosted(1200, 500);
    Paint(ghosted);
    const CRect got = ghosted.ColourBox(kMarkSelected, everywhere, &plain);
    if (c.mode == 0) {
      EXPECT_TRUE(got.IsRectEmpty());
      continue;
    }
    if (c.zone == 3) {
      // The wider hairpin parts from the drawn one at its left end and ends dx further right.
      EXPECT_NEAR(got.right, ink.right + dx, 2);
      EXPECT_GE(got.left, ink.left);
      EXPECT_LT(got.left, ink.left + dx / 2) << "the left end stays";
      EXPECT_GE(got.top, ink.top - 2);
      EXPECT_LE(got.bottom, ink.bottom + 2);
      continue;
    }
    CRect want = ink;
    want.OffsetRect(c.carried);
    EXPECT_EQ(got, want) << "the selected mark carried by the drag, and nothing else";
  }
  l.m_ghost = CStaffLayout::Ghost{};
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

// Copied, the selection's notes and marks of the score data travel in the score data's stream
// "Score Event Transform0" beside the event stream; pasted, the stream puts both at the paste
// time in one step, the mark with its note.
class ScoreStreams : public MarkSelection {
 protected:
  // A forte in measure 2 selected with the note there.
  void SelectForteAndItsNote() {
    AddMark(kForte, m_bar);
    Canvas canvas(1200, 500);
    Paint(canvas);
    const CRect forte = MarkBox(kForteCode);
    CStaffLayout::MarkItem item;
    ASSERT_TRUE(m_pane->m_layout.MarkAtPoint(forte.CenterPoint().x, forte.CenterPoint().y, &item));
    m_pane->m_layout.SelectMark(item, false);
    CDocEdit edit(m_staff, "");
    ForEachBlockEvent(m_staff, m_midi, m_block, [&](POSITION event, const tagMPEVENT& e) {
      POSITION marked = event;
      if (e.kind == MPEVENT_NOTE && e.time == m_bar) m_staff->MarkEvent(m_midi, m_block, &marked);
    });
  }
};

TEST_F(ScoreStreams, ACopiedNoteAndMarkArePastedTogetherThroughTheScoreStream) {
  SelectForteAndItsNote();
  if (HasFatalFailure()) return;
  CStaffLayout& l = m_pane->m_layout;
  IStorage *copied = nullptr, *bad = nullptr;
  {
    CDocAccess read(m_staff);
    copied = l.CopySelection();
    bad = l.CopySelection();
  }
  ASSERT_NE(copied, nullptr);
  ASSERT_NE(bad, nullptr);
  EXPECT_TRUE(m_staff->HasScoreTransfer(copied, "Score Event Transform0"));
  EXPECT_FALSE(m_staff->HasScoreTransfer(copied, "Score Event Transform1")) << "one staff, one stream";
  const int undo = m_doc->GetUndoIndex();
  ASSERT_EQ(l.PasteStorage(copied, 5 * m_bar), 0u);
  copied->Release();
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  std::vector<std::pair<int, int>> notes;
  {
    CDocAccess read(m_staff);
    notes = BlockNotes(m_staff, m_midi, m_block, 0);
  }
  EXPECT_NE(std::find(notes.begin(), notes.end(), std::pair<int, int>{5 * m_bar, 67}), notes.end())
      << ::testing::PrintToString(notes);
  std::vector<int> forteTimes;
  for (const Record& r : ScoreMarks())
    if (r.kind == kForte) forteTimes.push_back(r.time);
  EXPECT_EQ(forteTimes, (std::vector<int>{m_bar, 5 * m_bar})) << "the mark came along";

  // A score stream that cannot be read fails the paste, though the event stream beside it could
  // be: the song is as it was.
  constexpr DWORD kCreate = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
  IStorage* empty = nullptr;
  ASSERT_EQ(bad->CreateStorage(u"Score Event Transform0", kCreate, 0, 0, &empty), S_OK) << "replaced by an empty one";
  empty->Release();
  const std::vector<Record> marksBefore = ScoreMarks();
  EXPECT_NE(l.PasteStorage(bad, 6 * m_bar), 0u);
  bad->Release();
  {
    CDocAccess read(m_staff);
    EXPECT_EQ(BlockNotes(m_staff, m_midi, m_block, 0), notes);
  }
  EXPECT_EQ(ScoreMarks(), marksBefore);
}

// A mark of the score data selected alone is copied in the score data's stream and pasted at the
// paste time, the notes left as they were; with nothing selected there is nothing to copy.
TEST_F(ScoreStreams, AMarkCopiedAloneIsPastedThroughTheScoreStream) {
  SelectForteAndItsNote();
  if (HasFatalFailure()) return;
  CStaffLayout& l = m_pane->m_layout;
  {
    CDocEdit edit(m_staff, "");
    m_staff->ClearEventSelection();
  }
  std::vector<std::pair<int, int>> notes;
  IStorage* copied = nullptr;
  {
    CDocAccess read(m_staff);
    notes = BlockNotes(m_staff, m_midi, m_block, 0);
    copied = l.CopySelection();
  }
  ASSERT_NE(copied, nullptr) << "the forte alone";
  EXPECT_TRUE(m_staff->HasScoreTransfer(copied, "Score Event Transform0"));
  const int undo = m_doc->GetUndoIndex();
  ASSERT_EQ(l.PasteStorage(copied, 5 * m_bar), 0u);
  copied->Release();
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  std::vector<int> forteTimes;
  for (const Record& r : ScoreMarks())
    if (r.kind == kForte) forteTimes.push_back(r.time);
  EXPECT_EQ(forteTimes, (std::vector<int>{m_bar, 5 * m_bar}));
  CDocAccess read(m_staff);
  EXPECT_EQ(BlockNotes(m_staff, m_midi, m_block, 0), notes) << "no note copied";
  l.DeselectMarks();
  EXPECT_EQ(l.CopySelection(), nullptr) << "nothing selected";
}

// The copied storage saved as a compound file: python3-olefile lists the event transform's stream
// and the score data's stream beside it.
TEST_F(ScoreStreams, TheCopiedStorageSavedToAFileListsTheEventAndScoreStreams) {
  ZEP_REQUIRE_TOOL(::zep::testing::CommandSucceeds("/usr/bin/python3 -c 'import olefile'"), "python3-olefile");
  SelectForteAndItsNote();
  if (HasFatalFailure()) return;
  IStorage* copied = nullptr;
  {
    CDocAccess read(m_staff);
    copied = m_pane->m_layout.CopySelection();
  }
  ASSERT_NE(copied, nullptr);
  const std::string path = ::testing::TempDir() + "/zep-staffclip-" + std::to_string(getpid()) + ".stg";
  const std::u16string wide(path.begin(), path.end());
  IStorage* file = nullptr;
  ASSERT_EQ(StgCreateDocfile(reinterpret_cast<const OLECHAR*>(wide.c_str()),
                             STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &file),
            S_OK);
  EXPECT_EQ(copied->CopyTo(0, nullptr, nullptr, file), S_OK);
  EXPECT_EQ(file->Commit(0), S_OK);
  file->Release();
  copied->Release();
  const std::string listed = ::zep::testing::CommandOutput(
      "/usr/bin/python3 -c \"import olefile,sys\nfor e in olefile.OleFileIO(sys.argv[1]).listdir(): print('/'.join(e))\" " +
      path);
  std::remove(path.c_str());
  EXPECT_NE(listed.find("Brevano Event Transform/Brevano Event\n"), std::string::npos) << listed;
  EXPECT_NE(listed.find("Score Event Transform0/"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("Score Event Transform1"), std::string::npos) << listed;
}

// The conductor track's repeat marks (kind, byte 5 key, byte 6, byte 7) as the song keeps them,
// by time.
struct ConductorEvent {
  int time;
  BYTE kind, key, six, seven;
  bool operator==(const ConductorEvent&) const = default;
};

class ConductorMarkEditing : public MarkSelection {
 protected:
  POSITION AddConductorMark(int time, BYTE kind, BYTE key, BYTE six, BYTE seven) {
    return AddMeta(time, {0x7F, SEQSPEC_MAKER_ID, 0x00, 0x02, kind, key, six, seven});
  }
  std::vector<ConductorEvent> ConductorEvents() {
    std::vector<ConductorEvent> out;
    CDocAccess read(m_staff);
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    for (BOOL ok = m_staff->GetFirstEventEx(m_conductor, m_conductorBlock, &event, &e, &next, MPEVENT_META); ok && event;
         ok = next ? m_staff->GetNextEventEx(m_conductor, m_conductorBlock, &event, &e, &next, MPEVENT_META) : FALSE) {
      if (IsMasterMarkEvent(e, 8)) out.push_back({static_cast<int>(e.time), e.data[4], e.data[5], e.data[6], e.data[7]});
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
    std::sort(out.begin(), out.end(), [](const ConductorEvent& a, const ConductorEvent& b) { return a.time < b.time; });
    return out;
  }
  void SelectOnly(POSITION event) {
    CDocAccess read(m_staff);
    CDocEdit edit(m_staff, "");
    m_staff->ClearEventSelection();
    POSITION handle = event;
    ASSERT_TRUE(m_staff->MarkEvent(m_conductor, m_conductorBlock, &handle));
  }
  bool Selected(POSITION event) {
    CDocAccess read(m_staff);
    return m_staff->IsEventSelected(m_conductor, m_conductorBlock, event);
  }
  // The drawn conductor mark of a code.
  CRect MasterBox(int code) {
    for (POSITION p = m_pane->m_layout.m_masterMarks.m_marks.GetHeadPosition(); p;) {
      auto* m = static_cast<CMasterMark*>(m_pane->m_layout.m_masterMarks.m_marks.GetNext(p));
      if (m->m_glyph == code && !m->m_rect.IsRectEmpty()) return m->m_rect;
    }
    ADD_FAILURE() << "no conductor mark drawn of code " << code;
    return CRect();
  }
};

// A selected measure repeat or ending stretched at its end spans the measures up to the one its
// new end reaches into: a measure repeat keeps them less one in byte 6, an ending in byte 7; a
// one-measure mark is not shortened, none ends before itself, and the counts stop at what their
// byte holds. One undoable step each; the mark's other bytes stay.
TEST_F(ConductorMarkEditing, MeasureRepeatsAndEndingsStretchByTheMeasuresTheirEndReaches) {
  const int bar = m_bar, q = m_q;
  const struct Case {
    const char* what;
    BYTE kind, six, seven;
    int ticks;
    BYTE six2, seven2;
    bool changed;
  } cases[] = {
      {"a measure repeat a measure longer", 12, 0, 0, bar, 1, 0, true},
      {"a one-measure repeat is not shortened", 12, 0, 0, -q, 0, 0, false},
      {"three measures a measure shorter", 13, 2, 0, -bar, 1, 0, true},
      {"shortened past its start: one measure", 14, 2, 0, -10 * bar, 0, 0, true},
      {"an ending's end a beat into the next measure", 15, 1, 2, q, 1, 3, true},
      {"an ending of no count is one measure", 15, 3, 0, bar, 3, 2, true},
      {"a one-measure ending is not shortened", 15, 1, 1, -bar, 1, 1, false},
      {"a repeat of 128 measures stays so", 12, 127, 0, 4 * bar, 127, 0, false},
      {"an ending of 127 measures stays so", 15, 1, 127, 4 * bar, 1, 127, false},
      {"a sign has no span", 4, 0, 0, bar, 0, 0, false},
  };
  int at = 2 * bar;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each at a measure of its own, far from the others' spans.
    at += 200 * bar;
    const POSITION event = AddConductorMark(at, c.kind, 66, c.six, c.seven);
    ASSERT_NE(event, nullptr);
    SelectOnly(event);
    const int undo = m_doc->GetUndoIndex();
    BOOL stretched = FALSE;
    {
      CDocAccess read(m_staff);
      stretched = m_pane->m_layout.StretchSelectedMarks(c.ticks, 0);
    }
    EXPECT_EQ(stretched != FALSE, c.changed);
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + (c.changed ? 1 : 0));
    EXPECT_EQ(ConductorEvents().back(), (ConductorEvent{at, c.kind, 66, c.six2, c.seven2}));
  }
}

// A stretched ending is drawn over the measures it now spans.
TEST_F(ConductorMarkEditing, AStretchedEndingIsDrawnOverItsNewMeasures) {
  const int bar = m_bar;
  const POSITION event = AddConductorMark(2 * bar, 15, 66, 1, 1);
  SelectOnly(event);
  {
    CDocAccess read(m_staff);
    ASSERT_TRUE(m_pane->m_layout.StretchSelectedMarks(2 * bar, 0));
    m_pane->m_layout.RebuildTables();
  }
  ASSERT_EQ(m_pane->m_layout.m_masterMarks.m_marks.GetCount(), 1);
  const auto* mark = static_cast<const CMasterMark*>(m_pane->m_layout.m_masterMarks.m_marks.GetHead());
  EXPECT_EQ(mark->m_glyph, 111);
  EXPECT_EQ(mark->m_anchorTime, 2 * bar);
  EXPECT_EQ(mark->m_length, 3 * bar - 1) << "measures 3 to 5";
}

// A press on a conductor mark selects its event in the song: alone, or Ctrl adds it or takes it
// out. A repeat bar is hit on the staves of every staff and leaves the current staff; a jump
// sign below the music makes the last staff current, another sign the first.
TEST_F(ConductorMarkEditing, APressSelectsTheConductorMarksEventAndItsStaff) {
  const int bar = m_bar, q = m_q;
  const POSITION block2 = AddBlock(m_midi2, 0, 8 * bar);
  ASSERT_NE(block2, nullptr);
  m_pane->SetShownTracks({m_midi, m_midi2});
  const POSITION repeat = AddConductorMark(bar, 0, 72, 0, 0);
  const POSITION dalSegno = AddConductorMark(2 * bar + q, 3, 50, 0, 0);
  const POSITION segno = AddConductorMark(3 * bar + q, 4, 79, 0, 0);
  Canvas canvas(1200, 500);
  Paint(canvas);
  CStaffLayout& l = m_pane->m_layout;
  const int ls = l.LineSpace();
  const CRect bar1 = MasterBox(96), below = MasterBox(99), above = MasterBox(100);
  // On the second staff's staves the repeat bar is hit as well.
  const int secondStaff = l.StaffTop(1) - l.m_scrollY + 2 * ls;
  ASSERT_LT(secondStaff, canvas.h);
  ASSERT_EQ(l.MasterMarkAtPoint(bar1.CenterPoint().x, secondStaff), l.MasterMarkAtPoint(bar1.CenterPoint().x, bar1.top + ls));
  ASSERT_NE(l.MasterMarkAtPoint(bar1.CenterPoint().x, secondStaff), nullptr);
  m_pane->SetCurrentRow(0, TRUE);
  const struct Step {
    const char* what;
    CPoint at;
    bool ctrl;
    bool repeat, dalSegno, segno;
    int row;
  } steps[] = {
      {"the repeat bar, pressed on the second staff", {bar1.CenterPoint().x, secondStaff}, false, true, false, false, 0},
      {"Ctrl adds the sign below", below.CenterPoint(), true, true, true, false, 1},
      {"Ctrl takes the bar out", {bar1.CenterPoint().x, bar1.top + ls}, true, false, true, false, 1},
      {"the sign above alone", above.CenterPoint(), false, false, false, true, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    Paint(canvas);
    Click(s.at, s.ctrl);
    EXPECT_EQ(Selected(repeat), s.repeat);
    EXPECT_EQ(Selected(dalSegno), s.dalSegno);
    EXPECT_EQ(Selected(segno), s.segno);
    EXPECT_EQ(l.m_curRow, s.row);
  }
  // Drawn in the selection colour.
  {
    CDocAccess read(m_staff);
    l.SyncSelection();
  }
  Paint(canvas);
  EXPECT_FALSE(canvas.ColourBox(kStaffSelected, MasterBox(100)).IsRectEmpty());
  EXPECT_TRUE(canvas.ColourBox(kStaffSelected, MasterBox(99)).IsRectEmpty());
}

// A repeat bar is hit on each stave it crosses, not in the space between two staves, and its box
// then spans the stave it was hit on: a staff's first stave, a grand staff's lower one, a
// tablature's string lines, each of three staves.
TEST_F(ConductorMarkEditing, ARepeatBarIsHitOnEachStaveAndNotBetweenThem) {
  AddConductorMark(m_bar, 0, 72, 0, 0);
  CStaffLayout& l = m_pane->m_layout;
  CStaffSetting* s = m_pane->GetRowSetting(0);
  ASSERT_NE(s, nullptr);
  struct Band {
    int top, bottom;  // line spaces under the staff's top line
  };
  const struct Case {
    const char* what;
    BYTE kind, extra, strings, gap;
    std::vector<Band> bands;
  } cases[] = {
      {"one stave", 0, 0, 0, 10, {{0, 4}}},
      {"a grand staff", 0, 1, 0, 10, {{0, 4}, {14, 18}}},
      {"a tablature of six strings", 3, 0, 6, 6, {{0, 4}, {10, 15}}},
      {"three staves", 4, 0, 0, 8, {{0, 4}, {12, 16}, {24, 28}}},
  };
  Canvas canvas(1200, 700);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s->m_byte0 = c.kind;
    s->m_byte1 = c.extra;
    s->m_byte22 = c.strings;
    s->m_value23 = (s->m_value23 & ~0xFFu) | c.gap;
    Paint(canvas);
    const int ls = l.LineSpace(), top = l.StaffTop(0) - l.m_scrollY, x = MasterBox(96).CenterPoint().x;
    ASSERT_LT(top + c.bands.back().bottom * ls, canvas.h);
    for (size_t i = 0; i < c.bands.size(); ++i) {
      const Band& b = c.bands[i];
      CMasterMark* hit = l.MasterMarkAtPoint(x, top + (b.top + b.bottom) * ls / 2);
      ASSERT_NE(hit, nullptr) << "stave " << i;
      EXPECT_EQ(hit->m_glyph, 96);
      EXPECT_EQ(hit->m_rect.top, top + b.top * ls) << "the box spans stave " << i;
      EXPECT_EQ(hit->m_rect.bottom, top + b.bottom * ls);
      EXPECT_EQ(l.MasterMarkAtPoint(x, top + b.top * ls), hit) << "its top line";
      EXPECT_EQ(l.MasterMarkAtPoint(x, top + b.bottom * ls), hit) << "its bottom line";
      if (i + 1 < c.bands.size())
        EXPECT_EQ(l.MasterMarkAtPoint(x, top + (b.bottom + c.bands[i + 1].top) * ls / 2), nullptr) << "between staves " << i << " and " << i + 1;
    }
    EXPECT_EQ(l.MasterMarkAtPoint(x, top + (c.bands.back().bottom + 1) * ls), nullptr) << "below the last stave";
    EXPECT_EQ(l.MasterMarkAtPoint(x, top - ls), nullptr) << "above the first";
  }
}

// A conductor's mark of the score data taken away by the score data leaves the window's list on
// its own: the other marks stay the ones laid out, and nothing is read again for them; one the
// score data gives the conductor track is read with the conductor's marks for the next paint.
TEST_F(ConductorMarkEditing, AConductorMarkTheScoreDataRemovesLeavesTheListAlone) {
  auto add = [&](BYTE kind, int time, const char* text) {
    SCOREMARKRECORD mark{};
    mark.kind = kind;
    mark.value1 = 79;
    mark.time = time;
    mark.text = static_cast<char*>(CoTaskMemAlloc(std::strlen(text) + 1));
    std::strcpy(mark.text, text);
    ASSERT_TRUE(m_staff->BeginEdit(u"mark"));
    EXPECT_TRUE(m_staff->AddScoreMark(m_conductor, m_conductorBlock, mark, nullptr));
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
  };
  STAFFINFORECORD info{};
  ASSERT_TRUE(m_staff->GetStaffInfo(m_conductor, &info));
  FreeStaffInfoNames(info);
  add(25, m_bar, "Fine");
  add(44, 2 * m_bar, "rit.");
  AddConductorMark(3 * m_bar, 0, 72, 0, 0);
  Canvas canvas(1200, 500);
  Paint(canvas);
  CStaffLayout& l = m_pane->m_layout;
  auto marks = [&] {
    std::vector<const CMasterMark*> v;
    for (POSITION p = l.m_masterMarks.m_marks.GetHeadPosition(); p;) v.push_back(static_cast<const CMasterMark*>(l.m_masterMarks.m_marks.GetNext(p)));
    return v;
  };
  const std::vector<const CMasterMark*> before = marks();
  ASSERT_EQ(before.size(), 3u);
  ASSERT_EQ(before[1]->m_glyph, 165);
  const LONG key = before[1]->m_scoreOwner;
  ASSERT_GE(key, 0);
  // Deleted in the score data, which tells the window the way it tells its sinks.
  l.SelectMark(CStaffLayout::MarkItemOfMaster(*before[1]), false);
  ASSERT_TRUE(l.DeleteSelectedMarks());
  ASSERT_EQ(marks(), before) << "nothing told yet";
  tagMPNOTIFY removed{};
  removed.kind = SCORENOTIFY_DETACH;
  removed.value = 1;
  removed.first = {m_conductor, m_conductorBlock, reinterpret_cast<POSITION>(static_cast<intptr_t>(key))};
  m_pane->PaneOnNotify(&removed);
  EXPECT_EQ(marks(), (std::vector<const CMasterMark*>{before[0], before[2]})) << "the others are the marks laid out";
  // A key the list holds no mark of leaves it as it is.
  removed.first.event = reinterpret_cast<POSITION>(static_cast<intptr_t>(key + 1000));
  m_pane->PaneOnNotify(&removed);
  EXPECT_EQ(marks().size(), 2u);
  // A mark the score data gives the conductor track is drawn with the next paint.
  auto draw = [&] {
    canvas.Clear();
    m_pane->Draw(&canvas.dc, CRect(0, 0, canvas.w, canvas.h));
  };
  draw();
  add(44, 4 * m_bar, "a tempo");
  tagMPNOTIFY attached = removed;
  attached.kind = SCORENOTIFY_ATTACH;
  m_pane->PaneOnNotify(&attached);
  draw();
  ASSERT_EQ(marks().size(), 3u);
  EXPECT_STREQ(marks().back()->m_text, "a tempo");
}

// A conductor mark dragged from its left part moves in time, an ending dragged from its right
// third spans the measures its end is dragged into; a staff mark's drag takes the selected
// conductor marks along. One undoable step each.
TEST_F(ConductorMarkEditing, ADragMovesOrStretchesTheConductorMarksWithTheStaffMarks) {
  const int bar = m_bar;
  CStaffLayout& l = m_pane->m_layout;
  auto timeAt = [&](int x) { return l.XToTime(x + l.m_scrollX); };
  AddMark(kForte, m_bar);
  AddConductorMark(2 * bar, 4, 79, 0, 0);
  AddConductorMark(4 * bar, 15, 72, 1, 1);
  Canvas canvas(1200, 500);
  Paint(canvas);
  const int measurePixels = l.TimeToX(5 * bar) - l.TimeToX(4 * bar), beatPixels = l.TimeToX(2 * bar + m_q) - l.TimeToX(2 * bar);
  // The sign a beat later.
  const CRect sign = MasterBox(100);
  const CPoint left(sign.left + 1, sign.CenterPoint().y), later(left.x + beatPixels, left.y);
  int undo = m_doc->GetUndoIndex();
  Drag(left, later);
  const int signTime = 2 * bar + timeAt(later.x) - timeAt(left.x);
  EXPECT_GT(signTime, 2 * bar);
  EXPECT_EQ(ConductorEvents(), (std::vector<ConductorEvent>{{signTime, 4, 79, 0, 0}, {4 * bar, 15, 72, 1, 1}}));
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  EXPECT_EQ(UndoName(), "Event change");
  // The ending's right third three quarters of a measure on: two measures.
  Paint(canvas);
  const CRect ending = MasterBox(111);
  const CPoint end(ending.right - 2, ending.CenterPoint().y), further(end.x + 3 * measurePixels / 4, end.y);
  undo = m_doc->GetUndoIndex();
  Drag(end, further);
  EXPECT_EQ(ConductorEvents(), (std::vector<ConductorEvent>{{signTime, 4, 79, 0, 0}, {4 * bar, 15, 72, 1, 2}}));
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  // The forte joins the selected ending with Ctrl; dragged a beat later, both go.
  Paint(canvas);
  Click(MarkBox(kForteCode).CenterPoint(), true);
  ASSERT_EQ(SelectedCodes(), std::vector<int>{kForteCode});
  Paint(canvas);
  const CRect forte = MarkBox(kForteCode);
  const CPoint from(forte.left + 1, forte.CenterPoint().y), to(from.x + beatPixels, from.y);
  undo = m_doc->GetUndoIndex();
  Drag(from, to);
  const int shift = timeAt(to.x) - timeAt(from.x);
  EXPECT_EQ(ScoreMarks()[0], (Record{kForte, m_bar + shift, 79, 0}));
  EXPECT_EQ(ConductorEvents(), (std::vector<ConductorEvent>{{signTime, 4, 79, 0, 0}, {4 * bar + shift, 15, 72, 1, 2}}));
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "one step";
}

// While a selected conductor mark is dragged its ghost goes where the drag takes it, as the
// staff marks' do: in time from its left part, in pitch from the rest (a repeat bar stands at
// no pitch), an ending's right end alone when it is stretched; the other marks stay.
TEST_F(ConductorMarkEditing, ADraggedConductorMarkShowsItsGhostWhereTheDragTakesIt) {
  const int bar = m_bar;
  const POSITION sign = AddConductorMark(2 * bar, 4, 79, 0, 0);
  const POSITION ending = AddConductorMark(4 * bar, 15, 72, 1, 1);
  const POSITION repeat = AddConductorMark(bar, 0, 72, 0, 0);
  CStaffLayout& l = m_pane->m_layout;
  const int ls = l.LineSpace(), dx = 3 * ls, dy = -5 * ls;
  const CRect everywhere(0, 0, 1200, 500);
  Canvas canvas(1200, 500);
  Paint(canvas);
  const struct Case {
    const char* what;
    POSITION event;
    int code, zone, mode;
    CPoint carried;
  } cases[] = {
      {"a sign's left part: in time", sign, 100, 1, 5, CPoint(dx, 0)},
      {"a sign's middle: in steps", sign, 100, 2, 5, CPoint(0, dy)},
      {"a repeat bar in time", repeat, 96, 1, 5, CPoint(dx, 0)},
      {"an ending's right third: stretched", ending, 111, 3, 5, CPoint(dx, 0)},
      {"no drag", sign, 100, 1, 0, CPoint(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SelectOnly(c.event);
    {
      CDocAccess read(m_staff);
      l.SyncSelection();
    }
    l.m_ghost = CStaffLayout::Ghost{};
    Canvas plain(1200, 500);
    Paint(plain);
    const CRect box = MasterBox(c.code);
    const CRect ink = plain.ColourBox(kMarkSelected, everywhere);
    ASSERT_FALSE(ink.IsRectEmpty()) << "the mark is drawn selected";
    l.m_ghost.mode = c.mode;
    l.m_ghost.zone = c.zone;
    l.m_ghost.press = box.CenterPoint();
    l.m_ghost.at = box.CenterPoint() + CPoint(dx, dy + ls / 5);
    Canvas ghosted(1200, 500);
    Paint(ghosted);
    const CRect got = ghosted.ColourBox(kMarkSelected, everywhere, &plain);
    EXPECT_EQ(MasterBox(c.code), box) << "the mark's own place is kept for the pointer";
    if (c.mode == 0) {
      EXPECT_TRUE(got.IsRectEmpty());
      continue;
    }
    if (c.zone == 3) {
      EXPECT_NEAR(got.right, ink.right + dx, 2) << "the right end carried";
      EXPECT_GE(got.left, ink.left);
      EXPECT_LT(got.left, ink.left + dx) << "the left end stays";
      continue;
    }
    // The bar's strokes may round a pixel apart at another x.
    CRect want = ink;
    want.OffsetRect(c.carried);
    EXPECT_NEAR(got.left, want.left, 1);
    EXPECT_NEAR(got.right, want.right, 1);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.bottom, want.bottom) << "the selected mark carried by the drag, and nothing else";
  }
  l.m_ghost = CStaffLayout::Ghost{};
}

// A note inserted selected into a shown staff (recorded, or entered in another window) takes the
// caret to its time and step, with its staff current; one inserted unselected leaves the caret.
TEST_F(MarkSelection, ANoteInsertedSelectedTakesTheCaretToIt) {
  const int bar = m_bar, q = m_q;
  const POSITION block2 = AddBlock(m_midi2, 0, 8 * bar);
  ASSERT_NE(block2, nullptr);
  m_pane->SetShownTracks({m_midi, m_midi2});
  m_pane->SetCurrentRow(0, TRUE);
  m_pane->SetCursor({0, 40, 0});
  Settle();
  auto insert = [&](int time, int key, bool selected) {
    SongEventData d;
    InitSongEventData(&d);
    d.kind = MPEVENT_NOTE;
    d.time = time;
    d.bytes[0] = static_cast<BYTE>(key);
    d.bytes[1] = 100;
    d.value = q;
    EXPECT_TRUE(m_doc->BeginUndo("note"));
    POSITION event = m_doc->InsertEvent(m_midi2, block2, &d, FALSE, 0);
    m_doc->EndUndo(TRUE);
    EXPECT_NE(event, nullptr);
    if (selected) {
      CDocAccess read(m_staff);
      CDocEdit edit(m_staff, "");
      EXPECT_TRUE(m_staff->MarkEvent(m_midi2, block2, &event));
    }
    // The host's notice of the insert, as the view hands it on.
    tagMPNOTIFY r{};
    r.kind = MPNOTIFY_EDIT;
    r.level = 3;
    r.code = 0x20000;
    r.first = {m_midi2, block2, nullptr};
    r.second = {m_midi2, block2, event};
    m_pane->PaneOnNotify(&r);
    Settle();
  };
  insert(5 * bar + q, 74, false);
  EXPECT_EQ(m_pane->GetCursor().time, 0) << "unselected: the caret stays";
  EXPECT_EQ(m_pane->GetCursor().row, 40);
  EXPECT_EQ(m_pane->GetCurrentRow(), 0);
  insert(6 * bar + q, 74, true);
  EXPECT_EQ(m_pane->GetCursor().time, 6 * bar + q);
  EXPECT_EQ(m_pane->GetCursor().row, 31) << "the D above the treble staff's top space: two steps under its top line";
  EXPECT_EQ(m_pane->GetCurrentRow(), 1);
}

// The cursor keys' notes: a step takes the first note at the cursor's row that it passes (its
// time becomes the cursor's), none leaves the step as it is; Up and Down take the note at the
// cursor's time; each taken note is selected and sounded.
TEST_F(MarkSelection, ACursorStepTakesTheNoteItPassesAtItsRow) {
  const int bar = m_bar, q = m_q;
  Canvas canvas(1200, 500);
  Paint(canvas);
  CStaffEditWnd& pane = *m_pane;
  // The notes' rows: G4 on the second line (35), B4 on the third (33), C5 in the space above (32).
  auto selected = [&] { return SongNotes(true); };
  const struct Step {
    const char* what;
    int cursor;           // the cursor's time before the step
    int to, row;          // where the step goes
    BOOL forward;
    int landed;           // the cursor's time after it
    std::vector<std::pair<int, int>> notes;
  } steps[] = {
      {"a step that passes no note", 0, q, 35, TRUE, q, {}},
      {"a note at the step's end", 0, bar, 35, TRUE, bar, {{bar, 67}}},
      {"one passed on its way", q, 2 * bar + q, 33, TRUE, 2 * bar, {{2 * bar, 71}}},
      {"one at another row is passed over", bar, 2 * bar, 35, TRUE, 2 * bar, {}},
      {"the note at the cursor itself is not passed", bar, bar + q, 35, TRUE, bar + q, {}},
      {"backwards from the step's end on", 3 * bar, bar, 35, FALSE, bar, {{bar, 67}}},
      {"backwards, the note at the cursor is left", 3 * bar, 2 * bar + q, 32, FALSE, 2 * bar + q, {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    pane.DeselectAll();
    pane.StopPreviewNotes();
    pane.SetCursor({s.cursor, s.row, 0});
    EXPECT_EQ(pane.SelectAtCursorInRange(s.to, s.row, s.forward, FALSE), s.landed);
    EXPECT_EQ(selected(), s.notes);
    ASSERT_EQ(pane.m_previewNotes.size(), s.notes.size()) << "the taken note sounds";
    if (!s.notes.empty()) EXPECT_EQ(pane.m_previewNotes[0].bytes[0], s.notes[0].second);
  }
  // Up and Down: the note at the cursor's time on the new row.
  pane.DeselectAll();
  pane.SetCursor({3 * bar, 32, 0});
  pane.SelectAtCursorTime(32);
  EXPECT_EQ(selected(), (std::vector<std::pair<int, int>>{{3 * bar, 72}}));
  pane.DeselectAll();
  pane.SelectAtCursorTime(33);
  EXPECT_TRUE(selected().empty()) << "no note there on that row";
}

// The cursor starts on the current stave at its middle C (ten rows under its top line; 39, 51
// and 63 on the first three staves at the least stave space), on a tablature at its top string;
// a wider stave space keeps it at the same place on the stave. A change of the current staff
// starts it there again.
TEST_F(MarkSelection, TheCursorStartsAtTheCurrentStavesMiddleC) {
  CStaffEditWnd& pane = *m_pane;
  CStaffSetting* s = pane.GetRowSetting(0);
  ASSERT_NE(s, nullptr);
  const struct Case {
    const char* what;
    BYTE kind, extra;
    DWORD staveSpace;
    int stave, row;
  } cases[] = {
      {"one stave", 0, 0, 2, 0, 39},
      {"the second of two staves", 1, 1, 2, 1, 51},
      {"the first of two staves", 1, 1, 2, 0, 39},
      {"the organ's third stave", 4, 2, 2, 2, 63},
      {"the organ's second stave", 4, 2, 2, 1, 51},
      {"a tablature's top string", 3, 1, 2, 0, 41},
      {"the second stave six line spaces further down", 1, 1, 6, 1, 59},
      {"a tablature further down", 3, 1, 6, 0, 49},
      {"a stave the staff does not show: its last", 1, 1, 2, 2, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s->m_byte0 = c.kind;
    s->m_byte1 = c.extra;
    s->m_byte22 = 6;
    s->m_value23 = c.staveSpace;
    pane.m_layout.m_curStave = c.stave;
    pane.SetCursor({0, 20, 0});
    pane.ResetCursorRow();
    EXPECT_EQ(pane.m_cursorRow, c.row);
  }
  // A second staff made current starts the cursor on its first stave.
  s->m_byte0 = 1;
  s->m_byte1 = 1;
  s->m_value23 = 2;
  const POSITION block2 = AddBlock(m_midi2, 0, 8 * m_bar);
  ASSERT_NE(block2, nullptr);
  pane.SetShownTracks({m_midi, m_midi2});
  pane.m_layout.m_curRow = 0;
  pane.m_layout.m_curStave = 1;
  pane.SetCursor({0, 20, 0});
  ASSERT_TRUE(pane.SetCurrentRow(1, TRUE));
  EXPECT_EQ(pane.m_cursorRow, 39);
}

// With Ctrl the selection goes along with the cursor: by the cursor's time step and by its rows
// in the key, one undoable step each.
TEST_F(MarkSelection, TheSelectionMovesWithTheCursor) {
  const int bar = m_bar, q = m_q;
  Canvas canvas(1200, 500);
  Paint(canvas);
  CStaffEditWnd& pane = *m_pane;
  auto notes = [&] { return SongNotes(false); };
  pane.SetCursor({0, 35, 0});
  ASSERT_EQ(pane.SelectAtCursorInRange(bar, 35, TRUE, FALSE), bar);
  pane.SetCursor({bar + q, 35, 0});
  int undo = m_doc->GetUndoIndex();
  pane.MoveSelectionWithCursor(bar, 35);
  EXPECT_EQ(notes(), (std::vector<std::pair<int, int>>{{0, 67}, {bar + q, 67}, {2 * bar, 71}, {3 * bar, 72}}));
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  EXPECT_EQ(UndoName(), "Event change");
  pane.SetCursor({bar + q, 34, 0});
  pane.MoveSelectionWithCursor(bar + q, 35);
  EXPECT_EQ(notes(), (std::vector<std::pair<int, int>>{{0, 67}, {bar + q, 69}, {2 * bar, 71}, {3 * bar, 72}}))
      << "a row up: the next note of the key";
  undo = m_doc->GetUndoIndex();
  pane.MoveSelectionWithCursor(bar + q, 34);
  EXPECT_EQ(m_doc->GetUndoIndex(), undo) << "the cursor did not move: nothing";
}

// With Shift the range band runs from where the cursor was to where it goes, and what lies
// under it is selected; a further step stretches the same band.
TEST_F(MarkSelection, TheRangeBandStretchesToTheCursor) {
  const int bar = m_bar, q = m_q;
  Canvas canvas(1200, 500);
  Paint(canvas);
  CStaffEditWnd& pane = *m_pane;
  auto selected = [&] {
    std::vector<int> out;
    for (const auto& [time, key] : SongNotes(true)) out.push_back(time);
    return out;
  };
  pane.ClearRange();
  pane.SetCursor({bar + q, 28, 0});
  pane.ExtendRangeToCursor(2 * bar - q, 36);
  EXPECT_EQ(selected(), std::vector<int>{}) << "from the cursor's old place back to its new one: no onset inside";
  pane.SetCursor({3 * bar + q, 28, 0});
  pane.ExtendRangeToCursor(bar + q, 28);
  EXPECT_EQ(selected(), (std::vector<int>{2 * bar, 3 * bar})) << "stretched from its first corner over B4 and C5";
  pane.SetCursor({3 * bar + q, 34, 0});
  pane.ExtendRangeToCursor(3 * bar + q, 28);
  EXPECT_EQ(selected(), (std::vector<int>{2 * bar})) << "its top edge brought below C5's head";
}

// A copy taken while the range band is up is based at the band's left edge: pasted at the caret,
// its notes keep their distance from that edge, whether they come back through the score data's
// streams or, without them, as the song's events. A paste and its copy drop are named apart.
TEST_F(MarkSelection, ACopyUnderTheRangeBandKeepsItsDistanceFromTheBandsLeftEdge) {
  const int bar = m_bar, q = m_q;
  Canvas canvas(1200, 500);
  Paint(canvas);
  CStaffEditWnd& pane = *m_pane;
  const std::vector<std::pair<int, int>> before = SongNotes(false);
  struct Case {
    const char* what;
    bool eventsAlone;
  };
  const Case cases[] = {{"from the score data's streams", false}, {"from the events alone", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The band from a beat into the second measure over the B4 and C5 of the third and fourth.
    pane.ClearRange();
    pane.SetCursor({3 * bar + q, 28, 0});
    pane.ExtendRangeToCursor(bar + q, 36);
    ASSERT_EQ(SongNotes(true), (std::vector<std::pair<int, int>>{{2 * bar, 71}, {3 * bar, 72}}));
    ASSERT_NE(pane.m_range.left, -1);
    const int edge = pane.m_layout.XToTime(pane.m_range.left);
    ASSERT_NEAR(edge, bar + q, q / 8);
    std::unique_ptr<COleDataSource> source;
    {
      CDocAccess read(m_staff);
      source.reset(pane.MakeDataSource());
    }
    ASSERT_NE(source, nullptr);
    COleDataObject data;
    data.Attach(source->GetDataObject(), FALSE);
    if (c.eventsAlone) {
      CClipFormat format;
      IStorage* storage = format.GetStorage(&data);
      ASSERT_NE(storage, nullptr);
      ASSERT_EQ(storage->DestroyElement(reinterpret_cast<const OLECHAR*>(u"Score Event Transform0")), S_OK);
    }
    pane.ClearRange();
    pane.SetCursor({5 * bar, 28, 0});
    const int undo = m_doc->GetUndoIndex();
    EXPECT_EQ(pane.PanePaste(&data), TRUE);
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
    EXPECT_EQ(UndoName(), "Paste");
    std::vector<std::pair<int, int>> expected = before;
    expected.insert(expected.end(), {{5 * bar + 2 * bar - edge, 71}, {5 * bar + 3 * bar - edge, 72}});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SongNotes(false), expected) << "the B4 " << 2 * bar - edge << " ticks after the caret, not at it";
    ASSERT_TRUE(m_doc->Undo());
    ASSERT_EQ(SongNotes(false), before);
  }
}

// A double click on a conductor mark makes its event the song's selection, with the pen as with
// the arrow (which asks for the event list on it too).
// A note dragged up takes the selected conductor marks that stand at a pitch up by the natural
// notes its steps cross, as it takes the staff's marks; a repeat start stands at no pitch.
TEST_F(ConductorMarkEditing, ANoteDraggedUpTakesTheSelectedConductorMarksUp) {
  const POSITION sign = AddConductorMark(2 * m_bar, 4, 79, 0, 0), repeat = AddConductorMark(3 * m_bar, 0, 72, 0, 0);
  Canvas canvas(1200, 500);
  Paint(canvas);
  CStaffLayout& l = m_pane->m_layout;
  SelectNoteAt(m_bar);
  {
    CDocAccess read(m_staff);
    CDocEdit edit(m_staff, "");
    for (POSITION event : {sign, repeat}) {
      POSITION handle = event;
      ASSERT_TRUE(m_staff->MarkEvent(m_conductor, m_conductorBlock, &handle));
    }
  }
  const CRect head = HeadBox(m_bar);
  ASSERT_FALSE(head.IsRectEmpty());
  const int x = head.CenterPoint().x + 2, y = head.CenterPoint().y;
  {
    PaneNoteDrag drag(m_pane.get(), x, y);
    ASSERT_TRUE(drag.Started());
    EXPECT_TRUE(m_pane->OnDrop(&drag.data, DROPEFFECT_MOVE, x, y - l.LineSpace()));
  }
  const std::vector<std::pair<int, int>> notes = SongNotes(false);
  EXPECT_NE(std::find(notes.begin(), notes.end(), std::pair<int, int>{m_bar, 71}), notes.end());
  EXPECT_EQ(ConductorEvents(), (std::vector<ConductorEvent>{{2 * m_bar, 4, 79 + 4, 0, 0}, {3 * m_bar, 0, 72, 0, 0}}));
}

TEST_F(ConductorMarkEditing, ADoubleClickOnAConductorMarkSelectsItsEvent) {
  const int bar = m_bar;
  const POSITION sign = AddConductorMark(2 * bar, 4, 79, 0, 0);
  const POSITION repeat = AddConductorMark(bar, 0, 72, 0, 0);
  for (int tool : {1, 0}) {
    SCOPED_TRACE(tool);
    SelectOnly(repeat);
    m_pane->SelectTool(tool);
    Canvas canvas(1200, 500);
    Paint(canvas);
    const CPoint at = MasterBox(100).CenterPoint();
    m_pane->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    Settle();
    EXPECT_TRUE(Selected(sign));
    EXPECT_FALSE(Selected(repeat)) << "the only one";
  }
}

// A double click on a mark or on a note that only the score data keeps makes its object the
// song's selection with its block, through the score data: the host notes the object sounds are
// selected, nothing selected before stays, and the pane keeps the object selected. With the pen
// as with the arrow.
TEST_F(MarkSelection, ADoubleClickOnAnObjectOfTheScoreDataMakesItTheSongsSelection) {
  const int q = m_q;
  AddMark(kForte, 2 * m_bar);
  // A triplet on the second beat whose second note's host note is gone: the score data's alone.
  {
    CDocAccess read(m_staff);
    ASSERT_EQ(m_pane->m_layout.InsertTuplet(67, -1, q, 1, q / 3, 2 * 256 + 3, 100), 0u);
  }
  ASSERT_TRUE(m_doc->BeginUndo("silence"));
  for (POSITION p = m_doc->GetFirstEventPosition(m_midi, m_block); p;) {
    const POSITION here = p;
    SongEventData d;
    if (!m_doc->GetNextEvent(m_midi, m_block, &p, &d, FALSE)) break;
    if (d.kind == MPEVENT_NOTE && static_cast<int>(d.time) == q + q / 3) m_doc->DeleteEvent(m_midi, m_block, here, FALSE);
  }
  m_doc->EndUndo(TRUE);
  Canvas canvas(1200, 500);
  Paint(canvas);
  CStaffLayout::ScoreNoteRef silent;
  CPoint silentAt(-1, -1);
  for (auto& bar : m_pane->m_layout.m_rows[0].line->m_bars)
    if (bar.built)
      for (const CSymHead* h : bar.built->Work())
        if (!h->m_event && h->m_absTime == q + q / 3) {
          silent = CStaffLayout::ScoreNoteOf(*h);
          silentAt = h->m_rect.CenterPoint();
        }
  ASSERT_GE(silent.art, 0) << "the silent note is drawn";
  CStaffLayout::MarkItem forte;
  const CPoint forteAt = MarkBox(kForteCode).CenterPoint();
  ASSERT_TRUE(m_pane->m_layout.MarkAtPoint(forteAt.x, forteAt.y, &forte));
  ASSERT_GE(forte.art, 0);
  // The notes the song has selected, by time, and those that sound an object.
  const auto selected = [&] {
    std::vector<int> times;
    CDocAccess read(m_staff);
    for (const TrackNote& n : NotesOf(m_staff, m_midi))
      if (n.selected) times.push_back(n.time);
    std::sort(times.begin(), times.end());
    return times;
  };
  const auto sounding = [&](LONG art) {
    std::vector<int> times;
    CDocAccess read(m_staff);
    for (const TrackNote& n : NotesOf(m_staff, m_midi))
      if (n.art == art) times.push_back(n.time);
    std::sort(times.begin(), times.end());
    return times;
  };
  ASSERT_EQ(sounding(silent.art), (std::vector<int>{q, q + 2 * q / 3})) << "the triplet's other two notes";
  const struct {
    const char* what;
    int tool;
    CPoint at;
    LONG art;
    bool mark;
  } cases[] = {
      {"the forte, with the pen", 1, forteAt, forte.art, true},
      {"the forte, with the arrow", 0, forteAt, forte.art, true},
      {"the silent note, with the pen", 1, silentAt, silent.art, false},
      {"the silent note, with the arrow", 0, silentAt, silent.art, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_pane->SelectTool(c.tool);
    {
      // The first note and no block selected before.
      CDocAccess read(m_staff);
      CDocEdit edit(m_staff, "");
      m_staff->ClearSelection();
      m_staff->ClearEventSelection();
      POSITION first = NotesOf(m_staff, m_midi).front().event;
      ASSERT_TRUE(m_staff->MarkEvent(m_midi, m_block, &first));
    }
    Settle();
    ASSERT_EQ(selected(), std::vector<int>{0});
    Paint(canvas);
    m_pane->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(c.at.x, c.at.y));
    Settle();
    EXPECT_EQ(selected(), sounding(c.art));
    EXPECT_TRUE(m_doc->IsBlockSelected(m_block));
    if (c.mark) {
      ASSERT_EQ(m_pane->m_layout.m_markItems.size(), 1u);
      EXPECT_EQ(m_pane->m_layout.m_markItems[0].art, c.art);
    } else {
      EXPECT_EQ(m_pane->m_layout.m_scoreNotes, std::vector<CStaffLayout::ScoreNoteRef>{silent});
    }
  }
}

// A note dragged with a staff mark selected beside it takes the mark along: in time by the
// note's time, in pitch by the natural notes its steps cross. One undoable step.
TEST_F(MarkSelection, ANoteDraggedTakesTheSelectedMarksAlong) {
  AddMark(kForte, m_bar);
  Canvas canvas(1200, 500);
  Paint(canvas);
  CStaffLayout& l = m_pane->m_layout;
  // The note at measure 2 and the forte selected together.
  CStaffLayout::MarkItem forte;
  ASSERT_TRUE(l.MarkAtPoint(MarkBox(kForteCode).CenterPoint().x, MarkBox(kForteCode).CenterPoint().y, &forte));
  l.SelectMark(forte, true);
  SelectNoteAt(m_bar);
  // One drag after the other, from where the last one left the note.
  struct Case {
    const char* what;
    int from;
    int dx;  // from the head's middle: the left half moves in time, the right half in pitch
    int dy;
    int time, key, forteTime, forteKey;
  };
  const int ls = l.LineSpace(), beat = l.TimeToX(m_bar + m_q) - l.TimeToX(m_bar);
  const Case cases[] = {
      {"in time", m_bar, -2, 0, m_bar + m_q, 67, m_bar + m_q, 79},
      {"in pitch, a line space up", m_bar + m_q, 2, -ls, m_bar + m_q, 71, m_bar + m_q, 79 + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CRect head = HeadBox(c.from);
    ASSERT_FALSE(head.IsRectEmpty());
    const int x = head.CenterPoint().x + c.dx, y = head.CenterPoint().y;
    const int undo = m_doc->GetUndoIndex();
    {
      PaneNoteDrag drag(m_pane.get(), x, y);
      ASSERT_TRUE(drag.Started());
      EXPECT_TRUE(m_pane->OnDrop(&drag.data, DROPEFFECT_MOVE, x + (c.dx < 0 ? beat : 0), y + c.dy));
    }
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
    const std::vector<std::pair<int, int>> notes = SongNotes(false);
    EXPECT_NE(std::find(notes.begin(), notes.end(), std::pair<int, int>{c.time, c.key}), notes.end());
    EXPECT_EQ(ScoreMarks()[0], (Record{kForte, c.forteTime, c.forteKey, 0}));
    // The mark is made anew by the score data: selected again for the next drag.
    Paint(canvas);
    ASSERT_TRUE(l.MarkAtPoint(MarkBox(kForteCode).CenterPoint().x, MarkBox(kForteCode).CenterPoint().y, &forte));
    l.SelectMark(forte, true);
  }
}

}  // namespace
}  // namespace zep::staff::test
